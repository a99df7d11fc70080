#pragma once

#include <memory>
#include <optional>
#include <string>

#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>

class WeldProgramNodeContribution;

// How a node finds its place in the program tree and the weld program root
// whose feature, tool and welding settings it works with. The lookup is done
// afresh at every use: the user may move nodes between uses.
class WeldRootLookup
{
public:
    WeldRootLookup() = delete;

    // The node's tree node; null when the host has no tree or the node is not in it.
    static std::shared_ptr<tesk::velk_scope::TreeNode> treeNodeOf(
        const std::shared_ptr<tesk::velk_scope::ProgramApiProvider>& api,
        tesk::velk_scope::ProgramNodeContribution* contribution);

    // The nearest weld program root above the tree node: the parent of a safe
    // point, the grandparent of an approach or exit point. Null when the node
    // stands outside every weld program.
    static std::shared_ptr<WeldProgramNodeContribution> rootAbove(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& node);

    // Whether the root places points relative to a user feature (not the
    // base or the tool): only then does a taught point need an inverse.
    static bool usesUserFeature(WeldProgramNodeContribution& root);

    // The coordinate-system text a point taught now stores: the inverse of
    // the root's feature, empty for the base or tool frame. Nothing under a
    // user feature the controller cannot invert: the point then stays
    // undefined rather than being placed in the wrong frame. `point` names
    // it in the warning.
    static std::optional<std::string> inverseForTeaching(WeldProgramNodeContribution& root, const std::string& point);
};
