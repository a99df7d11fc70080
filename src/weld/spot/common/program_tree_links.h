#pragma once

#include <functional>
#include <memory>
#include <string>

#include <velk_scope/program_api.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>

#include "foundation/attribute.h"

class WeldInstallationNode;
class WeldProgramNodeContribution;

// How a spot or transition point finds its neighbours in the program tree:
// its own place, its parent, the weld program root above it and the
// installation. These points stand below a spot-weld project, an approach
// point or a weld start, and the user may move them elsewhere, so every
// answer may be empty and every caller copes with that.
class ProgramTreeLinks
{
public:
    ProgramTreeLinks(
        std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, tesk::velk_scope::ProgramNodeContribution* self);

    std::shared_ptr<tesk::velk_scope::ProgramApi> programApi() const;
    std::shared_ptr<tesk::velk_scope::UndoRedoManager> undoManager() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> ownTreeNode() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> parentTreeNode() const;

    // The nearest weld program root above the node, whatever stands between;
    // empty when the node is not below one.
    std::shared_ptr<WeldProgramNodeContribution> weldRoot() const;

    // The welding installation of the plug-in; empty when the host has none.
    std::shared_ptr<WeldInstallationNode> installation() const;

    // The contribution behind a tree node; empty for a host node without one.
    static std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> contributionOf(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& node);

    // Teaching: stores the root's inverse of its feature with the point.
    // False when the point cannot be placed (a user feature whose inverse
    // the controller did not give); without a root the text stays as it was.
    bool storeFeatureOfTeaching(tesk::velk_scope::Attribute<std::string>& inverse) const;

    // Records one undo step; without an undo manager the change still runs,
    // so an edit is never lost.
    void record(const std::string& action, std::function<void()> change) const;

private:
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> m_api;
    tesk::velk_scope::ProgramNodeContribution* m_self;
};
