#pragma once

#include <memory>
#include <vector>

#include <velk_scope/program_node.h>

namespace tesk::velk_scope {

// The place of a program node in the program tree. A node gets its tree node
// from ProgramModel::getTreeNode(), even inside its own constructor, before it
// is placed; children added then come along when it is placed. Tree nodes keep
// their identity (compare by pointer). Edits made inside
// UndoRedoManager::recordChanges() are undoable.
class TreeNode
{
public:
    virtual ~TreeNode() = default;

    virtual std::shared_ptr<ProgramNode> getProgramNode() const = 0;
    // Empty for the root and for a node that is not placed.
    virtual std::shared_ptr<TreeNode> getParent() const = 0;
    // In tree order.
    virtual std::vector<std::shared_ptr<TreeNode>> getChildren() const = 0;
    // In tree order, leaving out suppressed children.
    virtual std::vector<std::shared_ptr<TreeNode>> getChildrenNotSuppressed() const = 0;

    // Appends `node` as the last child and answers its tree node.
    // Throws std::invalid_argument for an empty node, a node that is already
    // placed, or one that would become its own ancestor.
    virtual std::shared_ptr<TreeNode> addChild(std::shared_ptr<ProgramNode> node) = 0;
    // Inserts `node` right after / before the child `sibling` and answers its
    // tree node. Throws std::invalid_argument as addChild() does, and when
    // `sibling` is not a child of this node.
    virtual std::shared_ptr<TreeNode> insertChildAfter(
        std::shared_ptr<TreeNode> sibling, std::shared_ptr<ProgramNode> node)
        = 0;
    virtual std::shared_ptr<TreeNode> insertChildBefore(
        std::shared_ptr<TreeNode> sibling, std::shared_ptr<ProgramNode> node)
        = 0;
    // Detaches the child with its subtree; false when it is not a child of this node.
    virtual bool removeChild(std::shared_ptr<TreeNode> child) = 0;

    // A suppressed node stays in the tree but writes no script.
    virtual bool isSuppressed() const = 0;
    virtual void setSuppressed(bool suppressed) = 0;
};

} // namespace tesk::velk_scope
