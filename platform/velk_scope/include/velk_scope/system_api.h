#pragma once

#include <vector>

namespace tesk::velk_scope {

// Host settings and robot limits.
class SystemApi
{
public:
    enum UnitType : int { MILLIMETER = 0, INCH = 1 };

    virtual ~SystemApi() = default;

    // The length unit the screens show (0 millimetre, 1 inch).
    virtual UnitType getUnitType() const = 0;
    // m/s and m/s².
    virtual double getTcpMaxVelocity() const = 0;
    virtual double getTcpMaxAcceleration() const = 0;
    // One value per joint, rad/s and rad/s².
    virtual std::vector<double> getJointMaxVelocity() const = 0;
    virtual std::vector<double> getJointMaxAcceleration() const = 0;
};

} // namespace tesk::velk_scope
