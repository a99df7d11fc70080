#pragma once

#include <memory>
#include <string>

#include <velk_scope/script_writer.h>

namespace tesk::velk_scope {

// The behaviour of one program node: its settings live in its DataModel, its
// script comes from generateScript(). Implemented per node type.
class ProgramNodeContribution
{
public:
    virtual ~ProgramNodeContribution() = default;

    // The node's screen is shown or left.
    virtual void openView() = 0;
    virtual void closeView() = 0;
    // Text of the node in the program tree.
    virtual std::string getTitle() = 0;
    // A node that is not defined keeps the program from running.
    virtual bool isDefined() = 0;
    virtual void generateScript(std::shared_ptr<ScriptWriter> writer) = 0;

    // Hooks for host actions; they do nothing unless a node overrides them.
    virtual void postAction(const char* action, const std::string& value)
    {
        (void)action;
        (void)value;
    }
    virtual void getAction(const char* action, const std::string& value)
    {
        (void)action;
        (void)value;
    }
};

} // namespace tesk::velk_scope
