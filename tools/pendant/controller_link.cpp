#include "controller_link.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <velk_sdk/io_control.h>
#include <velk_sdk/math.h>
#include <velk_sdk/motion_control.h>
#include <velk_sdk/robot_proxy.h>
#include <velk_sdk/rpc_client.h>
#include <velk_sdk/velk_exception.h>

namespace {

const char* const kCancelled = "the move was stopped: the pendant is closing";
const char* const kStopped = "the move was stopped";
// How long the end of a session waits for a login whose answer has not come
// yet (its caller gave up on it): the session that answer brings is the one
// to end. The SDK's own request time, so that a controller slower than that
// by as much again still has its login ended.
constexpr int kLateLoginWaitMs = 5000;

std::string environment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::string describe(int code)
{
    using namespace tesk::common_interface;
    switch (code) {
    case ConnectionDenied:
        return "the controller cannot be reached";
    case VersionMismatch:
        return "the controller speaks another version";
    case LoginFailed:
        return "the controller refused the login";
    case UnknownName:
        return "the controller has no robot";
    case NotConnected:
        return "not connected to the controller";
    case RequestTimeout:
        return "the controller did not answer in time";
    case InvalidParameter:
        return "the controller refused the target";
    default:
        return "controller error " + std::to_string(code);
    }
}

} // namespace

ControllerLink::Settings ControllerLink::Settings::fromEnvironment()
{
    Settings settings;
    settings.user = environment("WELD_CONTROLLER_USER", settings.user);
    settings.password = environment("WELD_CONTROLLER_PASSWORD", settings.password);
    return settings;
}

ControllerLink::ControllerLink(Settings settings)
    : m_settings(std::move(settings))
{ }

ControllerLink::~ControllerLink()
{
    endSession();
}

void ControllerLink::endSession()
{
    if (!m_proxy)
        return;
    // Handed over: the logout goes out at once, behind a request the
    // controller has not answered yet (one it was too slow for, which is
    // often why the session is given up), and the controller carries it
    // out when it gets to it, also after the pendant has gone. Waiting for
    // its answer instead, the logout would be given up unsent behind such a
    // request and the session would stay on the controller for good.
    // Nothing is sent when no login came or the connection is lost.
    const auto client = m_proxy->getRpcClient();
    client->setRequestTimeout(kLateLoginWaitMs);
    client->handOver(true);
    client->logout();
    client->handOver(false);
    m_proxy.reset();
}

std::string ControllerLink::ensureSession()
{
    try {
        if (m_proxy && m_proxy->hasConnected() && m_proxy->hasLogined())
            return std::string();
    } catch (const std::exception&) {
        // Treated as a lost session below.
    }
    endSession();
    if (m_cancelled)
        return kCancelled;
    m_proxy = std::make_unique<tesk::velk_sdk::RobotProxy>();
    int code = m_proxy->connect(m_settings.host, m_settings.port);
    // Each step of the login is a request of its own: a cancel that comes
    // meanwhile sends no more of them.
    if (code == 0 && !m_cancelled)
        code = m_proxy->login(m_settings.user, m_settings.password);
    if (code == 0 && !m_cancelled)
        code = m_proxy->selectRobot(0);
    if (code != 0 || m_cancelled) {
        // A login that came before a refused robot selection, or before the
        // cancel, is logged out.
        endSession();
        return code != 0 ? describe(code) : kCancelled;
    }
    return std::string();
}

RobotSnapshot ControllerLink::readSnapshot()
{
    RobotSnapshot snapshot;
    const std::string problem = ensureSession();
    if (!problem.empty()) {
        snapshot.error = QString::fromStdString(problem);
        return snapshot;
    }
    try {
        auto state = m_proxy->getRobotState();
        snapshot.pose = state->getTcpPose();
        snapshot.jointPositions = state->getJointPositions();
        snapshot.tcpOffset = m_proxy->getRobotConfig()->getTcpOffset();
    } catch (const tesk::common_interface::VelkException& error) {
        snapshot = RobotSnapshot();
        snapshot.error = QString::fromStdString(describe(error.code()));
        endSession();
    }
    if (snapshot.error.isEmpty() && !snapshot.isValid())
        snapshot.error = QStringLiteral("the controller sent an incomplete position");
    return snapshot;
}

std::optional<ControllerLink::DigitalIo> ControllerLink::readDigitalIo(const DigitalIo& counts)
{
    if (!ensureSession().empty())
        return std::nullopt;
    try {
        const auto io = m_proxy->getIoControl();
        // One request a port: beside a controller that answers in seconds a
        // reading takes minutes, so a cancel ends it after the port in hand.
        const auto read = [&](std::size_t count, bool (tesk::common_interface::IoControl::*get)(int)) {
            std::vector<bool> values(count);
            for (std::size_t port = 0; port < count && !m_cancelled; ++port)
                values[port] = ((*io).*get)(int(port));
            return values;
        };
        DigitalIo now;
        now.standardInputs
            = read(counts.standardInputs.size(), &tesk::common_interface::IoControl::getStandardDigitalInput);
        now.standardOutputs
            = read(counts.standardOutputs.size(), &tesk::common_interface::IoControl::getStandardDigitalOutput);
        now.toolInputs = read(counts.toolInputs.size(), &tesk::common_interface::IoControl::getToolDigitalInput);
        now.toolOutputs = read(counts.toolOutputs.size(), &tesk::common_interface::IoControl::getToolDigitalOutput);
        if (m_cancelled)
            return std::nullopt;
        return now;
    } catch (const tesk::common_interface::VelkException&) {
        endSession();
        return std::nullopt;
    }
}

void ControllerLink::cancel()
{
    m_cancelled = true;
}

const char* ControllerLink::stopReason(MotionTicket ticket) const
{
    if (m_cancelled)
        return kCancelled;
    if (m_stops != ticket)
        return kStopped;
    return nullptr;
}

ControllerLink::MoveResult ControllerLink::waitUntilSteady(MotionTicket ticket)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(m_settings.moveTimeoutMs);
    try {
        auto state = m_proxy->getRobotState();
        while (!state->isSteady()) {
            if (const char* reason = stopReason(ticket)) {
                m_proxy->getMotionControl()->stopMove();
                return {false, tesk::common_interface::NotConnected, reason, reason == kStopped};
            }
            if (clock::now() > deadline)
                return {false, tesk::common_interface::RequestTimeout, "the robot did not come to rest in time"};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } catch (const tesk::common_interface::VelkException& error) {
        endSession();
        return {false, error.code(), describe(error.code())};
    }
    return {true, 0, std::string()};
}

ControllerLink::MoveResult ControllerLink::moveJoint(const std::vector<double>& jointPositions, MotionTicket ticket)
{
    return runMove(
        [&](tesk::common_interface::MotionControl& motion) {
            return motion.moveJoint(jointPositions, m_settings.jointSpeed, m_settings.jointAcceleration);
        },
        ticket);
}

ControllerLink::MoveResult ControllerLink::moveLine(const std::vector<double>& pose, MotionTicket ticket)
{
    return runMove(
        [&](tesk::common_interface::MotionControl& motion) {
            return motion.moveLine(pose, m_settings.lineSpeed, m_settings.lineAcceleration);
        },
        ticket);
}

ControllerLink::MoveResult ControllerLink::jogBase(int axis, double step, MotionTicket ticket)
{
    if (axis < 0 || axis > 5)
        return {false, tesk::common_interface::InvalidParameter, "no such axis"};
    const RobotSnapshot now = readSnapshot();
    if (!now.isValid())
        return {false, tesk::common_interface::NotConnected, now.error.toStdString()};
    std::vector<double> target = now.pose;
    if (axis < 3) {
        target[size_t(axis)] += step;
    } else {
        // Turn the orientation about the base axis; the tool stays where it is.
        std::vector<double> turn(6, 0.0);
        turn[size_t(axis)] = step;
        std::vector<double> orientation{0.0, 0.0, 0.0, now.pose[3], now.pose[4], now.pose[5]};
        try {
            const auto turned = m_proxy->getRpcClient()->getMath()->poseTrans(turn, orientation);
            std::copy(turned.begin() + 3, turned.end(), target.begin() + 3);
        } catch (const tesk::common_interface::VelkException& error) {
            return {false, error.code(), describe(error.code())};
        }
    }
    return moveLine(target, ticket);
}

ControllerLink::MoveResult ControllerLink::jogJoint(int joint, double step, MotionTicket ticket)
{
    const RobotSnapshot now = readSnapshot();
    if (!now.isValid())
        return {false, tesk::common_interface::NotConnected, now.error.toStdString()};
    if (joint < 0 || size_t(joint) >= now.jointPositions.size())
        return {false, tesk::common_interface::InvalidParameter, "no such joint"};
    std::vector<double> target = now.jointPositions;
    target[size_t(joint)] += step;
    return moveJoint(target, ticket);
}

ControllerLink::MoveResult ControllerLink::runMove(
    const std::function<int(tesk::common_interface::MotionControl&)>& command, MotionTicket ticket)
{
    if (const char* reason = stopReason(ticket))
        return {false, tesk::common_interface::NotConnected, reason, reason == kStopped};
    const std::string problem = ensureSession();
    if (!problem.empty())
        return {false, tesk::common_interface::NotConnected, problem};
    int code = 0;
    try {
        code = command(*m_proxy->getMotionControl());
    } catch (const tesk::common_interface::VelkException& error) {
        endSession();
        return {false, error.code(), describe(error.code())};
    }
    if (code != 0)
        return {false, code, describe(code)};
    return waitUntilSteady(ticket);
}
