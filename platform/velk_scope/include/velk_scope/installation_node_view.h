#pragma once

#include <memory>

#include <velk_scope/installation_node_contribution.h>

namespace tesk::velk_scope {

// The screen of an installation node. Implementations are QWidgets owned by
// the host's widget tree once buildUi() has run.
class InstallationNodeView
{
public:
    virtual ~InstallationNodeView() = default;

    // `parent` is the host's container QWidget* cast to long
    // (reinterpret_cast<QWidget*>(parent)); it has a layout the view adds itself to.
    virtual void buildUi(long parent, std::shared_ptr<InstallationNodeContribution> contribution) = 0;
};

} // namespace tesk::velk_scope
