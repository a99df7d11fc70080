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
    // for good: nobody else knows it was switched on.
    m_pulseTimer.stop();
    m_pulsedOutputs.clear();
    const std::set<int> outputs = m_outputsOn;
    for (int index : outputs) {
        setStandardDigitalOutput(index, false);
    }
    const auto proxy = std::move(m_proxy);
    const auto robotProxy = std::move(m_robotProxy);
    m_robot.reset();
    release(proxy);
    release(robotProxy);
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
    release(previous);
    release(previousRobot);
    return result;
}

void InstallationControllerConnection::release(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy)
{
    if (!proxy || proxy == m_proxy || proxy == m_robotProxy) {
        return;
    }
    // The controller may be slow: the caller is held up only so long. A
    // proxy that never logged in, or lost its connection, sends nothing.
    proxy->getRpcClient()->setRequestTimeout(logoutMilliseconds);
    proxy->logout();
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
