#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>

class WeldInstallationNode;
class WeldProgramNodeContribution;
class WeldStartProgramNodeContribution;

// Where a seam node stands in the program tree and what it reaches from
// there: its weld start a fixed number of steps up (a segment 1, a bind
// point 2), the weld pattern one step above that, the weld program root
// above the pattern, and the installation. Every lookup answers empty when
// the node is not placed that way (moved elsewhere by the user, or not yet
// inserted): callers then leave out what they cannot compute.
class SeamNodeTree
{
public:
    using TreeNodePtr = std::shared_ptr<tesk::velk_scope::TreeNode>;

    SeamNodeTree(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        tesk::velk_scope::ProgramNodeContribution* self, int weldStartLevels);

    TreeNodePtr ownTreeNode() const;
    // The tree node `levels` parent steps up; empty when the tree is shorter.
    TreeNodePtr ancestor(int levels) const;
    TreeNodePtr weldStartTree() const { return ancestor(m_weldStartLevels); }
    TreeNodePtr weldPatternTree() const { return ancestor(m_weldStartLevels + 1); }

    std::shared_ptr<WeldStartProgramNodeContribution> weldStart() const;
    std::shared_ptr<WeldProgramNodeContribution> weldRoot() const;
    std::shared_ptr<WeldInstallationNode> installation() const;
    std::shared_ptr<tesk::velk_scope::UndoRedoManager> undoManager() const;
    std::shared_ptr<tesk::velk_scope::ProgramApi> programApi() const;

    // Whether the weld start above wrote an arc (or laser) start that the
    // seam has to end: a process row chosen, arc enabled, neither the weld
    // start nor its pattern switched off, and no dry run.
    bool weldStartStrikesArc() const;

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
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> m_api;
    tesk::velk_scope::ProgramNodeContribution* m_self;
    int m_weldStartLevels;
};
