/*
 * Switches one robot's freedrive and reads it back over the shared channel.
 */
#include "velk_sdk/robot_manage.h"

#include "rpc_channel.h"

namespace tesk {
namespace common_interface {

using nlohmann::json;

RobotManage::RobotManage(std::shared_ptr<RpcChannel> channel, std::string robot)
    : channel_(std::move(channel))
    , robot_(std::move(robot))
{ }

int RobotManage::freedrive(bool enable)
{
    // A failed request comes back as its code here, whereas isFreedriveEnabled() throws
    // VelkException.
    return channel_->callForCode("freedrive", json::array({robot_, enable}));
}

bool RobotManage::isFreedriveEnabled()
{
    return channel_->callAs<bool>("isFreedriveEnabled", json::array({robot_}));
}

} // namespace common_interface
} // namespace tesk
