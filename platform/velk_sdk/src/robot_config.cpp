/*
 * Reads and changes one robot's tool, payload and force sensor settings through the shared
 * RpcChannel, with the robot's name first in each request. No copy of a setting is kept, so a
 * getter asks the controller again each time.
 */
#include "velk_sdk/robot_config.h"

#include "rpc_channel.h"

namespace tesk {
namespace common_interface {

using nlohmann::json;

RobotConfig::RobotConfig(std::shared_ptr<RpcChannel> channel, std::string robot)
    : channel_(std::move(channel))
    , robot_(std::move(robot))
{ }

std::vector<double> RobotConfig::getTcpOffset()
{
    return channel_->callAs<std::vector<double>>("getTcpOffset", json::array({robot_}));
}

// The vector's length is not checked here; the returned code is the only report of a refusal.
int RobotConfig::setTcpOffset(const std::vector<double>& offset)
{
    return channel_->callForCode("setTcpOffset", json::array({robot_, offset}));
}

// Parameters go by position, so the order in the array must stay mass, cog, aom, inertia.
int RobotConfig::setPayload(
    double mass, const std::vector<double>& cog, const std::vector<double>& aom, const std::vector<double>& inertia)
{
    return channel_->callForCode("setPayload", json::array({robot_, mass, cog, aom, inertia}));
}

int RobotConfig::selectTcpForceSensor(const std::string& name)
{
    return channel_->callForCode("selectTcpForceSensor", json::array({robot_, name}));
}

std::vector<double> RobotConfig::getTcpForceSensorPose()
{
    return channel_->callAs<std::vector<double>>("getTcpForceSensorPose", json::array({robot_}));
}

int RobotConfig::setTcpForceSensorPose(const std::vector<double>& pose)
{
    return channel_->callForCode("setTcpForceSensorPose", json::array({robot_, pose}));
}

std::vector<double> RobotConfig::getTcpForceOffset()
{
    return channel_->callAs<std::vector<double>>("getTcpForceOffset", json::array({robot_}));
}

int RobotConfig::setTcpForceOffset(const std::vector<double>& offset)
{
    return channel_->callForCode("setTcpForceOffset", json::array({robot_, offset}));
}

} // namespace common_interface
} // namespace tesk
