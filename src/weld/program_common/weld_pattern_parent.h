#pragma once

// What the nodes of a weld pattern (its approach and exit points, weld
// start and multi-layer passes) ask of the pattern that holds them. They
// reach it through this, so no node type below the pattern includes its
// class.
class WeldPatternParent
{
public:
    virtual ~WeldPatternParent() = default;

    // Whether the multi-layer passes lift the torch off the seam's end
    // before their first bead.
    virtual bool removesInitialRunLimit() const = 0;
    // Reads the numbers of the pattern's approach, exit and multi-layer
    // children again, after one was added.
    virtual void updateCurrentPatternChildrenNmaeInformation() = 0;
};
