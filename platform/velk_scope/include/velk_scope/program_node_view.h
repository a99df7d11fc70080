#pragma once

#include <memory>

#include <velk_scope/contribution_provider.h>
#include <velk_scope/program_node_contribution.h>

namespace tesk::velk_scope {

// The screen of a program-node type. Implementations are QWidgets; the
// service hands them out without ownership and the host's widget tree owns
// them once buildUi() has run.
class ProgramNodeView
{
public:
    virtual ~ProgramNodeView() = default;

    // `parent` is the host's container QWidget* cast to long
    // (reinterpret_cast<QWidget*>(parent)); it has a layout the view adds itself to.
    virtual void buildUi(long parent, std::shared_ptr<ContributionProvider<ProgramNodeContribution>> provider) = 0;
};

} // namespace tesk::velk_scope
