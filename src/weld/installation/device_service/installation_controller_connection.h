#pragma once

#include <QTimer>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
class InstallationControllerConnection
{
public:
    static const char* const address;
    static const int port;
    static const int pulseMilliseconds;
    // How long the logout at the end may hold up its caller: it waits only
    // for a login whose answer has not come yet.
    static const int logoutMilliseconds;

    InstallationControllerConnection();
    ~InstallationControllerConnection();
    InstallationControllerConnection(const InstallationControllerConnection&) = delete;
    InstallationControllerConnection& operator=(const InstallationControllerConnection&) = delete;

    // A new proxy, connected, logged in, first robot selected: 0, the
    // controller's connect result, -1 when it names no robot, -2 on an SDK
    // exception.
    int connect();
    // The proxy when connected, or after a successful new attempt; empty otherwise.
    std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy();
    // The proxy as it stands, without reconnecting; never empty.
    std::shared_ptr<tesk::velk_sdk::RobotProxy> currentProxy() const;
    std::shared_ptr<tesk::common_interface::RobotInterface> robot() const;

    // Six zeros without a robot or when the controller call fails.
    std::vector<double> currentPose();
    std::vector<double> currentJoints();
    std::vector<double> tcpOffset();

    // Sets a standard digital output through the robot interface; nothing
    // without one, and a controller error is logged. An output left on is
    // switched off when the connection goes.
    void setStandardDigitalOutput(int index, bool on);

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
    // connect() without the logout of what it replaces.
    int attempt();
    void endPulse();
    // Logs the proxy's session out when it is neither the proxy nor the one
    // the robot interface came from.
    void release(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy);
    // Both, each session once.
    void releaseBoth(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy,
        const std::shared_ptr<tesk::velk_sdk::RobotProxy>& robotProxy);

    std::shared_ptr<tesk::velk_sdk::RobotProxy> m_proxy;
    std::shared_ptr<tesk::common_interface::RobotInterface> m_robot;
    // The proxy whose session the robot interface uses.
    std::shared_ptr<tesk::velk_sdk::RobotProxy> m_robotProxy;
    QTimer m_pulseTimer;
    std::set<int> m_pulsedOutputs;
    // Outputs switched on here and not off since.
    std::set<int> m_outputsOn;
};
