#pragma once

#include <memory>
#include <vector>

namespace tesk {
namespace common_interface {

// Pose maths of the controller, computed on the client.
//
// A pose is six values (x, y, z, rx, ry, rz): a position in metres and a
// roll-pitch-yaw orientation in radians with R = Rz(rz) * Ry(ry) * Rx(rx)
// (about fixed axes: roll about x first, then pitch, then yaw).
// Every operation throws VelkException(InvalidParameter) for a pose that is
// not six finite values.
class Math
{
public:
    // The pose `to`, given relative to the frame of pose `from`, expressed in
    // the frame `from` is given in: the composition from * to.
    std::vector<double> poseTrans(const std::vector<double>& from, const std::vector<double>& to) const;

    // The inverse transform: poseTrans(p, poseInverse(p)) is the identity.
    std::vector<double> poseInverse(const std::vector<double>& pose) const;

    // The pose a fraction `alpha` (0 to 1) of the way from `from` to `to`:
    // linear in position, along the shortest rotation in orientation.
    std::vector<double> interpolatePose(
        const std::vector<double>& from, const std::vector<double>& to, double alpha) const;
};

using MathPtr = std::shared_ptr<Math>;

} // namespace common_interface
} // namespace tesk
