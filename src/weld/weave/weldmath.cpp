/*
 * Builds the welding plane as a pose, with the vector and matrix arithmetic behind it.
 * getWeldingPlane takes x from the seam, y from the tool axis crossed with x, and z from x crossed
 * with y, then turns that frame about x and hands it to matrixToPose. Only materixMultiply checks
 * the length of the vectors it indexes, so callers must pass complete ones. Not-a-number values
 * from a failed normalisation run through to the resulting pose, where isFinite can catch them.
 */
#include "weave/weldmath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Frame angles are kept with single-precision resolution in degrees, the
// resolution at which the welding plane is handed to the pose maths.
double singlePrecisionAngle(double radians)
{
    // The narrowing does the rounding: near 180 degrees neighbouring floats lie about 0.000015
    // degrees apart, so returned angles should not be compared for exact equality.
    const float degrees = static_cast<float>(radians * 180.0 / kPi);
    return static_cast<double>(degrees) / 180.0 * kPi;
}
} // namespace

WeldMath::~WeldMath() = default;

std::vector<double> WeldMath::planeRotatesAroundX(const double& angle) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // A positive angle turns y towards z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
    return {1.0, 0.0, 0.0, 0.0, c, -s, 0.0, s, c};
}

std::vector<std::vector<double>> WeldMath::poseToMatrix(const std::vector<double>& pose) const
{
    // The half angles, in radians, build a quaternion. It has unit length by construction, which
    // the diagonal terms below rely on. For rz = 90 degrees alone, w and z are both 0.7071, so the
    // first column becomes (0, 1, 0).
    const double ca = std::cos(pose[3] / 2.0), sa = std::sin(pose[3] / 2.0);
    const double cb = std::cos(pose[4] / 2.0), sb = std::sin(pose[4] / 2.0);
    const double cc = std::cos(pose[5] / 2.0), sc = std::sin(pose[5] / 2.0);

    const double w = ca * cb * cc + sa * sb * sc;
    const double x = sa * cb * cc - ca * sb * sc;
    const double y = ca * sb * cc + sa * cb * sc;
    const double z = ca * cb * sc - sa * sb * cc;

    return {
        {2.0 * (w * w + x * x) - 1.0, 2.0 * (x * y - w * z), 2.0 * (x * z + w * y), pose[0]},
        {2.0 * (x * y + w * z), 2.0 * (w * w + y * y) - 1.0, 2.0 * (y * z - w * x), pose[1]},
        {2.0 * (x * z - w * y), 2.0 * (y * z + w * x), 2.0 * (w * w + z * z) - 1.0, pose[2]},
        {0.0, 0.0, 0.0, 1.0},
    };
}

std::vector<double> WeldMath::calculationToolZAxisvector(const std::vector<double>& pose) const
{
    std::vector<double> orientation = pose;
    orientation[0] = orientation[1] = orientation[2] = 0.0;
    const auto m = poseToMatrix(orientation);
    // The third column is the tool's z axis as seen from the base; with all angles zero it is (0,
    // 0, 1).
    return {m[0][2], m[1][2], m[2][2]};
}

std::vector<double> WeldMath::materixMultiply(const std::vector<double>& a, const std::vector<double>& b) const
{
    // getWeldingPlane reads nine values from the result, which holds because both of its factors
    // are built with nine.
    if (a.size() != 9 || b.size() != 9)
        return std::vector<double>(6, 0.0);
    std::vector<double> product(9, 0.0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            for (int k = 0; k < 3; ++k)
                product[row * 3 + col] += a[row * 3 + k] * b[k * 3 + col];
    return product;
}

std::vector<double> WeldMath::matrixToPose(const std::vector<std::vector<double>>& m) const
{
    double roll, pitch, yaw;
    if (std::fabs(m[0][0]) < 1e-16 && std::fabs(m[1][0]) < 1e-16) {
        // Pitch at +-90 degrees: yaw and roll turn about the same axis.
        pitch = std::atan2(-m[2][0], m[0][0]);
        // With yaw held at zero, the middle row holds cos(roll) and -sin(roll), so the whole turn
        // is reported as roll.
        roll = std::atan2(-m[1][2], m[1][1]);
        yaw = 0.0;
    } else {
        yaw = std::atan2(m[1][0], m[0][0]);
        // The square root is never negative, which keeps pitch within +-90 degrees.
        pitch = std::atan2(-m[2][0], std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0]));
        roll = std::atan2(m[2][1], m[2][2]);
    }
    return {
        m[0][3], m[1][3], m[2][3], singlePrecisionAngle(roll), singlePrecisionAngle(pitch), singlePrecisionAngle(yaw)};
}

std::vector<double> WeldMath::mergeIntoMatrix(
    const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c) const
{
    return {a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2]};
}

std::vector<double> WeldMath::calculatetheXAxisOfTheWeldingPlane(
    const std::vector<double>& start, const std::vector<double>& end) const
{
    return {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
}

std::vector<double> WeldMath::calculateCrossProduct(const std::vector<double>& a, const std::vector<double>& b) const
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::vector<double> WeldMath::calculateNormalize(const std::vector<double>& v) const
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / length, v[1] / length, v[2] / length};
}

std::vector<double> WeldMath::getWeldingPlane(
    const std::vector<double>& start, const std::vector<double>& end, const double& angle) const
{
    const auto xAxis = calculateNormalize(calculatetheXAxisOfTheWeldingPlane(start, end));
    const auto toolZ = calculationToolZAxisvector(start);
    // The order of the factors fixes the side that positive y lies on; swapping them would mirror
    // the weave. A tool axis of (0, 0, -1) and a seam along (1, 0, 0) give y = (0, -1, 0) and z =
    // (0, 0, -1).
    const auto yAxis = calculateNormalize(calculateCrossProduct(toolZ, xAxis));
    const auto zAxis = calculateNormalize(calculateCrossProduct(xAxis, yAxis));

    // Multiplying the turn from the right makes it act about the plane's own x axis, so the seam
    // direction stays as it is.
    const auto r = materixMultiply(mergeIntoMatrix(xAxis, yAxis, zAxis), planeRotatesAroundX(angle));
    const std::vector<std::vector<double>> frame = {
        {r[0], r[1], r[2], start[0]},
        {r[3], r[4], r[5], start[1]},
        {r[6], r[7], r[8], start[2]},
        {0.0, 0.0, 0.0, 1.0},
    };
    return matrixToPose(frame);
}

double WeldMath::getWeaveDirectionSpeed(const double& speed, const double& angle) const
{
    if (angle > kTwoPi)
        return 0.0;
    // Scales the speed so that its share along the seam stays at the given value: 10 at an angle
    // of pi/3 gives 20 along the flank.
    return speed / std::cos(angle);
}

std::vector<double> WeldMath::weldingReArcPoint(const std::vector<double>& point, const std::vector<double>& lineStart,
    const std::vector<double>& lineEnd, double distance) const
{
    double d[3], toPoint[3];
    double dd = 0.0, pd = 0.0;
    for (int i = 0; i < 3; ++i) {
        d[i] = lineEnd[i] - lineStart[i];
        toPoint[i] = point[i] - lineStart[i];
        dd += d[i] * d[i];
        pd += toPoint[i] * d[i];
    }
    // Position of the foot as a fraction of the line, not clamped to 0..1. The two line points
    // must differ, or this divides zero by zero.
    const double t = pd / dd;
    double toFoot[3];
    double footLength = 0.0;
    for (int i = 0; i < 3; ++i) {
        toFoot[i] = t * d[i];
        footLength += toFoot[i] * toFoot[i];
    }
    footLength = std::sqrt(footLength);
    // Shortens the way from lineStart to the foot. For a line from the origin to (10, 0, 0), point
    // (6, 2, 0) and distance 1, t is 0.6, the foot is 6 away and the scale 5/6 gives (5, 0, 0). A
    // distance beyond the foot's makes the scale negative and lands on the other side of
    // lineStart; the foot must not coincide with lineStart.
    const double scale = (footLength - distance) / footLength;
    return {lineStart[0] + toFoot[0] * scale, lineStart[1] + toFoot[1] * scale, lineStart[2] + toFoot[2] * scale,
        lineStart[3], lineStart[4], lineStart[5]};
}

// An empty list counts as finite, so this does not tell whether there are values at all.
bool WeldMath::isFinite(const std::vector<double>& values)
{
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}
