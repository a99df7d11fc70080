/*
 * Reads one robot's current values, each with its own blocking request that carries the robot's
 * name; nothing is cached, and failures are thrown as VelkException.
 */
#include "velk_sdk/robot_state.h"

#include "rpc_channel.h"

namespace tesk {
namespace common_interface {

using nlohmann::json;

RobotState::RobotState(std::shared_ptr<RpcChannel> channel, std::string robot)
    : channel_(std::move(channel))
    , robot_(std::move(robot))
{ }

std::vector<double> RobotState::getTcpPose()
{
    // The list is passed on at whatever length the controller sends, so check its size before
    // indexing.
    return channel_->callAs<std::vector<double>>("getTcpPose", json::array({robot_}));
}

std::vector<double> RobotState::getJointPositions()
{
    return channel_->callAs<std::vector<double>>("getJointPositions", json::array({robot_}));
}

bool RobotState::isSteady()
{
    return channel_->callAs<bool>("isSteady", json::array({robot_}));
}

std::vector<double> RobotState::getTcpForceSensors()
{
    return channel_->callAs<std::vector<double>>("getTcpForceSensors", json::array({robot_}));
}

} // namespace common_interface
} // namespace tesk
