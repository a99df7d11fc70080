#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "velk_sdk/rpc_client.h"

namespace tesk {
namespace velk_sdk {

// Convenience handle on one robot of a controller: its own RpcClient plus a
// selected robot whose state, I/O, configuration, algorithms and modes it
// hands out. The pose maths (getRpcClient()->getMath()) work before any
// connection is made. The robot getters throw common_interface::VelkException
// (UnknownName) while no robot is selected.
class RobotProxy
{
public:
    RobotProxy();

    int connect(const std::string& ip, int port);
    int disconnect();
    bool hasConnected();
    int login(const std::string& user, const std::string& password);
    int logout();
    bool hasLogined();

    // Selects the robot at that position of getRobotNames(); answers 0, or
    // UnknownName when there is none (the previous selection stays).
    int selectRobot(int index);

    std::vector<std::string> getRobotNames();
    common_interface::RobotInterfacePtr getRobotInterface(const std::string& name);

    // The selected robot's state (both names give the same live state).
    common_interface::RobotStatePtr getRealTimeState();
    common_interface::RobotStatePtr getRobotState();
    common_interface::IoControlPtr getIoControl();
    common_interface::RobotConfigPtr getRobotConfig();
    common_interface::RobotAlgorithmPtr getRobotAlgorithm();
    common_interface::RobotManagePtr getRobotManage();
    common_interface::MotionControlPtr getMotionControl();

    std::shared_ptr<RpcClient> getRpcClient() const { return client_; }

private:
    common_interface::RobotInterfacePtr selected() const;

    std::shared_ptr<RpcClient> client_;
    mutable std::mutex mutex_;
    common_interface::RobotInterfacePtr robot_;
};

using RobotProxyPtr = std::shared_ptr<RobotProxy>;

} // namespace velk_sdk
} // namespace tesk
