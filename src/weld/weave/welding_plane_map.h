#pragma once

#include <array>
#include <vector>

namespace tesk {
namespace common_interface {
class Math;
}
} // namespace tesk

// Maps points (x, y) of a welding plane to base-frame poses with the torch
// orientation of the seam's start. A woven seam has a hundred points or more:
// the plane's axes are taken from the controller's pose maths once, and each
// point is the plane's origin moved along them, the composition plane * point
// without a rotation built and taken apart per point.
class WeldingPlaneMap
{
public:
    // plane and start are finite poses of six values (see WeldMath).
    // Errors of the pose maths reach the caller as
    // tesk::common_interface::VelkException.
    WeldingPlaneMap(
        const tesk::common_interface::Math& math, const std::vector<double>& plane, const std::vector<double>& start);

    using Pose = std::array<double, 6>;

    // The base-frame pose of the plane point (x, y).
    Pose pose(double x, double y) const;

private:
    std::array<double, 3> m_origin{};
    std::array<double, 3> m_xAxis{};
    std::array<double, 3> m_yAxis{};
    std::array<double, 3> m_orientation{};
};
