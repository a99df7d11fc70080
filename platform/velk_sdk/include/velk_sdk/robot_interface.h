/*
 * Bundles the interfaces of one named robot, so a caller gets its I/O, configuration, state,
 * algorithms, modes and motion from a single object. The getters only hand out stored pointers and
 * send no request themselves.
 */
#pragma once

#include <memory>
#include <string>

#include "velk_sdk/io_control.h"
#include "velk_sdk/motion_control.h"
#include "velk_sdk/robot_algorithm.h"
#include "velk_sdk/robot_config.h"
#include "velk_sdk/robot_manage.h"
#include "velk_sdk/robot_state.h"

namespace tesk {
namespace common_interface {

class RpcChannel;

// Everything of one named robot of the controller.
class RobotInterface
{
public:
    RobotInterface(std::shared_ptr<RpcChannel> channel, std::string robot);

    const std::string& getName() const { return robot_; }

    // Returned by value, the shared pointer keeps the part alive even after this object is gone,
    // unlike the reference from getName.
    IoControlPtr getIoControl() const { return io_; }
    RobotConfigPtr getRobotConfig() const { return config_; }
    RobotStatePtr getRobotState() const { return state_; }
    RobotAlgorithmPtr getRobotAlgorithm() const { return algorithm_; }
    RobotManagePtr getRobotManage() const { return manage_; }
    MotionControlPtr getMotionControl() const { return motion_; }

private:
    std::string robot_;
    IoControlPtr io_;
    RobotConfigPtr config_;
    RobotStatePtr state_;
    RobotAlgorithmPtr algorithm_;
    RobotManagePtr manage_;
    MotionControlPtr motion_;
};

using RobotInterfacePtr = std::shared_ptr<RobotInterface>;

} // namespace common_interface
} // namespace tesk
