/*
 * Gives access to one robot of a controller: connection and login calls go straight to a single
 * RpcClient, while the robot getters go through the robot last picked with selectRobot(). That
 * pick is guarded by mutex_ and has to be made before a getter is used. Disconnecting does not
 * clear it.
 */
#include "velk_sdk/robot_proxy.h"

namespace tesk {
namespace velk_sdk {

using namespace common_interface;

RobotProxy::RobotProxy()
    : client_(std::make_shared<RpcClient>(0))
{ }

int RobotProxy::connect(const std::string& ip, int port)
{
    return client_->connect(ip, port);
}

int RobotProxy::disconnect()
{
    return client_->disconnect();
}

bool RobotProxy::hasConnected()
{
    return client_->hasConnected();
}

int RobotProxy::login(const std::string& user, const std::string& password)
{
    return client_->login(user, password);
}

int RobotProxy::logout()
{
    return client_->logout();
}

bool RobotProxy::hasLogined()
{
    return client_->hasLogined();
}

int RobotProxy::selectRobot(int index)
{
    RobotInterfacePtr robot;
    try {
        const std::vector<std::string> names = client_->getRobotNames();
        // The index counts from zero: with two names, 0 and 1 pick a robot, while 2 or -1 gives
        // UnknownName and leaves the earlier pick in place.
        if (index < 0 || index >= static_cast<int>(names.size()))
            return UnknownName;
        robot = client_->getRobotInterface(names[static_cast<size_t>(index)]);
    } catch (const VelkException& e) {
        return e.code();
    }
    // Locked only once the requests are done, so that a slow controller does not hold up
    // selected() in other threads.
    std::lock_guard<std::mutex> lock(mutex_);
    robot_ = std::move(robot);
    return Success;
}

std::vector<std::string> RobotProxy::getRobotNames()
{
    return client_->getRobotNames();
}

RobotInterfacePtr RobotProxy::getRobotInterface(const std::string& name)
{
    return client_->getRobotInterface(name);
}

RobotInterfacePtr RobotProxy::selected() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!robot_)
        throw VelkException(UnknownName, "no robot selected");
    // The copied pointer keeps this robot alive for the caller even if another thread selects a
    // different one.
    return robot_;
}

RobotStatePtr RobotProxy::getRealTimeState()
{
    return selected()->getRobotState();
}

RobotStatePtr RobotProxy::getRobotState()
{
    return selected()->getRobotState();
}

IoControlPtr RobotProxy::getIoControl()
{
    return selected()->getIoControl();
}

RobotConfigPtr RobotProxy::getRobotConfig()
{
    return selected()->getRobotConfig();
}

RobotAlgorithmPtr RobotProxy::getRobotAlgorithm()
{
    return selected()->getRobotAlgorithm();
}

RobotManagePtr RobotProxy::getRobotManage()
{
    return selected()->getRobotManage();
}

MotionControlPtr RobotProxy::getMotionControl()
{
    return selected()->getMotionControl();
}

} // namespace velk_sdk
} // namespace tesk
