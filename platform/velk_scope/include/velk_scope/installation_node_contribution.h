#pragma once

#include <memory>

#include <velk_scope/script_writer.h>

namespace tesk::velk_scope {

// The behaviour of an installation node. Its script is written before the
// program's, so it declares what the program nodes use.
class InstallationNodeContribution
{
public:
    virtual ~InstallationNodeContribution() = default;

    virtual void openView() = 0;
    virtual void closeView() = 0;
    virtual void generateScript(std::shared_ptr<ScriptWriter> writer) = 0;
};

} // namespace tesk::velk_scope
