/*
 * Builds a tool path from straight and circular pieces and turns it into closely spaced joint
 * angles. Pieces are appended in travel order, each with its length and turn worked out on entry.
 * To make the joint path, the whole is sampled at even shares, each share is mapped to a pose on
 * one piece, and that pose is solved by inverse kinematics. Nothing is returned if a pose has no
 * solution, a joint jumps, or the end misses the given target.
 */
#include "tool_path.h"

#include <algorithm>
#include <cmath>

#include "arm_kinematics.h"
#include "velk_sdk/math.h"

namespace controller_sim {

namespace {

constexpr double kStep = 0.002; // metres between two sets of joint angles
constexpr double kTurnStep = 0.01; // radians
constexpr int kMaxWaypoints = 4000;
// Between two sets of joint angles one joint turns this much at most: more
// is a change of posture (a wrist flipping over), not a way along the path.
constexpr double kMaxJointStep = 0.5;

// Loops over the size of `a`, so `b` must have at least as many joints.
double largestDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[i]));
    return largest;
}

} // namespace

void ToolPath::addLine(const Pose& from, const Pose& to)
{
    Piece piece;
    piece.from = from;
    piece.to = to;
    piece.length = MotionGeometry::distance(MotionGeometry::position(from), MotionGeometry::position(to));
    piece.turn = MotionGeometry::rotationAngle(from, to);
    pieces_.push_back(std::move(piece));
}

void ToolPath::addArc(const Pose& from, const Pose& to, const MotionGeometry::Circle& circle, double sweep)
{
    Piece piece;
    piece.from = from;
    piece.to = to;
    piece.circle = circle;
    piece.sweep = sweep;
    // The sweep is signed, the length is not: -1.5 rad at radius 0.2 m gives 0.3 m.
    piece.length = std::abs(sweep) * circle.radius;
    piece.turn = MotionGeometry::rotationAngle(from, to);
    pieces_.push_back(std::move(piece));
}

ToolPath::Pose ToolPath::poseOn(const Piece& piece, double share) const
{
    Pose pose = tesk::common_interface::Math().interpolatePose(piece.from, piece.to, std::clamp(share, 0.0, 1.0));
    // The circle replaces only the position; the orientation stays interpolated. Both ends keep
    // the interpolated pose.
    if (piece.circle && share > 0.0 && share < 1.0) {
        const MotionGeometry::Point p = MotionGeometry::pointOnCircle(*piece.circle, piece.sweep * share);
        pose[0] = p[0];
        pose[1] = p[1];
        pose[2] = p[2];
    }
    return pose;
}

ToolPath::Pose ToolPath::poseAt(double share) const
{
    double length = 0.0;
    double turn = 0.0;
    for (const Piece& piece : pieces_) {
        length += piece.length;
        turn += piece.turn;
    }
    const bool byLength = length > 1e-9;
    const double whole = byLength ? length : turn;
    double left = std::clamp(share, 0.0, 1.0) * whole;
    for (const Piece& piece : pieces_) {
        const double part = byLength ? piece.length : piece.turn;
        // With lines of 0.3 m and 0.1 m, share 0.9 leaves 0.36 m: the first takes 0.3, and the
        // second is entered at 0.06 / 0.1 = 0.6. Testing `part` avoids dividing by zero.
        if (left <= part && part > 0.0)
            return poseOn(piece, left / part);
        left -= part;
    }
    return pieces_.back().to;
}

std::optional<JointPath> ToolPath::jointPath(
    const ArmKinematics& kinematics, const Pose& tcpOffset, const Joints& start, const Joints& target) const
{
    if (pieces_.empty())
        return std::nullopt;
    double length = 0.0;
    double turn = 0.0;
    for (const Piece& piece : pieces_) {
        length += piece.length;
        turn += piece.turn;
    }
    // The finer need of length and turn decides: 0.101 m without turning gives 51 steps, so 52
    // waypoints. At the cap the steps grow longer instead.
    const int count
        = std::clamp(static_cast<int>(std::ceil(std::max(length / kStep, turn / kTurnStep))) + 1, 2, kMaxWaypoints);
    std::vector<Joints> waypoints{start};
    waypoints.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i < count; ++i) {
        const auto joints
            = kinematics.inverse(waypoints.back(), poseAt(static_cast<double>(i) / (count - 1)), tcpOffset);
        if (!joints || largestDifference(*joints, waypoints.back()) > kMaxJointStep)
            return std::nullopt;
        waypoints.push_back(*joints);
    }
    // The way ends in the joint angles the move was given.
    if (largestDifference(waypoints.back(), target) > 1e-6)
        return std::nullopt;
    waypoints.back() = target;
    return JointPath(std::move(waypoints));
}

} // namespace controller_sim
