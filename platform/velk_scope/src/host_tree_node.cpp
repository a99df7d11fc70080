/*
 * Keeps an ordered tree of program nodes whose changes can be undone. The add and insert calls let
 * placeable vet the incoming node and then pass through insertAt, which attaches it and records an
 * edit; removeChild and setSuppressed record edits of their own. Undo and redo replay through
 * attachAt, detach and restoreSuppressed, which change the tree and notify listeners but never
 * record, so a replay adds no new history. A parent holds its children strongly and a child points
 * back weakly, so the two do not keep each other alive.
 */
#include <algorithm>
#include <stdexcept>

#include <velk_scope/host_tree_node.h>
#include <velk_scope/tree_node_owner.h>

namespace tesk::velk_scope {

namespace {

// Both nodes are held by shared pointer, so a child that undo has detached stays alive until redo
// puts it back.
class InsertEdit : public UndoableEdit
{
public:
    InsertEdit(std::shared_ptr<HostTreeNode> parent, std::shared_ptr<HostTreeNode> child, std::size_t index)
        : m_parent(std::move(parent))
        , m_child(std::move(child))
        , m_index(index)
    { }
    void undo() override { m_parent->detach(m_child); }
    void redo() override { m_parent->attachAt(m_index, m_child); }

private:
    std::shared_ptr<HostTreeNode> m_parent;
    std::shared_ptr<HostTreeNode> m_child;
    std::size_t m_index;
};

// Mirror image of InsertEdit: here the edit itself is what keeps the removed child, and the
// subtree below it, available for undo.
class RemoveEdit : public UndoableEdit
{
public:
    RemoveEdit(std::shared_ptr<HostTreeNode> parent, std::shared_ptr<HostTreeNode> child, std::size_t index)
        : m_parent(std::move(parent))
        , m_child(std::move(child))
        , m_index(index)
    { }
    void undo() override { m_parent->attachAt(m_index, m_child); }
    void redo() override { m_parent->detach(m_child); }

private:
    std::shared_ptr<HostTreeNode> m_parent;
    std::shared_ptr<HostTreeNode> m_child;
    std::size_t m_index;
};

class SuppressEdit : public UndoableEdit
{
public:
    // Both states are stored rather than toggled, so a replay sets a definite value whatever the
    // flag holds at that moment.
    SuppressEdit(std::shared_ptr<HostTreeNode> node, bool before, bool after)
        : m_node(std::move(node))
        , m_before(before)
        , m_after(after)
    { }
    void undo() override { m_node->restoreSuppressed(m_before); }
    void redo() override { m_node->restoreSuppressed(m_after); }

private:
    std::shared_ptr<HostTreeNode> m_node;
    bool m_before;
    bool m_after;
};

} // namespace

HostTreeNode::HostTreeNode(const void* owner, std::shared_ptr<ProgramNode> node, std::shared_ptr<EditRecorder> recorder,
    bool isRoot, std::shared_ptr<TreeChangeSignal> changed)
    : m_owner(owner)
    , m_node(std::move(node))
    , m_recorder(std::move(recorder))
    , m_isRoot(isRoot)
    , m_changed(std::move(changed))
{ }

void HostTreeNode::notifyChanged()
{
    // The signal is optional; a node built without one changes silently.
    if (m_changed)
        m_changed->notify();
}

// Replay path for SuppressEdit: same effect as setSuppressed, but without recording, since
// recording here would add history during an undo.
void HostTreeNode::restoreSuppressed(bool suppressed)
{
    if (suppressed == m_suppressed)
        return;
    m_suppressed = suppressed;
    notifyChanged();
}

std::shared_ptr<ProgramNode> HostTreeNode::getProgramNode() const
{
    return m_node;
}

std::shared_ptr<TreeNode> HostTreeNode::getParent() const
{
    // Gives null for a root, for a detached node and for a node whose parent no longer exists.
    return m_parent.lock();
}

std::vector<std::shared_ptr<TreeNode>> HostTreeNode::getChildren() const
{
    return {m_children.begin(), m_children.end()};
}

std::vector<std::shared_ptr<TreeNode>> HostTreeNode::getChildrenNotSuppressed() const
{
    // Only the direct children's own flags are looked at; a suppressed child is left out together
    // with whatever lies below it, while the order of the others is kept.
    std::vector<std::shared_ptr<TreeNode>> children;
    for (const auto& child : m_children) {
        if (!child->isSuppressed())
            children.push_back(child);
    }
    return children;
}

// Turns a program node into the tree node that may be attached here, or throws. It changes
// nothing, so a refused node leaves the tree and the history as they were.
std::shared_ptr<HostTreeNode> HostTreeNode::placeable(const std::shared_ptr<ProgramNode>& node) const
{
    auto* owner = dynamic_cast<TreeNodeOwner*>(node.get());
    if (!owner)
        throw std::invalid_argument("the node was not made by this host's node factory");
    auto tree = owner->ownTreeNode();
    // The owner pointer is compared as an identity only and is not dereferenced here.
    if (!tree || tree->m_owner != m_owner)
        throw std::invalid_argument("the node belongs to another program");
    // A node has at most one parent. The root has none, so the parent test alone would let it
    // through and it needs its own flag.
    if (tree->m_isRoot || !tree->m_parent.expired())
        throw std::invalid_argument("the node is already placed in the program; remove it first");
    // Catches a loop that the parent test misses. If X was detached with Y still below it, X has
    // no parent, yet adding X under Y would make a ring; the walk up from Y reaches X and throws.
    for (auto ancestor = shared_from_this(); ancestor; ancestor = ancestor->m_parent.lock()) {
        if (ancestor == tree)
            throw std::invalid_argument("a node cannot be placed below itself");
    }
    return tree;
}

// Returns the number of children when the child is not found, so callers must compare the result
// with m_children.size() before using it as a position.
std::size_t HostTreeNode::indexOf(const std::shared_ptr<TreeNode>& child) const
{
    const auto it = std::find_if(
        m_children.begin(), m_children.end(), [&child](const std::shared_ptr<HostTreeNode>& c) { return c == child; });
    return static_cast<std::size_t>(it - m_children.begin());
}

// Attaches first and records afterwards. The callers pass an index between 0 and the child count,
// so the recorded index is the position the child really took and redo can reuse it.
std::shared_ptr<TreeNode> HostTreeNode::insertAt(std::size_t index, const std::shared_ptr<HostTreeNode>& child)
{
    attachAt(index, child);
    if (m_recorder && m_recorder->isRecording())
        m_recorder->record(std::make_unique<InsertEdit>(shared_from_this(), child, index));
    return child;
}

std::shared_ptr<TreeNode> HostTreeNode::addChild(std::shared_ptr<ProgramNode> node)
{
    if (!node)
        throw std::invalid_argument("addChild: no node given");
    return insertAt(m_children.size(), placeable(node));
}

std::shared_ptr<TreeNode> HostTreeNode::insertChildAfter(
    std::shared_ptr<TreeNode> sibling, std::shared_ptr<ProgramNode> node)
{
    if (!node)
        throw std::invalid_argument("insertChildAfter: no node given");
    // The sibling is checked before placeable runs, so with both arguments wrong the sibling error
    // is the one reported.
    const std::size_t index = indexOf(sibling);
    if (!sibling || index == m_children.size())
        throw std::invalid_argument("insertChildAfter: the sibling is not a child of this node");
    // With children A, B, C and sibling B, index is 1 and the new node goes in at 2, giving A, B,
    // new, C.
    return insertAt(index + 1, placeable(node));
}

std::shared_ptr<TreeNode> HostTreeNode::insertChildBefore(
    std::shared_ptr<TreeNode> sibling, std::shared_ptr<ProgramNode> node)
{
    if (!node)
        throw std::invalid_argument("insertChildBefore: no node given");
    const std::size_t index = indexOf(sibling);
    if (!sibling || index == m_children.size())
        throw std::invalid_argument("insertChildBefore: the sibling is not a child of this node");
    // Inserting at the sibling's own index pushes the sibling one place to the right: before B in
    // A, B, C gives A, new, B, C.
    return insertAt(index, placeable(node));
}

// An unknown or null child is an ordinary false, not an exception, and neither notifies nor
// records.
bool HostTreeNode::removeChild(std::shared_ptr<TreeNode> child)
{
    const std::size_t index = indexOf(child);
    if (!child || index == m_children.size())
        return false;
    // Copies the shared pointer, because detach erases the vector element and the edit still needs
    // the child afterwards.
    auto hostChild = m_children[index];
    detach(hostChild);
    if (m_recorder && m_recorder->isRecording())
        m_recorder->record(std::make_unique<RemoveEdit>(shared_from_this(), hostChild, index));
    return true;
}

bool HostTreeNode::isSuppressed() const
{
    return m_suppressed;
}

void HostTreeNode::setSuppressed(bool suppressed)
{
    // Setting the same value again is dropped here, so it leaves no empty undo step and no
    // notification.
    if (suppressed == m_suppressed)
        return;
    // Recorded before the assignment below, while m_suppressed still holds the old value that undo
    // has to bring back.
    if (m_recorder && m_recorder->isRecording())
        m_recorder->record(std::make_unique<SuppressEdit>(shared_from_this(), m_suppressed, suppressed));
    m_suppressed = suppressed;
    notifyChanged();
}

void HostTreeNode::attachAt(std::size_t index, const std::shared_ptr<HostTreeNode>& child)
{
    // An index past the end becomes an append, so a replay with fewer children than at recording
    // time still inserts at a valid position.
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    // The back link is what placeable and getParent rely on, so it is set before listeners are
    // told of the change.
    child->m_parent = weak_from_this();
    notifyChanged();
}

void HostTreeNode::detach(const std::shared_ptr<HostTreeNode>& child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    // A child that is not here is ignored without a notification, which makes a second detach
    // harmless.
    if (it == m_children.end())
        return;
    (*it)->m_parent.reset();
    m_children.erase(it);
    notifyChanged();
}

// Drops the references to the children, the parent and the program node without recording or
// notifying. The node holds no program node afterwards, so getProgramNode returns null.
void HostTreeNode::release()
{
    m_children.clear();
    m_parent.reset();
    m_node.reset();
}

} // namespace tesk::velk_scope
