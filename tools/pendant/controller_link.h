#pragma once

#include "robot_snapshot.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesk::common_interface {
class MotionControl;
}
namespace tesk::velk_sdk {
class RobotProxy;
}

// The pendant's session with the robot controller. Blocking: use it from one
// worker thread only. Every call (re)connects and logs in when needed, so a
// controller that comes up late or restarts is picked up on the next call.
class ControllerLink
{
public:
    struct Settings
    {
        std::string host = "127.0.0.1";
        int port = 30000;
        std::string user = "velk";
        std::string password = "907185";
        // Hand-guided moves go slowly: rad/s, rad/s², m/s, m/s².
        double jointSpeed = 0.5;
        double jointAcceleration = 1.0;
        double lineSpeed = 0.1;
        double lineAcceleration = 0.5;
        // Longest wait for the robot to come to rest after a move request.
        int moveTimeoutMs = 60000;

        // Login from WELD_CONTROLLER_USER / WELD_CONTROLLER_PASSWORD, as the
        // plug-in and weld_agent read it.
        static Settings fromEnvironment();
    };

    struct MoveResult
    {
        bool reached = false;
        int code = 0;
        std::string error;
    };

    explicit ControllerLink(Settings settings);
    ~ControllerLink();

    RobotSnapshot readSnapshot();
    MoveResult moveJoint(const std::vector<double>& jointPositions);
    MoveResult moveLine(const std::vector<double>& pose);

    // Safe from any thread. A move being waited for is stopped on the robot
    // and answered as not reached; later moves are refused. For shutting the
    // pendant down: nobody is left to watch a robot still moving on its behalf.
    void cancel();

private:
    // Empty when the session is usable, else why not.
    std::string ensureSession();
    MoveResult waitUntilSteady();
    // Sends one motion command and waits until the robot stands still again.
    MoveResult runMove(const std::function<int(tesk::common_interface::MotionControl&)>& command);

    Settings m_settings;
    std::unique_ptr<tesk::velk_sdk::RobotProxy> m_proxy;
    std::atomic<bool> m_cancelled{false};
};
