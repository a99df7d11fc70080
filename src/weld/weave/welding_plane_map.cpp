#include "weave/welding_plane_map.h"

#include "velk_sdk/math.h"

namespace {

// The plane's axis `axis` in the base frame: a unit step along it, turned by
// the plane's orientation alone.
std::array<double, 3> axisOf(
    const tesk::common_interface::Math& math, const std::vector<double>& plane, std::size_t axis)
{
    std::vector<double> unit(6, 0.0);
    unit[axis] = 1.0;
    const auto turned = math.poseTrans({0.0, 0.0, 0.0, plane[3], plane[4], plane[5]}, unit);
    return {turned[0], turned[1], turned[2]};
}

} // namespace

WeldingPlaneMap::WeldingPlaneMap(
    const tesk::common_interface::Math& math, const std::vector<double>& plane, const std::vector<double>& start)
    : m_origin{plane[0], plane[1], plane[2]}
    , m_xAxis(axisOf(math, plane, 0))
    , m_yAxis(axisOf(math, plane, 1))
    , m_orientation{start[3], start[4], start[5]}
{ }

WeldingPlaneMap::Pose WeldingPlaneMap::pose(double x, double y) const
{
    // The turn first, then the shift, as the composition of two poses adds
    // them: the same text is written whichever way the point was mapped.
    return {m_origin[0] + (m_xAxis[0] * x + m_yAxis[0] * y), m_origin[1] + (m_xAxis[1] * x + m_yAxis[1] * y),
        m_origin[2] + (m_xAxis[2] * x + m_yAxis[2] * y), m_orientation[0], m_orientation[1], m_orientation[2]};
}
