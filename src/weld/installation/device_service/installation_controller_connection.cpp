#include "installation/device_service/installation_controller_connection.h"

#include <QDebug>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <velk_sdk/robot_proxy.h>
#include <velk_sdk/velk_exception.h>

#include "installation/device_service/controller_connection_ends.h"
#include "installation/device_service/controller_jobs.h"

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

struct InstallationControllerConnection::Shared
{
    // connect() without the logout of what it replaces. An attempt stops
    // between its requests once the connection is ending.
    int attempt();
    // The caller holds `connecting`.
    int connect();
    // Logs the proxy's session out when it is neither the proxy nor the one
    // the robot interface came from.
    void release(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy);
    // Both, each session once.
    void releaseBoth(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy,
        const std::shared_ptr<tesk::velk_sdk::RobotProxy>& robotProxy);
    void setOutput(int index, bool on);
    // Every output left on off, and the sessions logged out.
    void end();

    // One attempt at a time.
    std::mutex connecting;
    std::atomic<bool> ending{false};
    // Guards what follows.
    mutable std::mutex lock;
    // Attempts asked for in the background and not over yet.
    int backgroundAttempts = 0;
    std::condition_variable backgroundAttemptOver;
    std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy = std::make_shared<tesk::velk_sdk::RobotProxy>();
    std::shared_ptr<tesk::common_interface::RobotInterface> robot;
    // The proxy whose session the robot interface uses.
    std::shared_ptr<tesk::velk_sdk::RobotProxy> robotProxy;
    // Outputs switched on here and not off since.
    std::set<int> outputsOn;
};

int InstallationControllerConnection::Shared::connect()
{
    std::shared_ptr<tesk::velk_sdk::RobotProxy> previous;
    std::shared_ptr<tesk::velk_sdk::RobotProxy> previousRobot;
    {
        std::lock_guard<std::mutex> guard(lock);
        previous = proxy;
        previousRobot = robotProxy;
    }
    const int result = attempt();
    releaseBoth(previous, previousRobot);
    return result;
}

void InstallationControllerConnection::Shared::release(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!proxy || proxy == this->proxy || proxy == robotProxy) {
            return;
        }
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

void InstallationControllerConnection::Shared::releaseBoth(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy,
    const std::shared_ptr<tesk::velk_sdk::RobotProxy>& robotProxy)
{
    release(proxy);
    // Mostly one and the same: a second logout would wait for the first's
    // answer to learn that nothing is logged in any more.
    if (robotProxy != proxy) {
        release(robotProxy);
    }
}

int InstallationControllerConnection::Shared::attempt()
{
    const auto candidate = std::make_shared<tesk::velk_sdk::RobotProxy>();
    // The proxy from now on, also when the attempt fails; not before it is
    // over, so that no caller takes it half made.
    struct Publish
    {
        ~Publish()
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            shared.proxy = candidate;
        }
        Shared& shared;
        const std::shared_ptr<tesk::velk_sdk::RobotProxy>& candidate;
    } publish{*this, candidate};
    // Beside a slow controller each step is a request of seconds: a
    // connection that goes meanwhile takes no further one.
    const auto given = [this] {
        if (ending) {
            qDebug() << "{weld} connect given up: the installation goes";
        }
        return !ending;
    };
    try {
        const int connected = candidate->connect(address, port);
        if (connected != 0) {
            qDebug() << "{weld} connect failed, ret:" << connected;
            return connected;
        }
        if (!given()) {
            return -2;
        }
        // A refused login shows as a controller without robots below.
        candidate->login(loginUser(), loginPassword());
        if (!given()) {
            return -2;
        }
        candidate->selectRobot(0);
        const std::vector<std::string> names = candidate->getRobotNames();
        if (names.empty()) {
            qDebug() << "{weld} connect failed, ret:" << 0;
            return -1;
        }
        if (!given()) {
            return -2;
        }
        const auto robotInterface = candidate->getRobotInterface(names.front());
        std::lock_guard<std::mutex> guard(lock);
        proxy = candidate;
        robot = robotInterface;
        robotProxy = candidate;
        return 0;
    } catch (const VelkException& error) {
        warn(error);
        return -2;
    }
}

void InstallationControllerConnection::Shared::setOutput(int index, bool on)
{
    std::shared_ptr<tesk::common_interface::RobotInterface> robotInterface;
    {
        std::lock_guard<std::mutex> guard(lock);
        robotInterface = robot;
    }
    if (!robotInterface) {
        return;
    }
    try {
        robotInterface->getIoControl()->setStandardDigitalOutput(index, on);
    } catch (const VelkException& error) {
        warn(error);
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (on) {
        outputsOn.insert(index);
    } else {
        outputsOn.erase(index);
    }
}

void InstallationControllerConnection::Shared::end()
{
    // An output left on (the arc display, a pulse cut short) would stay on
    // for good: nobody else knows it was switched on. Its off is handed
    // over, as the logout after it (release): it goes out at once, behind a
    // write the controller has not answered yet, which it may still carry
    // out, and the controller carries out both in order.
    std::set<int> outputs;
    std::shared_ptr<tesk::velk_sdk::RobotProxy> outputsProxy;
    {
        std::lock_guard<std::mutex> guard(lock);
        outputs = outputsOn;
        outputsProxy = robotProxy;
    }
    if (outputsProxy && !outputs.empty()) {
        const auto client = outputsProxy->getRpcClient();
        client->setRequestTimeout(logoutMilliseconds);
        client->handOver(true);
        for (int index : outputs) {
            setOutput(index, false);
        }
        client->handOver(false);
    }
    std::shared_ptr<tesk::velk_sdk::RobotProxy> lastProxy;
    std::shared_ptr<tesk::velk_sdk::RobotProxy> lastRobotProxy;
    {
        std::lock_guard<std::mutex> guard(lock);
        lastProxy = std::move(proxy);
        lastRobotProxy = std::move(robotProxy);
        robot.reset();
    }
    releaseBoth(lastProxy, lastRobotProxy);
}

InstallationControllerConnection::InstallationControllerConnection(std::shared_ptr<ControllerConnectionEnds> ends)
    : m_shared(std::make_shared<Shared>())
    , m_ends(std::move(ends))
    , m_jobs(std::make_unique<ControllerJobs>())
{
    m_pulseTimer.setSingleShot(true);
    QObject::connect(&m_pulseTimer, &QTimer::timeout, &m_pulseTimer, [this] { endPulse(); });
}

InstallationControllerConnection::~InstallationControllerConnection()
{
    m_pulseTimer.stop();
    m_pulsedOutputs.clear();
    // An attempt under way stops after the request in hand; the end comes
    // after it, on the connection's thread.
    m_shared->ending = true;
    const std::shared_ptr<Shared> shared = m_shared;
    m_jobs->post([shared] { shared->end(); });
    if (m_ends) {
        m_ends->adopt(std::move(m_jobs));
    }
    // Else the jobs' end waits for it.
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
    std::lock_guard<std::mutex> attempt(m_shared->connecting);
    return m_shared->connect();
}

void InstallationControllerConnection::connectInBackground()
{
    const std::shared_ptr<Shared> shared = m_shared;
    {
        std::lock_guard<std::mutex> guard(shared->lock);
        ++shared->backgroundAttempts;
    }
    m_jobs->post([shared] {
        {
            std::lock_guard<std::mutex> attempt(shared->connecting);
            shared->connect();
            // As a caller that asks for the proxy would: once more while
            // the controller is not reached.
            std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy;
            {
                std::lock_guard<std::mutex> guard(shared->lock);
                proxy = shared->proxy;
            }
            if (!shared->ending && proxy && !proxy->hasConnected()) {
                shared->connect();
            }
        }
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            --shared->backgroundAttempts;
        }
        shared->backgroundAttemptOver.notify_all();
    });
}

bool InstallationControllerConnection::connecting() const
{
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->backgroundAttempts > 0) {
            return true;
        }
    }
    std::unique_lock<std::mutex> attempt(m_shared->connecting, std::try_to_lock);
    return !attempt.owns_lock();
}

std::shared_ptr<tesk::velk_sdk::RobotProxy> InstallationControllerConnection::proxy()
{
    if (const auto current = currentProxy(); current && current->hasConnected()) {
        return current;
    }
    // A caller that comes while the first connection is being made (a
    // button pressed as the installation comes up) gets what it brings
    // rather than an attempt of its own.
    awaitBackgroundAttempts();
    std::lock_guard<std::mutex> attempt(m_shared->connecting);
    if (const auto current = currentProxy(); current && current->hasConnected()) {
        return current;
    }
    return m_shared->connect() == 0 ? currentProxy() : nullptr;
}

void InstallationControllerConnection::awaitBackgroundAttempts() const
{
    std::unique_lock<std::mutex> guard(m_shared->lock);
    m_shared->backgroundAttemptOver.wait(guard, [this] { return m_shared->backgroundAttempts == 0; });
}

std::shared_ptr<tesk::velk_sdk::RobotProxy> InstallationControllerConnection::currentProxy() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->proxy;
}

std::shared_ptr<tesk::velk_sdk::RobotProxy> InstallationControllerConnection::awaitedProxy() const
{
    awaitBackgroundAttempts();
    return currentProxy();
}

std::shared_ptr<tesk::common_interface::RobotInterface> InstallationControllerConnection::robot() const
{
    awaitBackgroundAttempts();
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->robot;
}

std::vector<double> InstallationControllerConnection::currentPose()
{
    awaitBackgroundAttempts();
    return sixValuesOr(
        currentProxy(), [](tesk::velk_sdk::RobotProxy& proxy) { return proxy.getRealTimeState()->getTcpPose(); });
}

std::vector<double> InstallationControllerConnection::currentJoints()
{
    awaitBackgroundAttempts();
    return sixValuesOr(currentProxy(),
        [](tesk::velk_sdk::RobotProxy& proxy) { return proxy.getRealTimeState()->getJointPositions(); });
}

std::vector<double> InstallationControllerConnection::tcpOffset()
{
    awaitBackgroundAttempts();
    return sixValuesOr(currentProxy(), [](tesk::velk_sdk::RobotProxy& proxy) -> std::vector<double> {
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
    const std::shared_ptr<Shared> shared = m_shared;
    m_jobs->post([shared, index, on] { shared->setOutput(index, on); });
}

void InstallationControllerConnection::setToolVoltageOutput(short index)
{
    const std::shared_ptr<Shared> shared = m_shared;
    m_jobs->post([shared, index] {
        std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy;
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            proxy = shared->proxy;
        }
        if (!proxy) {
            return;
        }
        try {
            proxy->getIoControl()->setToolVoltageOutputDomain(index * 12);
        } catch (const VelkException& error) {
            warn(error);
        }
    });
}

void InstallationControllerConnection::pulseStandardDigitalOutput(int index)
{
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
