#pragma once

#include <QList>
#include <functional>
#include <memory>
#include <string>

#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>

class NodeContext;

// The add commands of spot and transition points: a new spot or transition
// point directly after the node whose command was used, numbered after its
// siblings of the same kind. The parent is asked for the numbers in use as
// its kind (approach point, weld start, spot-weld project), whatever its
// title; any other parent leaves the new node with the number its
// construction gave it.
class NeighbourNodeAdder
{
public:
    // Writes the number into the new node's contribution.
    using Numbering = std::function<void(tesk::velk_scope::ProgramNodeContribution&, short)>;

    NeighbourNodeAdder() = delete;

    // The numbers in use by the nodes titled with `displayName` below
    // `parent`. `askWeldStart`: a weld start parent counts (spot points only).
    static QList<short> numbersInUse(
        const std::shared_ptr<tesk::velk_scope::TreeNode>& parent, const std::string& displayName, bool askWeldStart);

    // Creates a node of the service type `typeName`, numbers it when the
    // parent gives numbers and inserts it after the caller's own tree node.
    // Callers run it inside their own undo step. False, logged, when the
    // caller has no place in the tree.
    static bool addAfter(const NodeContext& links, const std::string& typeName, const std::string& displayName,
        bool askWeldStart, const Numbering& number);
    // The same for a node type that takes its number through setNumber().
    template <typename Node>
    static bool addNumberedAfter(
        const NodeContext& links, const std::string& typeName, const std::string& displayName, bool askWeldStart)
    {
        return addAfter(links, typeName, displayName, askWeldStart,
            [](tesk::velk_scope::ProgramNodeContribution& added, short number) {
                if (auto* node = dynamic_cast<Node*>(&added))
                    node->setNumber(number);
            });
    }

    // The translated display names the titles carry.
    static std::string approachName();
    static std::string weldStartName();
    static std::string transitionName();
    static std::string spotName();
    static std::string spotWeldProjectName();
};
