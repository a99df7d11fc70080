#pragma once

#include <memory>
#include <string>

#include <velk_scope/folder_node.h>
#include <velk_scope/program_node.h>

namespace tesk::velk_scope {

// Creates program nodes that are not placed yet; place them with TreeNode::addChild().
class ProgramNodeFactory
{
public:
    virtual ~ProgramNodeFactory() = default;

    // A new node built through the service registered under `typeName` (the
    // run-time type name of the service class, "22WeldProgramNodeService"),
    // its contribution constructed as a new node (creation type 0).
    // Throws std::invalid_argument when no service has that type name.
    virtual std::shared_ptr<ProgramNode> createUserProgramNode(const std::string& typeName) = 0;
    virtual std::shared_ptr<FolderNode> createFolderNode() = 0;
};

} // namespace tesk::velk_scope
