/*
 * Works out times, circles and sampled points for the moves, without any state of its own. A
 * Circle carries its own frame: `u` points from the centre to the start and `normal` is chosen so
 * that growing angles pass via before end. circleThrough builds that frame, and pointOnCircle and
 * sampleArc depend on it.
 */
#include "motion_geometry.h"

#include <algorithm>
#include <cmath>

#include "velk_sdk/math.h"

namespace controller_sim {

namespace {

constexpr double kPi = 3.141592653589793;
using Point = MotionGeometry::Point;

Point minus(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double norm(const Point& a)
{
    return std::sqrt(dot(a, a));
}

Point scaled(const Point& a, double f)
{
    return {a[0] * f, a[1] * f, a[2] * f};
}

// Angle of `p` around the circle, counted from the start point and brought into 0 to 2 pi: atan2's
// -pi/2 becomes 3 pi / 2.
double angleOf(const MotionGeometry::Circle& c, const Point& p)
{
    const Point d = minus(p, c.centre);
    const Point v = cross(c.normal, c.u);
    double angle = std::atan2(dot(d, v), dot(d, c.u));
    if (angle < 0.0)
        angle += 2.0 * kPi;
    return angle;
}

} // namespace

double MotionGeometry::travelTime(double length, double speed, double acceleration)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(length > 0.0))
        return 0.0;
    // Reaching the speed takes speed / acceleration and the distance
    // speed^2 / (2 acceleration); braking the same again.
    const double ramps = speed * speed / acceleration;
    // At speed 0.5 and acceleration 1 the ramps need 0.25, so a length of 1 takes 2 + 0.5 = 2.5 s.
    // A length of 0.1 never reaches the speed and takes 2 * sqrt(0.1), about 0.63 s.
    if (length >= ramps)
        return length / speed + speed / acceleration;
    return 2.0 * std::sqrt(length / acceleration);
}

std::optional<MotionGeometry::Circle> MotionGeometry::circleThrough(
    const Point& start, const Point& via, const Point& end)
{
    const Point a = minus(via, start);
    const Point b = minus(end, start);
    const Point n = cross(a, b);
    const double n2 = dot(n, n);
    // The last test is relative: it refuses points whose angle at the start has a sine below 1e-6,
    // whatever the size of the triangle. It also keeps the divisions by n2 below away from zero.
    if (norm(a) < 1e-9 || norm(b) < 1e-9 || n2 < 1e-18 || std::sqrt(n2) < 1e-6 * norm(a) * norm(b))
        return std::nullopt;
    // Circumcentre of the triangle start, via, end.
    const Point t1 = scaled(cross(n, a), dot(b, b));
    const Point t2 = scaled(cross(b, n), dot(a, a));
    const Point offset = scaled({t1[0] + t2[0], t1[1] + t2[1], t1[2] + t2[2]}, 1.0 / (2.0 * n2));
    Circle c;
    c.centre = {start[0] + offset[0], start[1] + offset[1], start[2] + offset[2]};
    c.radius = norm(offset);
    c.normal = scaled(n, 1.0 / std::sqrt(n2));
    c.u = scaled(minus(start, c.centre), 1.0 / c.radius);
    c.viaAngle = angleOf(c, via);
    c.endAngle = angleOf(c, end);
    // An end that falls on the start means once around, not a sweep of nothing.
    if (c.endAngle < 1e-12)
        c.endAngle = 2.0 * kPi;
    return c;
}

MotionGeometry::Point MotionGeometry::pointOnCircle(const Circle& c, double angle)
{
    const Point v = cross(c.normal, c.u);
    const double cs = std::cos(angle) * c.radius, sn = std::sin(angle) * c.radius;
    return {c.centre[0] + c.u[0] * cs + v[0] * sn, c.centre[1] + c.u[1] * cs + v[1] * sn,
        c.centre[2] + c.u[2] * cs + v[2] * sn};
}

std::vector<MotionGeometry::Point> MotionGeometry::sampleLine(
    const Point& from, const Point& to, double step, int minimum)
{
    const double length = distance(from, to);
    // A length of 0.012 at step 0.005 gives ceil(2.4) + 1 = 4 points, 0.004 apart, so both ends
    // are hit exactly. Beyond 2000 points the spacing grows instead.
    const int count = std::clamp(static_cast<int>(std::ceil(length / step)) + 1, minimum, 2000);
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double f = count == 1 ? 1.0 : static_cast<double>(i) / (count - 1);
        points.push_back(
            {from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f, from[2] + (to[2] - from[2]) * f});
    }
    return points;
}

std::vector<MotionGeometry::Point> MotionGeometry::sampleArc(const Circle& c, double sweep, double step, int minimum)
{
    // Only the count uses the absolute value; a negative sweep still runs backwards.
    const double length = std::abs(sweep) * c.radius;
    const int count = std::clamp(static_cast<int>(std::ceil(length / step)) + 1, minimum, 2000);
    std::vector<Point> points;
    points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        points.push_back(pointOnCircle(c, sweep * i / (count - 1)));
    return points;
}

std::vector<MotionGeometry::Point> MotionGeometry::weave(
    const std::vector<Point>& path, double amplitude, double wavelength, double startDistance)
{
    if (path.size() < 2 || !(wavelength > 0.0) || amplitude == 0.0)
        return path;
    std::vector<Point> woven;
    woven.reserve(path.size());
    double s = startDistance;
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            s += distance(path[i - 1], path[i]);
        const Point& a = path[i == 0 ? 0 : i - 1];
        const Point& b = path[i == 0 ? 1 : i];
        // Sideways means horizontal and square to the path: for a path along +x it is +y. With
        // amplitude 0.002 and wavelength 0.01, the point at s = 0.0025 is shifted by the full
        // 0.002. A vertical piece has no such side, so its points stay put.
        Point side = cross({0.0, 0.0, 1.0}, minus(b, a));
        const double length = norm(side);
        if (length < 1e-12) {
            woven.push_back(path[i]);
            continue;
        }
        side = scaled(side, amplitude * std::sin(2.0 * kPi * s / wavelength) / length);
        woven.push_back({path[i][0] + side[0], path[i][1] + side[1], path[i][2] + side[2]});
    }
    return woven;
}

double MotionGeometry::distance(const Point& a, const Point& b)
{
    return norm(minus(a, b));
}

double MotionGeometry::rotationAngle(const Pose& a, const Pose& b)
{
    // The relative pose's rotation matrix trace gives the angle.
    tesk::common_interface::Math math;
    // Zero positions leave just the rotation from `a` to `b`.
    const Pose relative = math.poseTrans(math.poseInverse({0, 0, 0, a[3], a[4], a[5]}), {0, 0, 0, b[3], b[4], b[5]});
    const double cx = std::cos(relative[3]), sx = std::sin(relative[3]);
    const double cy = std::cos(relative[4]), sy = std::sin(relative[4]);
    const double cz = std::cos(relative[5]), sz = std::sin(relative[5]);
    // Diagonal of Rz * Ry * Rx.
    const double trace = cz * cy + (sz * sy * sx + cz * cx) + cy * cx;
    // The trace is 1 + 2 cos(angle): a quarter turn about z has trace 1 and gives pi/2. Rounding
    // can push the cosine just past 1, where acos would return NaN, hence the clamp.
    return std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0));
}

} // namespace controller_sim
