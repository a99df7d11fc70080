#pragma once

#include <QTimer>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ControllerConnectionEnds;
class ControllerJobs;

namespace tesk {
namespace velk_sdk {
class RobotProxy;
}
namespace common_interface {
class RobotInterface;
}
} // namespace tesk

// The plug-in's own connection to the robot controller on the local
// machine, beside the one weld_agent keeps. A lost connection is made again
// when a caller asks for the proxy; the robot interface of the last
// successful attempt stays until a later attempt succeeds. A controller
// holds only so many sessions: each login is logged out once neither the
// proxy nor the robot interface uses it, at the latest when the connection
// goes, and every status output it switched on is switched off first.
//
// Beside a slow controller every request takes seconds, so what nobody
// waits for goes on a thread of the connection's own (ControllerJobs): the
// first connection (connectInBackground), the status outputs, and the
// switch-off and logout as the connection goes, which are handed to
// `ends` (when given) so that the installation's end holds nothing up.
class InstallationControllerConnection
{
public:
    static const char* const address;
    static const int port;
    static const int pulseMilliseconds;
    // How long the logout at the end may take: handed over, it waits only
    // for a login whose answer has not come yet.
    static const int logoutMilliseconds;

    explicit InstallationControllerConnection(std::shared_ptr<ControllerConnectionEnds> ends = nullptr);
    // Returns at once when it has `ends`, else once the controller has
    // taken the end.
    ~InstallationControllerConnection();
    InstallationControllerConnection(const InstallationControllerConnection&) = delete;
    InstallationControllerConnection& operator=(const InstallationControllerConnection&) = delete;

    // A new proxy, connected, logged in, first robot selected: 0, the
    // controller's connect result, -1 when it names no robot, -2 on an SDK
    // exception. Waits for an attempt under way first.
    int connect();
    // connect(), and a second attempt when it fails, as the node makes them
    // as it comes up, on the connection's thread; returns at once.
    void connectInBackground();
    // Whether an attempt is under way, or asked for in the background.
    bool connecting() const;
    // The proxy when connected, or after a successful new attempt; empty
    // otherwise. A background attempt asked for is waited for first.
    std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy();
    // The proxy as it stands, without reconnecting and without waiting;
    // never empty.
    std::shared_ptr<tesk::velk_sdk::RobotProxy> currentProxy() const;
    // The same once a background attempt asked for is over: for a button
    // pressed as the installation comes up.
    std::shared_ptr<tesk::velk_sdk::RobotProxy> awaitedProxy() const;
    // The robot interface of the last successful attempt, once a
    // background attempt asked for is over.
    std::shared_ptr<tesk::common_interface::RobotInterface> robot() const;

    // Six zeros without a robot or when the controller call fails. A
    // background attempt asked for is waited for first: a point taught as
    // the installation comes up is the robot's, not six zeros.
    std::vector<double> currentPose();
    std::vector<double> currentJoints();
    std::vector<double> tcpOffset();

    // Sets a standard digital output through the robot interface, once the
    // requests asked for before it are done, without holding up the
    // caller; nothing without a robot interface by then, and a controller
    // error is logged. An output left on is switched off when the
    // connection goes.
    void setStandardDigitalOutput(int index, bool on);

    // Sets the tool flange's supply (0 V, 12 V or 24 V by index 0 to 2) as
    // an output above, once the requests asked for before are done; a
    // controller error is logged.
    void setToolVoltageOutput(short index);

    // Switches the output on and, a pulse length later, off again without
    // holding up the caller. A pulse asked for while one runs restarts the
    // time; every output a pulse switched on is switched off at its end,
    // whatever output number the caller names by then.
    void pulseStandardDigitalOutput(int index);
    bool isPulseRunning() const;

    // The controller login: the same settings weld_agent uses
    // (WELD_CONTROLLER_USER, WELD_CONTROLLER_PASSWORD), with their defaults.
    static std::string loginUser();
    static std::string loginPassword();

private:
    // The proxies, the outputs switched on and the requests that change
    // them, shared with the jobs on the connection's thread, which may
    // outlive this object.
    struct Shared;

    void endPulse();
    void awaitBackgroundAttempts() const;

    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<ControllerConnectionEnds> m_ends;
    std::unique_ptr<ControllerJobs> m_jobs;
    QTimer m_pulseTimer;
    std::set<int> m_pulsedOutputs;
};
