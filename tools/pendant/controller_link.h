#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "robot_snapshot.h"

namespace tesk::common_interface {
class MotionControl;
}
namespace tesk::velk_sdk {
class RobotProxy;
}

// The pendant's session with the robot controller. Blocking: use it from one
// worker thread only. Every call (re)connects and logs in when needed, so a
// controller that comes up late or restarts is picked up on the next call.
// A controller holds only so many sessions: a session given up (the
// controller failed a call) is logged out before the next login, and the
// last one when the link goes.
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
        // Stopped by the user (a released button, Stop), not failed.
        bool stopped = false;
    };

    // Which stop a move answers to: taken when the user asks for the move,
    // so that a stop given before the move reaches the worker still holds.
    using MotionTicket = unsigned long;

    // The controller's digital inputs and outputs, standard and at the tool
    // flange, each list by port number.
    struct DigitalIo
    {
        std::vector<bool> standardInputs;
        std::vector<bool> standardOutputs;
        std::vector<bool> toolInputs;
        std::vector<bool> toolOutputs;
    };

    explicit ControllerLink(Settings settings);
    ~ControllerLink();

    RobotSnapshot readSnapshot();
    // As many of each kind as `counts` holds (its lists' sizes); empty when
    // the controller cannot be read, or the link was cancelled meanwhile.
    std::optional<DigitalIo> readDigitalIo(const DigitalIo& counts);
    MoveResult moveJoint(const std::vector<double>& jointPositions, MotionTicket ticket);
    MoveResult moveLine(const std::vector<double>& pose, MotionTicket ticket);
    // One jog step from where the robot is now: along or about an axis of
    // the base frame (0-2 x, y, z in metres; 3-5 about x, y, z in radians,
    // keeping the tool's position), or of one joint (radians).
    MoveResult jogBase(int axis, double step, MotionTicket ticket);
    MoveResult jogJoint(int joint, double step, MotionTicket ticket);

    // Safe from any thread. The ticket for the next move request.
    MotionTicket motionTicket() const { return m_stops; }
    // Safe from any thread. Stops the move in hand and every move asked for
    // before now; moves asked for afterwards run.
    void stopMotion() { ++m_stops; }

    // Safe from any thread. A move being waited for is stopped on the robot
    // and answered as not reached; later moves are refused. A reading of the
    // digital I/O under way ends after the port it reads, and no login is
    // made any more: beside a slow controller each request takes seconds.
    // For shutting the pendant down: nobody is left to watch a robot still
    // moving on its behalf, or to look at what a reading brings.
    void cancel();

    // Hands the controller the logout and forgets the proxy, if there is
    // one; the next call logs in again, unless the link was cancelled.
    // Returns at once, but for a login under way, whose answer it waits
    // for (5 s at most).
    void endSession();

private:
    // Empty when the session is usable, else why not.
    std::string ensureSession();
    MoveResult waitUntilSteady(MotionTicket ticket);
    // Sends one motion command and waits until the robot stands still again.
    MoveResult runMove(const std::function<int(tesk::common_interface::MotionControl&)>& command, MotionTicket ticket);
    // Empty when the move may go on, else why it stops.
    const char* stopReason(MotionTicket ticket) const;

    Settings m_settings;
    std::unique_ptr<tesk::velk_sdk::RobotProxy> m_proxy;
    std::atomic<bool> m_cancelled{false};
    std::atomic<MotionTicket> m_stops{0};
};
