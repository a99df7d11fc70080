#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <velk_scope/edit_recorder.h>
#include <velk_scope/tree_node.h>

namespace tesk::velk_scope {

// Tells the host's tree view that the program's shape changed: a node placed,
// removed or (un)suppressed, also by undo and redo.
struct TreeChangeSignal
{
    std::function<void()> callback;
    std::uint64_t revision = 0;

    void notify()
    {
        ++revision;
        if (callback)
            callback();
    }
};

// The reference host's tree node. Edits made while a change is recorded are
// reported to the EditRecorder; replaying them uses attachAt/detach, which
// record nothing.
class HostTreeNode : public TreeNode, public std::enable_shared_from_this<HostTreeNode>
{
public:
    // `owner` identifies the program the node belongs to; nodes of two programs never mix.
    HostTreeNode(const void* owner, std::shared_ptr<ProgramNode> node, std::shared_ptr<EditRecorder> recorder,
        bool isRoot = false, std::shared_ptr<TreeChangeSignal> changed = nullptr);

    std::shared_ptr<ProgramNode> getProgramNode() const override;
    std::shared_ptr<TreeNode> getParent() const override;
    std::vector<std::shared_ptr<TreeNode>> getChildren() const override;
    std::vector<std::shared_ptr<TreeNode>> getChildrenNotSuppressed() const override;

    std::shared_ptr<TreeNode> addChild(std::shared_ptr<ProgramNode> node) override;
    std::shared_ptr<TreeNode> insertChildAfter(
        std::shared_ptr<TreeNode> sibling, std::shared_ptr<ProgramNode> node) override;
    std::shared_ptr<TreeNode> insertChildBefore(
        std::shared_ptr<TreeNode> sibling, std::shared_ptr<ProgramNode> node) override;
    bool removeChild(std::shared_ptr<TreeNode> child) override;

    bool isSuppressed() const override;
    void setSuppressed(bool suppressed) override;

    // Replay and loading helpers; they record nothing.
    void attachAt(std::size_t index, const std::shared_ptr<HostTreeNode>& child);
    void detach(const std::shared_ptr<HostTreeNode>& child);
    void restoreSuppressed(bool suppressed);

    const std::vector<std::shared_ptr<HostTreeNode>>& hostChildren() const { return m_children; }
    // Breaks the links to children, parent and node when the program is closed.
    void release();

private:
    std::shared_ptr<HostTreeNode> placeable(const std::shared_ptr<ProgramNode>& node) const;
    std::size_t indexOf(const std::shared_ptr<TreeNode>& child) const;
    std::shared_ptr<TreeNode> insertAt(std::size_t index, const std::shared_ptr<HostTreeNode>& child);
    void notifyChanged();

    const void* m_owner;
    std::shared_ptr<ProgramNode> m_node;
    std::shared_ptr<EditRecorder> m_recorder;
    bool m_isRoot;
    std::shared_ptr<TreeChangeSignal> m_changed;
    bool m_suppressed = false;
    std::weak_ptr<HostTreeNode> m_parent;
    std::vector<std::shared_ptr<HostTreeNode>> m_children;
};

} // namespace tesk::velk_scope
