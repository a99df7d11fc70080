/*
 * Turns a straight seam into base-frame poses for a trapezoid weave. getWeavePathPointPose takes
 * the repeat count from numberOfPeriods, lays out three corner points of one period in the welding
 * plane, then shifts them along the seam period by period and maps each through WeldingPlaneMap.
 * Nothing is kept between calls.
 */
#include "weave/trapezoidweave.h"

#include <cmath>
#include <limits>

#include "velk_sdk/rpc_client.h"
#include "weave/welding_plane_map.h"

using weld_common_datatype::welder_move::TrapezoidWeaveParam;

namespace {
// Speed turns the dwell times into lengths, so it must share its length unit with a: t1 = t2 = 1,
// speed 5 and a = 2 give 10 + 8 = 18.
double periodLength(const TrapezoidWeaveParam& param, double speed)
{
    return (param.t1 + param.t2) * speed + 4.0 * param.a;
}
} // namespace

std::string TrapezoidWeave::getWeldMathName()
{
    return "TrapezoidWeaveMath";
}

weld_common_datatype::welder_move::WeaveType TrapezoidWeave::getWeaveType()
{
    return weld_common_datatype::welder_move::TRAPEZOID_WEAVE;
}

int TrapezoidWeave::numberOfPeriods(const std::vector<double>& start, const std::vector<double>& end,
    const TrapezoidWeaveParam& param, const double& speed)
{
    const double period = periodLength(param, speed);
    // Written as a negation so that not-a-number is refused along with zero and negative lengths.
    if (!(period > 0.0) || !std::isfinite(period))
        return 0;
    const double dx = end[0] - start[0];
    const double dy = end[1] - start[1];
    const double dz = end[2] - start[2];
    // The added 1 makes even a very short seam give one period; distance 100 with period 30 gives
    // 4.33, cut to 4.
    const double count = std::sqrt(dx * dx + dy * dy + dz * dz) / period + 1.0;
    // Converting a count outside int's range is undefined.
    if (!(count < static_cast<double>(std::numeric_limits<int>::max())))
        return 0;
    return static_cast<int>(count);
}

double TrapezoidWeave::getAngleWeaveAndForward(const TrapezoidWeaveParam& param)
{
    return std::atan(param.amplitude / param.a);
}

std::vector<std::vector<double>> TrapezoidWeave::getWeavePathPointPose(const std::vector<double>& start,
    const std::vector<double>& end, const TrapezoidWeaveParam& param, std::shared_ptr<tesk::velk_sdk::RpcClient> client,
    const double& speed)
{
    const int periods = numberOfPeriods(start, end, param, speed);
    const std::vector<double> plane = getWeldingPlane(start, end, 0.0);
    if (periods <= 0 || !isFinite(plane))
        return {};
    if (param.amplitude == 0.0 || !std::isfinite(param.amplitude))
        return {};

    const double side = param.direction ? param.amplitude : -param.amplitude;
    // The dwell time goes with the side, not with the order: t1 belongs to +amplitude and t2 to
    // -amplitude, whichever comes first.
    const double firstDwell = (param.direction ? param.t1 : param.t2) * speed;
    const double period = periodLength(param, speed);
    const std::vector<double> rise = {param.a, side};
    const std::vector<double> dwellEnd = {param.a + firstDwell, side};
    // With a = 2, a first dwell of 5, amplitude 3 and direction set, the corners are (2, 3), (7,
    // 3) and (11, -3).
    const std::vector<double> crossing = {param.a + firstDwell + 2.0 * param.a, -side};
    if (!isFinite(rise) || !isFinite(dwellEnd) || !isFinite(crossing))
        return {};

    // The client must not be null from here on; inputs refused above never touch it. The map reads
    // the maths object only while it is constructed.
    const WeldingPlaneMap toBase(*client->getMath(), plane, start);
    std::vector<std::vector<double>> path;
    path.reserve(3 * static_cast<std::size_t>(periods));
    for (int p = 0; p < periods; ++p) {
        // Multiplied afresh for each period, so rounding errors do not add up along the seam.
        const double shift = p * period;
        for (const auto& point : {rise, dwellEnd, crossing}) {
            const auto pose = toBase.pose(point[0] + shift, point[1]);
            path.emplace_back(pose.begin(), pose.end());
        }
    }
    return path;
}
