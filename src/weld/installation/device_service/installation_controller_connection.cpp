#include "installation/device_service/installation_controller_connection.h"

#include <QDebug>
#include <QString>
#include <cstdlib>

#include <velk_sdk/robot_proxy.h>
#include <velk_sdk/velk_exception.h>

using tesk::common_interface::VelkException;

const char* const InstallationControllerConnection::address = "127.0.0.1";
const int InstallationControllerConnection::port = 30000;
const int InstallationControllerConnection::pulseMilliseconds = 1500;
const int InstallationControllerConnection::logoutMilliseconds = 2000;

namespace {

std::string setting(const char* name, const char* defaultValue)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string(defaultValue);
}

std::vector<double> sixZeros()
{
    return std::vector<double>(6, 0.0);
}

void warn(const VelkException& error)
{
    qWarning() << error.what();
}

// A pose, joints or offset read from the controller; six zeros stand in
// when there is no proxy or the controller refuses the read.
template <typename Read>
std::vector<double> sixValuesOr(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy, Read read)
{
    if (!proxy) {
        return sixZeros();
    }
    try {
        return read(*proxy);
    } catch (const VelkException& error) {
        warn(error);
        return sixZeros();
    }
}

} // namespace

InstallationControllerConnection::InstallationControllerConnection()
    : m_proxy(std::make_shared<tesk::velk_sdk::RobotProxy>())
{
    m_pulseTimer.setSingleShot(true);
    QObject::connect(&m_pulseTimer, &QTimer::timeout, &m_pulseTimer, [this] { endPulse(); });
}

InstallationControllerConnection::~InstallationControllerConnection()
{
    // An output left on (the arc display, a pulse cut short) would stay on
    // for good: nobody else knows it was switched on. Its off is handed
    // over, as the logout after it (release): it goes out at once, behind a
    // write the controller has not answered yet, which it may still carry
    // out, and the controller carries out both in order.
    m_pulseTimer.stop();
    m_pulsedOutputs.clear();
    if (m_robotProxy && !m_outputsOn.empty()) {
        const auto client = m_robotProxy->getRpcClient();
        client->setRequestTimeout(logoutMilliseconds);
        client->handOver(true);
        const std::set<int> outputs = m_outputsOn;
        for (int index : outputs) {
            setStandardDigitalOutput(index, false);
        }
        client->handOver(false);
    }
    const auto proxy = std::move(m_proxy);
    const auto robotProxy = std::move(m_robotProxy);
    m_robot.reset();
    releaseBoth(proxy, robotProxy);
}

std::string InstallationControllerConnection::loginUser()
{
    return setting("WELD_CONTROLLER_USER", "velk");
}

std::string InstallationControllerConnection::loginPassword()
{
    return setting("WELD_CONTROLLER_PASSWORD", "907185");
}

int InstallationControllerConnection::connect()
{
    const auto previous = m_proxy;
    const auto previousRobot = m_robotProxy;
    const int result = attempt();
    releaseBoth(previous, previousRobot);
    return result;
}

void InstallationControllerConnection::releaseBoth(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy,
    const std::shared_ptr<tesk::velk_sdk::RobotProxy>& robotProxy)
{
    release(proxy);
    // Mostly one and the same: a second logout would wait for the first's
    // answer to learn that nothing is logged in any more.
    if (robotProxy != proxy) {
        release(robotProxy);
    }
}

void InstallationControllerConnection::release(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy)
{
    if (!proxy || proxy == m_proxy || proxy == m_robotProxy) {
        return;
    }
    // Handed over: the logout goes out at once, behind a request of the
    // proxy's that the controller has not answered yet (one it was too slow
    // for), and the controller carries it out when it gets to it, also
    // after the plug-in has gone. Waiting for its answer instead, the
    // logout would be given up unsent behind such a request, and its
    // session would stay on the controller for good. A login whose answer
    // has not come yet brings the session to end: it is waited for, so long
    // at most. A proxy that never logged in, or lost its connection, sends
    // nothing.
    const auto client = proxy->getRpcClient();
    client->setRequestTimeout(logoutMilliseconds);
    client->handOver(true);
    client->logout();
    client->handOver(false);
}

int InstallationControllerConnection::attempt()
{
    try {
        m_proxy = std::make_shared<tesk::velk_sdk::RobotProxy>();
        const int connected = m_proxy->connect(address, port);
        if (connected != 0) {
            qDebug() << "{weld} connect failed, ret:" << connected;
            return connected;
        }
        // A refused login shows as a controller without robots below.
        m_proxy->login(loginUser(), loginPassword());
        m_proxy->selectRobot(0);
        const std::vector<std::string> names = m_proxy->getRobotNames();
        if (names.empty()) {
            qDebug() << "{weld} connect failed, ret:" << 0;
            return -1;
        }
        m_robot = m_proxy->getRobotInterface(names.front());
        m_robotProxy = m_proxy;
        return 0;
    } catch (const VelkException& error) {
        warn(error);
        return -2;
    }
}

std::shared_ptr<tesk::velk_sdk::RobotProxy> InstallationControllerConnection::proxy()
{
    if (m_proxy && m_proxy->hasConnected()) {
        return m_proxy;
    }
    return connect() == 0 ? m_proxy : nullptr;
}

std::shared_ptr<tesk::velk_sdk::RobotProxy> InstallationControllerConnection::currentProxy() const
{
    return m_proxy;
}

std::shared_ptr<tesk::common_interface::RobotInterface> InstallationControllerConnection::robot() const
{
    return m_robot;
}

std::vector<double> InstallationControllerConnection::currentPose()
{
    return sixValuesOr(
        m_proxy, [](tesk::velk_sdk::RobotProxy& proxy) { return proxy.getRealTimeState()->getTcpPose(); });
}

std::vector<double> InstallationControllerConnection::currentJoints()
{
    return sixValuesOr(
        m_proxy, [](tesk::velk_sdk::RobotProxy& proxy) { return proxy.getRealTimeState()->getJointPositions(); });
}

std::vector<double> InstallationControllerConnection::tcpOffset()
{
    return sixValuesOr(m_proxy, [](tesk::velk_sdk::RobotProxy& proxy) -> std::vector<double> {
        const auto client = proxy.getRpcClient();
        const std::vector<std::string> names = client->getRobotNames();
        if (names.empty()) {
            return sixZeros();
        }
        return client->getRobotInterface(names.front())->getRobotConfig()->getTcpOffset();
    });
}

void InstallationControllerConnection::setStandardDigitalOutput(int index, bool on)
{
    if (!m_robot) {
        return;
    }
    try {
        m_robot->getIoControl()->setStandardDigitalOutput(index, on);
    } catch (const VelkException& error) {
        warn(error);
        return;
    }
    if (on) {
        m_outputsOn.insert(index);
    } else {
        m_outputsOn.erase(index);
    }
}

void InstallationControllerConnection::pulseStandardDigitalOutput(int index)
{
    if (!m_robot) {
        return;
    }
    setStandardDigitalOutput(index, true);
    m_pulsedOutputs.insert(index);
    m_pulseTimer.start(pulseMilliseconds);
}

bool InstallationControllerConnection::isPulseRunning() const
{
    return m_pulseTimer.isActive();
}

void InstallationControllerConnection::endPulse()
{
    const std::set<int> outputs = std::move(m_pulsedOutputs);
    m_pulsedOutputs.clear();
    for (int index : outputs) {
        setStandardDigitalOutput(index, false);
    }
}
