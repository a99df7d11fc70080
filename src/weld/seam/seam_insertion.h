#pragma once

class NodeContext;

// Extending a seam from the node open on the screen: a linear or circular
// segment, or a folder "Bind" with a pair of bind points, right after a
// segment; another bind point right after a bind point. Each new node gets
// the next number of its kind under the weld start and the name that
// follows from it. Callers run these inside one recorded undo step.
class SeamInsertion
{
public:
    enum class Segment { Linear, Circular };

    SeamInsertion() = delete;

    // Nothing is inserted (and a warning logged) when the node does not
    // stand under a weld start.
    static void insertSegmentAfter(const NodeContext& segment, Segment kind);
    static void insertBindPairAfter(const NodeContext& segment);
    static void insertBindPointAfter(const NodeContext& bindPoint);
};
