#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tesk {
namespace common_interface {

class RpcChannel;

// The robot's state as the controller sees it at the moment of each call.
class RobotState
{
public:
    RobotState(std::shared_ptr<RpcChannel> channel, std::string robot);

    // TCP pose in the base frame (x, y, z, rx, ry, rz).
    std::vector<double> getTcpPose();
    // Six joint angles in radians.
    std::vector<double> getJointPositions();
    // False while the robot moves.
    bool isSteady();
    // Force-sensor reading at the TCP: Fx, Fy, Fz (N), Mx, My, Mz (Nm).
    std::vector<double> getTcpForceSensors();

private:
    std::shared_ptr<RpcChannel> channel_;
    std::string robot_;
};

using RobotStatePtr = std::shared_ptr<RobotState>;

} // namespace common_interface
} // namespace tesk
