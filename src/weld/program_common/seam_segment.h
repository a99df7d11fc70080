#pragma once

#include <string>
#include <utility>
#include <vector>

// A segment of a seam, a line or an arc, as the nodes above it see it: the
// weld start, the pattern and a multi-layer pass read the segments under a
// weld start through this, whichever kind each one is.
class SeamSegment
{
public:
    // A taught pose with the inverse of the feature it was taught in.
    using PointPose = std::pair<std::vector<double>, std::string>;
    // A taught pose named by the segment's kind ("Linear", "Circular").
    using NamedPose = std::pair<std::string, std::vector<double>>;

    virtual ~SeamSegment() = default;

    // Where the segment was taught to end.
    virtual PointPose taughtEnd() const = 0;
    // The poses the segment is drawn through, in order, its end last.
    virtual std::vector<NamedPose> drawnThrough() const = 0;
    // A pattern that repeats the seam in passes of its own leaves the
    // segment's own welding out.
    virtual void setSuppressed(bool suppressed) = 0;
};
