/*
 * Computes with poses of six values: x, y, z, then roll, pitch and yaw in radians. Each public
 * method checks its input, turns poses into a Frame of rotation matrix and position, works on
 * that, and turns the result back with poseOf(). Quaternions serve only to interpolate rotations.
 * No state is kept between calls.
 */
#include "velk_sdk/math.h"

#include <array>
#include <cmath>
#include <string>

#include "velk_sdk/velk_exception.h"

namespace tesk {
namespace common_interface {

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

// Maps a point p to rotation * p + position.
struct Frame
{
    Matrix3 rotation;
    Vector3 position;
};

struct Quaternion
{
    double w, x, y, z;
};

// Must run before frameOf(), which indexes six values unchecked. Refusing NaN and infinity here
// keeps them out of the trigonometry.
void requirePose(const std::vector<double>& pose, const char* operation)
{
    if (pose.size() != 6)
        throw VelkException(
            InvalidParameter, std::string(operation) + ": a pose needs six values, got " + std::to_string(pose.size()));
    for (double v : pose) {
        if (!std::isfinite(v))
            throw VelkException(InvalidParameter, std::string(operation) + ": pose value is not finite");
    }
}

// R = Rz(rz) * Ry(ry) * Rx(rx)
Matrix3 rotationOf(double rx, double ry, double rz)
{
    const double cx = std::cos(rx), sx = std::sin(rx);
    const double cy = std::cos(ry), sy = std::sin(ry);
    const double cz = std::cos(rz), sz = std::sin(rz);
    // A yaw of 90 degrees alone gives the first column (0, 1, 0): the x axis turns onto y.
    return {{{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx},
        {sz * cy, sz * sy * sx + cz * cx, sz * sy * cx - cz * sx}, {-sy, cy * sx, cy * cx}}};
}

// Undoes rotationOf(), but cosPitch is never negative, so pitch lies within +-90 degrees. The
// angles may therefore differ from those put in while the rotation is the same: a pitch of 120
// degrees alone comes back as 60, with roll and yaw each a half turn.
Vector3 anglesOf(const Matrix3& r)
{
    const double cosPitch = std::sqrt(r[0][0] * r[0][0] + r[1][0] * r[1][0]);
    const double pitch = std::atan2(-r[2][0], cosPitch);
    // Here the usual terms for roll and yaw are all near zero and their atan2() would be noise. At
    // pitch 90, roll 30 and yaw 10 come back as roll 20 and yaw 0.
    if (cosPitch < 1e-12) {
        // Pitch at +-90 degrees: roll and yaw turn about the same axis, so
        // the whole turn is given to roll.
        return {std::atan2(-r[1][2], r[1][1]), pitch, 0.0};
    }
    return {std::atan2(r[2][1], r[2][2]), pitch, std::atan2(r[1][0], r[0][0])};
}

Frame frameOf(const std::vector<double>& pose)
{
    return {rotationOf(pose[3], pose[4], pose[5]), {pose[0], pose[1], pose[2]}};
}

std::vector<double> poseOf(const Frame& f)
{
    const Vector3 a = anglesOf(f.rotation);
    return {f.position[0], f.position[1], f.position[2], a[0], a[1], a[2]};
}

Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return m;
}

Vector3 apply(const Matrix3& a, const Vector3& v)
{
    return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
        a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}

Matrix3 transpose(const Matrix3& a)
{
    Matrix3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i][j] = a[j][i];
    return t;
}

// In each branch s is four times the component that gets 0.25 * s, so the divisor stays well away
// from zero. The identity has trace 3, hence s = 4 and w = 1; a half turn about x has trace -1 and
// takes the second branch, with x = 1.
Quaternion quaternionOf(const Matrix3& r)
{
    // Shepperd's method: pick the largest diagonal term for stability.
    const double trace = r[0][0] + r[1][1] + r[2][2];
    Quaternion q{};
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {0.25 * s, (r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s};
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2.0;
        q = {(r[2][1] - r[1][2]) / s, 0.25 * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s};
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2.0;
        q = {(r[0][2] - r[2][0]) / s, (r[0][1] + r[1][0]) / s, 0.25 * s, (r[1][2] + r[2][1]) / s};
    } else {
        const double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2.0;
        q = {(r[1][0] - r[0][1]) / s, (r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25 * s};
    }
    return q;
}

// Holds for unit quaternions only; slerp() normalises its result before it gets here.
Matrix3 rotationOf(const Quaternion& q)
{
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

Quaternion slerp(Quaternion a, Quaternion b, double t)
{
    double dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation, so flipping the sign of one changes only the path taken.
    if (dot < 0.0) { // take the shorter way round
        b = {-b.w, -b.x, -b.y, -b.z};
        dot = -dot;
    }
    double ka = 1.0 - t, kb = t;
    // For nearly equal rotations sin(theta) approaches zero, and rounding may lift dot above 1,
    // where acos() gives NaN; the plain linear weights are used then. Otherwise, for rotations 90
    // degrees apart, theta is 45 degrees and t = 0.5 gives both weights 0.541.
    if (dot < 0.9999999) {
        const double theta = std::acos(dot);
        const double s = std::sin(theta);
        ka = std::sin((1.0 - t) * theta) / s;
        kb = std::sin(t * theta) / s;
    }
    Quaternion q{ka * a.w + kb * b.w, ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z};
    // The linear weights do not keep unit length, so it is restored here.
    const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

} // namespace

// Reads `to` as given in the frame of `from`, so the order matters. From (1, 0, 0) with yaw 90
// degrees, a step of (1, 0, 0) leads to (1, 1, 0), still with yaw 90.
std::vector<double> Math::poseTrans(const std::vector<double>& from, const std::vector<double>& to) const
{
    requirePose(from, "poseTrans");
    requirePose(to, "poseTrans");
    const Frame a = frameOf(from);
    const Frame b = frameOf(to);
    const Vector3 moved = apply(a.rotation, b.position);
    return poseOf({multiply(a.rotation, b.rotation),
        {a.position[0] + moved[0], a.position[1] + moved[1], a.position[2] + moved[2]}});
}

std::vector<double> Math::poseInverse(const std::vector<double>& pose) const
{
    requirePose(pose, "poseInverse");
    const Frame f = frameOf(pose);
    // The transpose of a rotation matrix is its inverse. For position (1, 0, 0) and yaw 90 degrees
    // the result is position (0, 1, 0) and yaw -90.
    const Matrix3 back = transpose(f.rotation);
    const Vector3 p = apply(back, f.position);
    return poseOf({back, {-p[0], -p[1], -p[2]}});
}

std::vector<double> Math::interpolatePose(
    const std::vector<double>& from, const std::vector<double>& to, double alpha) const
{
    requirePose(from, "interpolatePose");
    requirePose(to, "interpolatePose");
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(alpha >= 0.0 && alpha <= 1.0))
        throw VelkException(InvalidParameter, "interpolatePose: alpha must lie between 0 and 1");
    const Frame a = frameOf(from);
    const Frame b = frameOf(to);
    const Quaternion q = slerp(quaternionOf(a.rotation), quaternionOf(b.rotation), alpha);
    Frame f{rotationOf(q), {}};
    for (int i = 0; i < 3; ++i)
        f.position[i] = a.position[i] + (b.position[i] - a.position[i]) * alpha;
    // The end points come back exactly as given rather than through a
    // round trip of their angles.
    if (alpha == 0.0)
        return from;
    if (alpha == 1.0)
        return to;
    return poseOf(f);
}

} // namespace common_interface
} // namespace tesk
