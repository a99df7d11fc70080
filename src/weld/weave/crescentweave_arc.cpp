// The arc-weave half of CrescentWeave: circle geometry through three taught
// points and the sawtooth path along such an arc.

#include <QDebug>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "foundation/weld_log.h"
#include "velk_sdk/robot_proxy.h"
#include "weave/crescentweave.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

using Point = CrescentWeave::Point;

Point operator+(const Point& a, const Point& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point operator-(const Point& a, const Point& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point operator*(double s, const Point& p)
{
    return {s * p.x, s * p.y, s * p.z};
}

Point pointOf(const std::vector<double>& pose)
{
    return {pose[0], pose[1], pose[2]};
}

bool isFinitePoint(const Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Not-a-number fails the first comparison, so it is refused along with zero, negatives and
// infinity.
bool isPositiveFinite(double value)
{
    return value > 0.0 && std::isfinite(value);
}

} // namespace

CrescentWeave::Point CrescentWeave::convertToStruct(const std::array<double, 3>& values) const
{
    return {values[0], values[1], values[2]};
}

// The first row sets the width: longer rows are cut to it, and shorter ones leave zeros in the
// result.
std::vector<std::vector<double>> CrescentWeave::transposeMatrix(const std::vector<std::vector<double>>& m) const
{
    if (m.empty())
        return {};
    std::vector<std::vector<double>> t(m[0].size(), std::vector<double>(m.size(), 0.0));
    for (std::size_t row = 0; row < m.size(); ++row)
        for (std::size_t col = 0; col < m[row].size() && col < t.size(); ++col)
            t[col][row] = m[row][col];
    return t;
}

std::vector<std::vector<double>> CrescentWeave::matrixMultiply(
    const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) const
{
    // Has to come before b[0] is read below.
    if (a.empty() || b.empty())
        return {};
    const std::size_t inner = b.size();
    const std::size_t cols = b[0].size();
    // Both matrices are checked row by row, so ragged input gives an empty result instead of an
    // out-of-range index in the product loop.
    for (const auto& row : a) {
        if (row.size() != inner)
            return {};
    }
    for (const auto& row : b) {
        if (row.size() != cols)
            return {};
    }
    std::vector<std::vector<double>> product(a.size(), std::vector<double>(cols, 0.0));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < cols; ++j)
            for (std::size_t k = 0; k < inner; ++k)
                product[i][j] += a[i][k] * b[k][j];
    return product;
}

double CrescentWeave::distance(Point a, Point b) const
{
    const Point d = a - b;
    return std::sqrt(dotProduct(d, d));
}

double CrescentWeave::dotProduct(Point a, Point b) const
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

CrescentWeave::Point CrescentWeave::crossProduct(Point a, Point b) const
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

CrescentWeave::Point CrescentWeave::calculateVec(const Point& a, const Point& b) const
{
    return a - b;
}

double CrescentWeave::calculateLength(const std::array<double, 3>& v) const
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The length of the result is twice the area of the triangle, so it is zero for points on one
// line.
std::array<double, 3> CrescentWeave::calculateNormalVector(const Point& p1, const Point& p2, const Point& p3) const
{
    const Point n = crossProduct(p1 - p3, p2 - p3);
    return {n.x, n.y, n.z};
}

double CrescentWeave::degToRad(double degrees) const
{
    return degrees * kPi / 180.0;
}

CrescentWeave::Point CrescentWeave::normalize(Point p, bool round) const
{
    const double length = std::sqrt(dotProduct(p, p));
    // A zero vector stays zero here, where dividing would give not-a-number components.
    if (length != 0.0)
        p = (1.0 / length) * p;
    if (round)
        p = {std::round(p.x), std::round(p.y), std::round(p.z)};
    return p;
}

double CrescentWeave::calculateX(double a, double angle, const std::array<double, 3>& n) const
{
    return std::tan(degToRad(angle)) * a / calculateLength(n);
}

// Works relative to p3 and adds it back at the end. For (1,0,0), (0,1,0) and (-1,0,0), a is
// (2,0,0), b is (1,1,0) and a x b is (0,0,2); the denominator is 8 and the numerator (8,0,0), so
// the centre is p3 + (1,0,0), the origin, with radius 1.
CrescentWeave::Circle CrescentWeave::CircleCenter2(const Point& p1, const Point& p2, const Point& p3) const
{
    // Circumcentre relative to p3: ((|a|^2 b - |b|^2 a) x (a x b)) / (2 |a x b|^2).
    const Point a = p1 - p3;
    const Point b = p2 - p3;
    const Point axb = crossProduct(a, b);
    // Zero for points on one line. The division below then yields not-a-number instead of an
    // error, so callers have to test the circle before using it.
    const double denominator = 2.0 * dotProduct(axb, axb);
    const Point numerator = crossProduct(dotProduct(a, a) * b - dotProduct(b, b) * a, axb);
    Circle circle;
    circle.center = p3 + (1.0 / denominator) * numerator;
    circle.radius = distance(circle.center, p1);
    return circle;
}

double CrescentWeave::calculateAngleRadians(const Point& p1, const Point& p2, const Point& center) const
{
    const Point u = p1 - center;
    const Point v = p2 - center;
    const double cosine = dotProduct(u, v) / std::sqrt(dotProduct(u, u) * dotProduct(v, v));
    // Rounding can push the cosine of nearly parallel vectors past 1.
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

// acos alone cannot tell an arc from its complement, so the sign of the turn decides. u and v must
// be given in a frame where the arc runs about +z. With u along x and v along -y the plain angle
// is pi/2, the cross product points along -z, and the result is 3 pi/2.
double CrescentWeave::calculateAngleAndAdjust(
    const Point& p1, const Point& p2, const Point& center, const Point& u, const Point& v) const
{
    const double angle = calculateAngleRadians(p1, p2, center);
    return crossProduct(u, v).z < 0.0 ? kTwoPi - angle : angle;
}

std::vector<std::vector<double>> CrescentWeave::transformationMatrix(Point p1, Point p2, Point p3, Circle circle) const
{
    const Point x = normalize(p1 - circle.center, false);
    // Taking the chords in taught order makes the travel from p1 through p2 to p3 a positive turn
    // about z, which the sweep and the angles along the arc rely on.
    const Point z = normalize(crossProduct(p2 - p1, p3 - p2), false);
    // z and x are perpendicular unit vectors, so y has unit length without normalizing.
    const Point y = crossProduct(z, x);
    return {
        {x.x, y.x, z.x, circle.center.x},
        {x.y, y.y, z.y, circle.center.y},
        {x.z, y.z, z.z, circle.center.z},
        {0.0, 0.0, 0.0, 1.0},
    };
}

// p and out must be different objects: out.x is written before p.x is read for the other two
// components.
void CrescentWeave::rotatePoint(const std::vector<std::vector<double>>& m, const Point& p, Point& out) const
{
    out.x = m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3];
    out.y = m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3];
    out.z = m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3];
}

std::vector<CrescentWeave::Point> CrescentWeave::calculateCircleVecPoints(double radius, double startAngle, double step,
    double endAngle, int divisions, const std::vector<std::vector<double>>& frame) const
{
    std::vector<Point> points;
    // Zero divisions give an infinite or not-a-number increment, which the next check refuses;
    // without it the loop below might never advance.
    const double increment = step / divisions;
    if (!isPositiveFinite(increment) || !std::isfinite(startAngle))
        return points;
    for (int i = 0;; ++i) {
        // Multiplying by the index keeps rounding errors from adding up along the arc. From 0 to 1
        // with step 1 and 4 divisions this gives 0, 0.25, 0.5, 0.75 and 1.
        const double angle = startAngle + i * increment;
        if (!(angle <= endAngle))
            break;
        Point mapped;
        rotatePoint(frame, {radius * std::cos(angle), radius * std::sin(angle), 0.0}, mapped);
        points.push_back(mapped);
    }
    return points;
}

std::vector<CrescentWeave::Point> CrescentWeave::calculateIntersectionPoints(Point center, double radius,
    double angleStep, double sweep, const std::vector<std::vector<double>>& frame, const Point& normal, double tilt,
    double amplitude, bool side) const
{
    std::vector<Point> points;
    if (!isPositiveFinite(angleStep) || !std::isfinite(sweep))
        return points;
    // The half step puts each outer point midway between two inner ones, which makes the sawtooth
    // once the lists are merged. With an angle step of 0.2 and a sweep of 0.45, the inner side
    // gets 0, 0.2 and 0.4, the outer side 0.1 and 0.3.
    const double firstAngle = side ? 0.0 : angleStep / 2.0;
    for (int i = 0;; ++i) {
        const double angle = firstAngle + i * angleStep;
        if (!(angle <= sweep))
            break;
        Point onCircle;
        rotatePoint(frame, {radius * std::cos(angle), radius * std::sin(angle), 0.0}, onCircle);
        const Point towardCenter = normalize(center - onCircle, false);
        // Only the direction of lean matters, as it is normalized below: the offset is as long as
        // the amplitude, and tilt against amplitude sets the slant. An amplitude of 3 with a tilt
        // of 4 moves the point 1.8 towards the centre and 2.4 along the normal. The outer side
        // reverses both parts, so the two sides lean along one slanted line.
        const Point lean
            = side ? tilt * normal + amplitude * towardCenter : (-tilt) * normal + amplitude * ((-1.0) * towardCenter);
        points.push_back(onCircle + amplitude * normalize(lean, false));
    }
    return points;
}

// Whatever the longer list has left over is dropped, so inner angles 0, 0.2 and 0.4 with outer
// angles 0.1 and 0.3 merge into four points and 0.4 is lost.
std::vector<CrescentWeave::Point> CrescentWeave::mergeVectors(
    const std::vector<Point>& a, const std::vector<Point>& b) const
{
    std::vector<Point> merged;
    const std::size_t count = std::min(a.size(), b.size());
    merged.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        merged.push_back(a[i]);
        merged.push_back(b[i]);
    }
    return merged;
}

// Fits the circle, measures the sweep from start to end through via, builds both sides and
// interleaves them, then asks the controller for an orientation per point. A sweep shorter than
// half an angle step has no outer point, so the path is empty then as well.
std::vector<std::vector<double>> CrescentWeave::obtainArcSawtoothSwingWeldinamplitudgPoints(
    const std::vector<double>& start, const std::vector<double>& via, const std::vector<double>& end, double step,
    double tilt, double innerAmplitude, double outerAmplitude, std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy)
{
    const Point p1 = pointOf(start);
    const Point p2 = pointOf(via);
    const Point p3 = pointOf(end);
    const Circle circle = CircleCenter2(p1, p2, p3);
    // Must come before the frame is built, since points on one line or coinciding leave the centre
    // not-a-number.
    if (!isFinitePoint(circle.center) || !isPositiveFinite(circle.radius) || !isPositiveFinite(step))
        return {};

    const auto frame = transformationMatrix(p1, p2, p3, circle);
    const Point normal = {frame[0][2], frame[1][2], frame[2][2]};
    // The end point in the circle's own frame, where the arc turns about +z.
    const Point fromCenter = p3 - circle.center;
    // The dot products with the frame's x and y columns undo its rotation. z is set to 0 because
    // the end lies in the circle's plane.
    const Point endLocal = {frame[0][0] * fromCenter.x + frame[1][0] * fromCenter.y + frame[2][0] * fromCenter.z,
        frame[0][1] * fromCenter.x + frame[1][1] * fromCenter.y + frame[2][1] * fromCenter.z, 0.0};
    // In this frame the start lies at (radius, 0, 0), which is why that vector stands for p1.
    const double sweep = calculateAngleAndAdjust(p1, p3, circle.center, {circle.radius, 0.0, 0.0}, endLocal);
    // Arc length over radius gives radians: a step of 0.01 on a radius of 0.1 is 0.1 rad.
    const double angleStep = step / circle.radius;

    const auto points = mergeVectors(calculateIntersectionPoints(circle.center, circle.radius, angleStep, sweep, frame,
                                         normal, tilt, innerAmplitude, true),
        calculateIntersectionPoints(
            circle.center, circle.radius, angleStep, sweep, frame, normal, tilt, outerAmplitude, false));

    const auto math = proxy->getRpcClient()->getMath();
    std::vector<std::vector<double>> path;
    path.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The fraction follows the place in the list and stays below 1: four points get 0, 0.25,
        // 0.5 and 0.75, so the last one does not reach the orientation of end.
        const auto orientation
            = math->interpolatePose(start, end, static_cast<double>(i) / static_cast<double>(points.size()));
        if (orientation.size() != 6) {
            qCDebug(weldLog) << "Interpolation posture error";
            // A failed interpolation returns one empty pose, not an empty path, so callers must
            // check the size of the first entry before indexing into it.
            return {std::vector<double>()};
        }
        path.push_back({points[i].x, points[i].y, points[i].z, orientation[3], orientation[4], orientation[5]});
    }
    return path;
}

std::vector<std::vector<double>> CrescentWeave::obtainArcSawtoothSwingWeldingPoints(const std::vector<double>& start,
    const std::vector<double>& via, const std::vector<double>& end, double step, double tilt, double amplitude,
    std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy)
{
    return obtainArcSawtoothSwingWeldinamplitudgPoints(
        start, via, end, step, tilt, amplitude, amplitude, std::move(proxy));
}

// Unlike the sawtooth path, which interpolates by list position, this takes the fraction from each
// point's angle, so unevenly spaced points still get the orientation that belongs to their place
// on the arc.
std::vector<std::vector<double>> CrescentWeave::processPoints(const std::vector<Point>& points, const Point& startPoint,
    const Point& center, const Point& endPoint, double sweep, const std::vector<double>& startPose,
    const std::vector<double>& endPose, std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy) const
{
    // The sweep is the divisor of the fraction below.
    if (!isPositiveFinite(sweep))
        return {};
    // The arc turns about the normal of start and end, reversed for arcs
    // longer than half a turn.
    const Point fromStart = startPoint - center;
    Point axis = normalize(crossProduct(fromStart, endPoint - center), false);
    if (sweep > kPi)
        axis = (-1.0) * axis;

    const auto math = proxy->getRpcClient()->getMath();
    std::vector<std::vector<double>> poses;
    poses.reserve(points.size());
    for (const Point& point : points) {
        const Point toPoint = point - center;
        // Both arguments carry the same factor of vector lengths, so the angle needs no
        // normalizing and points moved off the circle, sideways or along the axis, keep their
        // angle.
        double swept = std::atan2(dotProduct(axis, crossProduct(fromStart, toPoint)), dotProduct(fromStart, toPoint));
        // atan2 answers from -pi to pi; -pi/2 becomes 3 pi/2, the angle travelled in the direction
        // of the arc.
        if (swept < 0.0)
            swept += kTwoPi;
        // Half the sweep gives 0.5; an angle past the sweep is held at the end orientation.
        const auto orientation = math->interpolatePose(startPose, endPose, std::clamp(swept / sweep, 0.0, 1.0));
        if (orientation.size() != 6) {
            std::cout << "Interpolation posture error" << std::endl;
            // One failure discards the poses built so far, and the result here is a plain empty
            // list.
            return {};
        }
        poses.push_back({point.x, point.y, point.z, orientation[3], orientation[4], orientation[5]});
    }
    return poses;
}
