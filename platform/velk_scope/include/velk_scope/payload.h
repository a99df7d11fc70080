#pragma once

#include <string>
#include <vector>

namespace tesk::velk_scope {

// A payload the robot can carry.
class Payload
{
public:
    virtual ~Payload() = default;

    virtual std::string getDisplayName() const = 0;
    // Kilograms.
    virtual double getMass() const = 0;
    // x, y, z in metres from the tool flange.
    virtual std::vector<double> getCenterOfGravity() const = 0;
    // Ixx, Iyy, Izz, Ixy, Ixz, Iyz in kg·m².
    virtual std::vector<double> getInertiaMatrix() const = 0;
};

} // namespace tesk::velk_scope
