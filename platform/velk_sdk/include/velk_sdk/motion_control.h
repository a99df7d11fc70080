#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tesk {
namespace common_interface {

class RpcChannel;

// Moves of one robot. A move starts at once and runs in the controller;
// RobotState::isSteady() reads false until the robot has arrived. The
// calls answer 0 or a negative ErrorCode (InvalidParameter for a target
// out of reach or a speed that is not above 0).
class MotionControl
{
public:
    MotionControl(std::shared_ptr<RpcChannel> channel, std::string robot);

    // To six joint angles (rad), `speed` in rad/s on the joint that travels
    // furthest, `acceleration` in rad/s^2.
    int moveJoint(const std::vector<double>& joints, double speed, double acceleration);
    // The TCP to `pose`, `speed` in m/s, `acceleration` in m/s^2.
    int moveLine(const std::vector<double>& pose, double speed, double acceleration);
    // Ends a move where the robot is.
    int stopMove();

private:
    std::shared_ptr<RpcChannel> channel_;
    std::string robot_;
};

using MotionControlPtr = std::shared_ptr<MotionControl>;

} // namespace common_interface
} // namespace tesk
