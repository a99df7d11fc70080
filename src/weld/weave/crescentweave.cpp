/*
 * Turns a straight seam into weave poses: the seam is counted in whole steps, a layout places
 * points in the welding plane, and a WeldingPlaneMap carries each point into the base frame.
 * weavePoses runs this sequence and first has fitOf turn down seams and parameters the layouts
 * cannot handle. Both take the step count from periodCount, so the check and the layout work from
 * the same number. The depth picks the layout, and the layouts themselves check neither step nor
 * amplitude, so they must run after fitOf.
 */
#include "weave/crescentweave.h"

#include <QDebug>
#include <cmath>
#include <limits>

#include "foundation/weld_log.h"
#include "velk_sdk/robot_proxy.h"

using weld_common_datatype::welder_move::CrescentWeaveParam;

std::string CrescentWeave::getWeldMathName()
{
    return "CrescentWeaveMath";
}

weld_common_datatype::welder_move::WeaveType CrescentWeave::getWeaveType()
{
    return weld_common_datatype::welder_move::CRESCENT_WEAVE;
}

std::vector<std::vector<double>> CrescentWeave::getWeavePathPointPoseByHoldDistance(const std::vector<double>& start,
    const std::vector<double>& end, const CrescentWeaveParam& param, std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy)
{
    const auto poses = weavePoses(start, end, param, std::move(proxy));
    std::vector<std::vector<double>> path;
    path.reserve(poses.size());
    for (const auto& pose : poses)
        path.emplace_back(pose.begin(), pose.end());
    return path;
}

// The length is filled in before the checks, so a misfit result carries it too. The step is
// checked first because periodCount divides by it.
CrescentWeave::Fit CrescentWeave::fitOf(
    const std::vector<double>& start, const std::vector<double>& end, const CrescentWeaveParam& param) const
{
    Fit fit;
    const double dx = end[0] - start[0];
    const double dy = end[1] - start[1];
    const double dz = end[2] - start[2];
    fit.length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(param.step > 0.0) || !std::isfinite(param.step)) {
        fit.misfit = Misfit::NoStep;
        return fit;
    }
    // A zero amplitude puts the side points on the seam, where the crescent's
    // bulge has no direction; a weave without sideways motion is no weave.
    if (param.amplitude == 0.0 || !std::isfinite(param.amplitude)) {
        fit.misfit = Misfit::NoAmplitude;
        return fit;
    }
    if (!isFinite(getWeldingPlane(start, end, 0.0))) {
        fit.misfit = fit.length == 0.0 ? Misfit::NoSeam : Misfit::SeamAlongTheTorch;
        return fit;
    }
    // The crescent layout lays its arcs over pairs of steps and needs two
    // pairs at least.
    const std::optional<int> periods = periodCount(start, end, param.step);
    // With a step of 0.002 and a length of 0.007 the count is 3, below 4, so the shortest fitting
    // seam is reported as 0.008. The flat layout has no such minimum.
    if (param.depth != 0.0 && periods && *periods < kFewestCrescentSteps) {
        fit.misfit = Misfit::TooShort;
        fit.shortest = kFewestCrescentSteps * param.step;
    }
    return fit;
}

std::vector<WeldingPlaneMap::Pose> CrescentWeave::weavePoses(const std::vector<double>& start,
    const std::vector<double>& end, const CrescentWeaveParam& param, std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy)
{
    if (fitOf(start, end, param).misfit != Misfit::None)
        return {};
    // A count beyond int passes fitOf without a misfit, so it has to be caught again here.
    const std::optional<int> periods = periodCount(start, end, param.step);
    if (!periods)
        return {};
    const std::vector<double> plane = getWeldingPlane(start, end, 0.0);

    const auto localPoints = param.depth != 0.0 ? crescentLayout(*periods, param) : flatLayout(*periods, param);
    // fitOf tests neither the depth nor the hold distances for being finite, so bad values there
    // first show up in the points. One such point drops the whole path.
    for (const auto& point : localPoints) {
        if (!std::isfinite(point[0]) || !std::isfinite(point[1]))
            return {};
    }

    // The proxy is first dereferenced here, so a seam turned down above never needs the
    // controller.
    const WeldingPlaneMap toBase(*proxy->getRpcClient()->getMath(), plane, start);
    std::vector<WeldingPlaneMap::Pose> path;
    path.reserve(localPoints.size());
    for (const auto& point : localPoints)
        path.push_back(toBase.pose(point[0], point[1]));
    return path;
}

// A seam shorter than one step also gives 0, so the result alone does not tell it from an invalid
// step.
int CrescentWeave::getNumberOfPeriods(
    const std::vector<double>& start, const std::vector<double>& end, const CrescentWeaveParam& param)
{
    return periodCount(start, end, param.step).value_or(0);
}

double CrescentWeave::weldingSpeedToSwingWeldingSpeed(unsigned short speed, double frequency, unsigned char amplitude)
{
    const int amplitudeSquared = amplitude * amplitude;
    // Worked example: speed 16, frequency 1 and amplitude 3 advance 4 per quarter period, the
    // diagonal is 5 and the result 20. The frequency must not be 0, which yields not-a-number.
    const double advance = speed / (4.0 * frequency);
    return 4.0 * frequency * std::sqrt(amplitudeSquared + advance * advance);
}

std::optional<int> CrescentWeave::periodCount(
    const std::vector<double>& start, const std::vector<double>& end, double step)
{
    if (!(step > 0.0) || !std::isfinite(step))
        return std::nullopt;
    const double dx = end[0] - start[0];
    const double dy = end[1] - start[1];
    const double dz = end[2] - start[2];
    // The cast below drops the fraction: a length of 10 with a step of 3 counts 3 steps. The
    // negated comparison also catches a not-a-number quotient.
    const double quotient = std::sqrt(dx * dx + dy * dy + dz * dz) / step;
    // Converting a quotient outside int's range is undefined.
    if (!(quotient < static_cast<double>(std::numeric_limits<int>::max())))
        return std::nullopt;
    return static_cast<int>(quotient);
}

// Side points two steps apart on alternating sides, each followed by the
// bulge point of the arc to the next side: the point on the perpendicular
// bisector 0.8 * depth * step ahead of the midpoint.
std::vector<CrescentWeave::PlanePoint> CrescentWeave::crescentLayout(int periods, const CrescentWeaveParam& param)
{
    const double bulge = param.depth * 0.8 * param.step;
    // An odd last step is dropped: 11 steps give the same points as 10, with side points at 1, 3,
    // 5 and 7 steps.
    const int halfPeriods = periods / 2;
    std::vector<PlanePoint> points;
    if (halfPeriods <= 1)
        return points;

    points.reserve(2 * static_cast<std::size_t>(halfPeriods - 1));
    for (int k = 1; k < halfPeriods; ++k) {
        const int i = 2 * k + 1;
        double sideY = (k % 2 == 1) ? param.amplitude : -param.amplitude;
        if (!param.direction)
            sideY = -sideY;
        const double sideX = (i - 2) * param.step;
        const double nextX = i * param.step;
        const double nextY = -sideY;

        const double slope = (nextY - sideY) / (nextX - sideX);
        // The slope is never 0 for a finite non-zero amplitude of ordinary size, which fitOf has
        // ensured; a zero slope would make this infinite and the bulge point not-a-number.
        const double normalSlope = -1.0 / slope;
        const double midX = (sideX + nextX) / 2.0;
        const double midY = (sideY + nextY) / 2.0;
        // Going bulge / sqrt(m * m + 1) along x on a line of slope m covers the distance bulge.
        // With step 2, amplitude 2 and depth 1, bulge is 1.6 and m is 1, so the first bulge point
        // lies 1.13 ahead of the midpoint (4, 0) and 1.13 to the side.
        const double bulgeX = midX + bulge / std::sqrt(normalSlope * normalSlope + 1.0);
        const double bulgeY = bulgeX * normalSlope - midX * normalSlope + midY;

        points.push_back({sideX, sideY});
        points.push_back({bulgeX, bulgeY});
    }
    return points;
}

// Pairs of points hold_distance[0] apart on one side, the pairs alternating
// sides; four points advance step + hold_distance[0] - hold_distance[1].
std::vector<CrescentWeave::PlanePoint> CrescentWeave::flatLayout(int periods, const CrescentWeaveParam& param)
{
    const double run = param.step - param.hold_distance[0] - param.hold_distance[1];
    const double hold = param.hold_distance[0];
    // Counted in long long because four times a large int would overflow. The three extra points
    // begin a further period, so even 0 periods yield points.
    const long long count = 4LL * periods + 3;

    std::vector<PlanePoint> points;
    points.reserve(static_cast<std::size_t>(count));
    for (long long i = 1; i <= count; ++i) {
        // Both points of a pair share j, so they differ only by the hold term. With step 4 and
        // both holds 1, run is 2 and x goes 0.5, 1.5, 2.5, 3.5, then 4.5 for the next period.
        const long long j = (i % 2 == 1) ? i : i - 1;
        const double x = static_cast<double>(j) * run / 4.0 + hold * static_cast<double>(i / 2);
        double y = (i % 4 == 1 || i % 4 == 2) ? param.amplitude : -param.amplitude;
        if (!param.direction)
            y = -y;
        qCDebug(weldLog) << i << " :" << x << " , " << y;
        points.push_back({x, y});
    }
    return points;
}
