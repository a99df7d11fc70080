#pragma once

#include <memory>

namespace tesk::velk_scope {

class HostTreeNode;

// The reference host's program nodes know their one tree node, so a node
// handed to TreeNode::addChild() finds its place (and its subtree) again.
class TreeNodeOwner
{
public:
    virtual ~TreeNodeOwner() = default;

    std::shared_ptr<HostTreeNode> ownTreeNode() const { return m_treeNode.lock(); }
    void setOwnTreeNode(const std::shared_ptr<HostTreeNode>& treeNode) { m_treeNode = treeNode; }

private:
    std::weak_ptr<HostTreeNode> m_treeNode;
};

} // namespace tesk::velk_scope
