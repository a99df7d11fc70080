#pragma once

#include <string>
#include <vector>

namespace tesk::velk_scope {

// A coordinate feature (a frame the robot can work in), such as "Base".
class Feature
{
public:
    virtual ~Feature() = default;

    virtual std::string getDisplayName() const = 0;
    // Pose of the frame in base coordinates: x, y, z in metres, rx, ry, rz in radians.
    virtual std::vector<double> getPose() const = 0;
    virtual bool isJoggable() const = 0;
    virtual bool isDefined() const = 0;
};

} // namespace tesk::velk_scope
