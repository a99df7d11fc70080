#pragma once

#include <memory>

#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_factory.h>
#include <velk_scope/tree_node.h>

namespace tesk::velk_scope {

// The program tree.
class ProgramModel
{
public:
    virtual ~ProgramModel() = default;

    // The tree node of a contribution (pass `this` from the contribution, also
    // inside its constructor); empty for a contribution the host does not know.
    virtual std::shared_ptr<TreeNode> getTreeNode(ProgramNodeContribution* contribution) = 0;
    // The root of the program; its program node is a folder named after the program.
    virtual std::shared_ptr<TreeNode> getRootTreeNode() = 0;
    virtual std::shared_ptr<ProgramNodeFactory> getProgramNodeFactory() = 0;
};

} // namespace tesk::velk_scope
