#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk_scope/program_api.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_node.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>

#include "foundation/node_kind.h"

class WeldInstallationNode;
class WeldRootPoses;

// What a node's contribution asks of what lies around it: its place in the
// program tree, the nearest node of a kind above it (the weld program root,
// the weld start), the welding installation, undoable edits and new nodes
// from the host's factory. Every lookup is done afresh: the user may move
// nodes between uses, so every answer may be empty and callers leave out
// what they cannot compute.
class NodeContext
{
public:
    using TreeNodePtr = std::shared_ptr<tesk::velk_scope::TreeNode>;

    NodeContext(
        std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, tesk::velk_scope::ProgramNodeContribution* self);

    std::shared_ptr<tesk::velk_scope::ProgramApi> programApi() const;
    std::shared_ptr<tesk::velk_scope::UndoRedoManager> undoManager() const;
    TreeNodePtr treeNode() const;
    TreeNodePtr parentTreeNode() const;

    // The nearest tree node above this one whose contribution is a T, and
    // that contribution; empty when there is none.
    template <typename T>
    TreeNodePtr treeAbove() const
    {
        const auto own = treeNode();
        for (auto node = own ? own->getParent() : nullptr; node; node = node->getParent()) {
            if (contributionOf<T>(node))
                return node;
        }
        return nullptr;
    }
    template <typename T>
    std::shared_ptr<T> above() const
    {
        return contributionOf<T>(treeAbove<T>());
    }

    // The titles beside this node (its own included) that name `kind`, in
    // tree order: recognised by name, so a node the user renamed "Spot left"
    // is still listed.
    QStringList siblingTitlesNaming(const std::string& kind) const;
    // The titles beside this node (its own included) of the nodes that are
    // a T, whatever the user named them, in tree order.
    template <typename T>
    QStringList siblingTitlesOf() const
    {
        QStringList titles;
        const auto parent = parentTreeNode();
        for (const auto& child : parent ? parent->getChildren() : std::vector<TreeNodePtr>()) {
            if (const auto sibling = contributionOf<T>(child))
                titles << QString::fromStdString(sibling->getTitle());
        }
        return titles;
    }

    std::shared_ptr<WeldRootPoses> weldRoot() const;
    // The welding installation of the plug-in; empty when the host has none.
    std::shared_ptr<WeldInstallationNode> installation() const;

    // One undo step; without an undo manager the change still runs, so an
    // edit is never lost.
    void record(const std::string& action, std::function<void()> change) const;

    // A new node of a kind from the host's factory; empty (logged) when the
    // host has no factory or refuses the type.
    std::shared_ptr<tesk::velk_scope::ProgramNode> createNode(NodeKind kind) const;

    // The one rule for teaching a point: the point stores the inverse of the
    // feature the root uses now. Under a user feature whose inverse the
    // controller cannot give, the point stays undefined rather than running
    // in the wrong frame. Outside a weld program the stored text is kept.
    // Answers whether the point is placed; `point` names it in warnings.
    template <typename Text>
    bool teach(Text& inverse, const std::string& point) const
    {
        const TeachingFrame frame = frameForTeaching(point);
        if (frame.inverse)
            inverse = *frame.inverse;
        return frame.placed;
    }

    // The same rule for a point that stores no feature text of its own:
    // whether a point taught now can be placed.
    bool placesTaughtPoint(const std::string& point) const { return frameForTeaching(point).placed; }

    // Where a taught point runs under the root's feature and tool chosen now,
    // and joint angles for it seeded with `joints`; empty without a weld
    // program root above or when the controller cannot answer (logged).
    std::vector<double> runningPose(const std::string& inverse, const std::vector<double>& pose) const;
    std::vector<double> runningJoints(
        const std::string& inverse, const std::vector<double>& pose, const std::vector<double>& joints) const;

    // The contribution of a tree node cast to T; empty for another kind, a
    // host node or a folder.
    template <typename T>
    static std::shared_ptr<T> contributionOf(const TreeNodePtr& node)
    {
        const auto programNode = node ? node->getProgramNode() : nullptr;
        return programNode ? std::dynamic_pointer_cast<T>(programNode->getProgramNodeContribution()) : nullptr;
    }
    static bool sameNode(const TreeNodePtr& a, const TreeNodePtr& b) { return a && b && a.get() == b.get(); }

private:
    struct TeachingFrame
    {
        bool placed = true;
        // Empty: keep what the point stores.
        std::optional<std::string> inverse;
    };
    TeachingFrame frameForTeaching(const std::string& point) const;

    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> m_api;
    tesk::velk_scope::ProgramNodeContribution* m_self;
};
