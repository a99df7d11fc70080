#pragma once

#include <array>
#include <optional>
#include <vector>

namespace controller_sim {

// The geometry and timing of the script's moves: how long a move of a
// given length takes with a speed and an acceleration, and the tool path
// points of straight and circular moves (positions only; x, y, z in metres).
class MotionGeometry
{
public:
    using Point = std::array<double, 3>;
    using Pose = std::vector<double>;

    // Time of a move of `length` that accelerates with `acceleration` up to
    // `speed` and brakes again (a triangle profile when the move is too
    // short to reach the speed). Length 0 takes no time.
    static double travelTime(double length, double speed, double acceleration);

    // The circle through three points: centre, radius, the unit normal of
    // the plane (right-handed with the direction start -> via -> end) and
    // the angles of via and end from the start, going round that normal.
    struct Circle
    {
        Point centre{};
        double radius = 0.0;
        Point normal{};
        Point u{}; // unit vector from the centre to the start
        double viaAngle = 0.0;
        double endAngle = 0.0;
    };
    // Nothing when the points (nearly) lie on one line or coincide.
    static std::optional<Circle> circleThrough(const Point& start, const Point& via, const Point& end);
    static Point pointOnCircle(const Circle& circle, double angle);

    // Tool path samples of a move: both ends included, about one point per
    // `step` metres (at least `minimum` points).
    static std::vector<Point> sampleLine(const Point& from, const Point& to, double step, int minimum = 2);
    static std::vector<Point> sampleArc(const Circle& circle, double sweep, double step, int minimum = 8);

    // A sine weave laid over a sampled path: the points are pushed sideways
    // (horizontally, across the direction of travel) by
    // amplitude * sin(2 pi s / wavelength), s being the distance travelled.
    static std::vector<Point> weave(
        const std::vector<Point>& path, double amplitude, double wavelength, double startDistance);

    static Point position(const Pose& pose) { return {pose[0], pose[1], pose[2]}; }
    static double distance(const Point& a, const Point& b);
    // Angle of the rotation between two orientations (roll-pitch-yaw poses).
    static double rotationAngle(const Pose& a, const Pose& b);
};

} // namespace controller_sim
