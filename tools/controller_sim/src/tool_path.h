#pragma once

#include <optional>
#include <vector>

#include "joint_path.h"
#include "motion_geometry.h"

namespace controller_sim {

class ArmKinematics;

// The way of the tool on a move the controller runs in Cartesian space: a
// straight piece, a piece of a circle, or a chain of them (the way to a
// pipe intersection's first waypoint, then its seam). The tool goes along
// each piece evenly and turns evenly from the piece's start orientation to
// its end orientation. A joint move has no tool path.
class ToolPath
{
public:
    using Pose = std::vector<double>;
    using Joints = std::vector<double>;

    void addLine(const Pose& from, const Pose& to);
    // Along `circle` from `from` (at angle 0) by `sweep` radians to `to`.
    void addArc(const Pose& from, const Pose& to, const MotionGeometry::Circle& circle, double sweep);
    bool empty() const { return pieces_.empty(); }

    // The tool pose at `share` (0 to 1) of the way: by length, or by the
    // turn when the tool only turns.
    Pose poseAt(double share) const;

    // Joint angles that carry the tool along the way with the tool offset
    // `tcpOffset`, from `start` to `target`: one set every two millimetres
    // or hundredth of a radian (between them the tool leaves the way by
    // some micrometres), each solved from the last, so the arm keeps its
    // posture. Nothing when a pose on the way is out of reach or the arm
    // would have to change its posture.
    std::optional<JointPath> jointPath(
        const ArmKinematics& kinematics, const Pose& tcpOffset, const Joints& start, const Joints& target) const;

private:
    struct Piece
    {
        Pose from;
        Pose to;
        std::optional<MotionGeometry::Circle> circle;
        double sweep = 0.0;
        double length = 0.0;
        double turn = 0.0;
    };
    Pose poseOn(const Piece& piece, double share) const;

    std::vector<Piece> pieces_;
};

} // namespace controller_sim
