#pragma once

#include <vector>

#include <velk_scope/system_api.h>

namespace tesk::velk_scope {

// The reference host's settings and the limits of a 6-axis collaborative arm.
class HostSystemApi : public SystemApi
{
public:
    UnitType getUnitType() const override { return m_unit; }
    double getTcpMaxVelocity() const override { return m_tcpMaxVelocity; }
    double getTcpMaxAcceleration() const override { return m_tcpMaxAcceleration; }
    std::vector<double> getJointMaxVelocity() const override { return m_jointMaxVelocity; }
    std::vector<double> getJointMaxAcceleration() const override { return m_jointMaxAcceleration; }

    // The host setting "unit" (0 millimetre, 1 inch).
    void setUnitType(UnitType unit) { m_unit = unit; }

private:
    UnitType m_unit = MILLIMETER;
    double m_tcpMaxVelocity = 2.0; // m/s
    double m_tcpMaxAcceleration = 5.0; // m/s²
    // 180 °/s on every joint; wrist joints accelerate faster than the base.
    std::vector<double> m_jointMaxVelocity = std::vector<double>(6, 3.14159265358979);
    std::vector<double> m_jointMaxAcceleration = {10.0, 10.0, 10.0, 15.0, 15.0, 15.0}; // rad/s²
};

} // namespace tesk::velk_scope
