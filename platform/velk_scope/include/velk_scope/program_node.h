#pragma once

#include <memory>
#include <string>

#include <velk_scope/program_node_contribution.h>

namespace tesk::velk_scope {

// A node of the program: a node of a plug-in's type (with its contribution)
// or one of the host's own kinds such as a folder. Nodes keep their identity:
// the host hands out the same object every time, so nodes compare by pointer.
class ProgramNode
{
public:
    virtual ~ProgramNode() = default;

    // The contribution of a plug-in node; empty for the host's own kinds.
    // Callers cast it to the class they expect (a failed cast: another kind).
    virtual std::shared_ptr<ProgramNodeContribution> getProgramNodeContribution() const = 0;
    // The type name of the service that made the node ("22WeldProgramNodeService"),
    // or the host's kind id for its own nodes ("FolderNode").
    virtual std::string getTypeName() const = 0;
};

} // namespace tesk::velk_scope
