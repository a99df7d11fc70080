#pragma once

#include <string>

#include "foundation/node_kind.h"

class NodeContext;

// The add commands of spot and transition points: a new spot or transition
// point directly after the node whose command was used, numbered after its
// siblings of the same kind. The parent gives the numbers in use when it
// numbers its children (`ChildNumbering`), whatever its title; any other
// parent leaves the new node with the number its construction gave it.
class NeighbourNodeAdder
{
public:
    NeighbourNodeAdder() = delete;

    // Creates a spot or transition point, numbers it when the parent gives
    // numbers and inserts it after the caller's own tree node. Callers run
    // it inside their own undo step. False, logged, when the caller has no
    // place in the tree or the host made no node.
    static bool addAfter(const NodeContext& links, NodeKind kind, const std::string& displayName);

    // The translated display names the titles carry.
    static std::string approachName();
    static std::string weldStartName();
    static std::string transitionName();
    static std::string spotName();
    static std::string spotWeldProjectName();
};
