#pragma once

#include <array>
#include <optional>
#include <vector>

namespace controller_sim {

// Kinematics of a six-axis collaborative arm of the common layout (shoulder,
// elbow, three wrist joints; standard Denavit-Hartenberg parameters of a
// 5 kg, 850 mm reach arm). Poses are x, y, z, rx, ry, rz with
// R = Rz * Ry * Rx; the TCP offset is a pose in the flange frame.
class ArmKinematics
{
public:
    using Joints = std::vector<double>;
    using Pose = std::vector<double>;

    // TCP pose of the joint angles.
    Pose forward(const Joints& joints, const Pose& tcpOffset) const;

    // Joint angles that put the TCP at `pose`, the solution reached from
    // (and each angle nearest to) `reference`; nothing when the pose is out
    // of reach.
    std::optional<Joints> inverse(const Joints& reference, const Pose& pose, const Pose& tcpOffset) const;

    // Rotation (row by row) of the flange in the base frame.
    std::array<double, 9> flangeRotation(const Joints& joints) const;
};

} // namespace controller_sim
