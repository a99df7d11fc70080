/*
 * Passes motion commands for one robot to the shared RpcChannel and returns the code that
 * callForCode() gives.
 */
#include "velk_sdk/motion_control.h"

#include "rpc_channel.h"

namespace tesk {
namespace common_interface {

using nlohmann::json;

MotionControl::MotionControl(std::shared_ptr<RpcChannel> channel, std::string robot)
    : channel_(std::move(channel))
    , robot_(std::move(robot))
{ }

// Neither the number of joints nor speed and acceleration are checked here; they go out in exactly
// this order, after the robot's name.
int MotionControl::moveJoint(const std::vector<double>& joints, double speed, double acceleration)
{
    return channel_->callForCode("moveJoint", json::array({robot_, joints, speed, acceleration}));
}

int MotionControl::moveLine(const std::vector<double>& pose, double speed, double acceleration)
{
    return channel_->callForCode("moveLine", json::array({robot_, pose, speed, acceleration}));
}

int MotionControl::stopMove()
{
    return channel_->callForCode("stopMove", json::array({robot_}));
}

} // namespace common_interface
} // namespace tesk
