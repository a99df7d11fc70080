/*
 * Builds the six control objects of one robot, all sharing one RpcChannel.
 */
#include "velk_sdk/robot_interface.h"

namespace tesk {
namespace common_interface {

// Members are initialised in the order of their declaration, so robot_ must stay declared before
// the objects that copy it.
RobotInterface::RobotInterface(std::shared_ptr<RpcChannel> channel, std::string robot)
    : robot_(std::move(robot))
    , io_(std::make_shared<IoControl>(channel, robot_))
    , config_(std::make_shared<RobotConfig>(channel, robot_))
    , state_(std::make_shared<RobotState>(channel, robot_))
    , algorithm_(std::make_shared<RobotAlgorithm>(channel, robot_))
    , manage_(std::make_shared<RobotManage>(channel, robot_))
    , motion_(std::make_shared<MotionControl>(channel, robot_))
{ }

} // namespace common_interface
} // namespace tesk
