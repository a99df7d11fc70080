#pragma once

#include <string>
#include <vector>

namespace tesk::velk_scope {

// A named, taught robot position of the program.
class Waypoint
{
public:
    virtual ~Waypoint() = default;

    virtual std::string getDisplayName() const = 0;
    // TCP pose: x, y, z in metres, rx, ry, rz in radians.
    virtual std::vector<double> getPose() const = 0;
    // Joint angles in radians.
    virtual std::vector<double> getJointPositions() const = 0;
};

} // namespace tesk::velk_scope
