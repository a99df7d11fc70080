/*
 * Reads and sets the robot's force sensor, payload and freedrive through the controller
 * connection, and keeps payload entries through the installation API. A calibration runs
 * prepareCalibration, then readPoint at each posture, then calibrate on the collected lists, and
 * last applyResult, which sends what calibrate left in m_result. A VelkException thrown by a robot
 * call is logged here and turned into false, -1 or no effect, so callers judge by the return value
 * where there is one.
 */
#include "installation/force_sensor_payload.h"

#include <QDebug>

#include <velk_sdk/robot_proxy.h>
#include <velk_sdk/velk_exception.h>

#include "foundation/name_increase.h"

using tesk::common_interface::VelkException;

namespace {

std::shared_ptr<tesk::velk_scope::InstallationApi> installationApi(
    const std::shared_ptr<tesk::velk_scope::InstallationApiProvider>& provider)
{
    return provider ? provider->getInstallationApi() : nullptr;
}

// The first name in the proxy's list decides the robot. The empty check comes first because
// front() on an empty vector is undefined.
std::shared_ptr<tesk::common_interface::RobotInterface> firstRobotOf(
    const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy)
{
    if (!proxy) {
        return nullptr;
    }
    const std::vector<std::string> names = proxy->getRobotNames();
    return names.empty() ? nullptr : proxy->getRobotInterface(names.front());
}

// Calibration talks to the proxy's first robot; without one, or when the
// controller refuses a step, the caller gets fallback and the reason is logged.
template <typename Result, typename Work>
Result onFirstRobot(const std::shared_ptr<tesk::velk_sdk::RobotProxy>& proxy, Result fallback, Work work)
{
    try {
        // The lookup sits inside the try as well, since asking the proxy for its robots can throw
        // just as the work can. A missing robot gives fallback without a log line; exceptions of
        // other types pass through to the caller.
        const auto robot = firstRobotOf(proxy);
        return robot ? work(*robot) : fallback;
    } catch (const VelkException& error) {
        qWarning() << error.what();
        return fallback;
    }
}

} // namespace

ForceSensorPayload::ForceSensorPayload(
    InstallationControllerConnection& controller, std::shared_ptr<tesk::velk_scope::InstallationApiProvider> api)
    : m_controller(controller)
    , m_api(std::move(api))
    , m_postures(defaultCalibrationPostures())
{
    // The model is fetched once, here. If there is no installation API at this moment it stays
    // null for the object's life: payloadNames() is then empty and makeActive() does nothing.
    if (const auto installation = installationApi(m_api)) {
        m_payloadModel = installation->getPayloadModel();
    }
}

ForceSensorPayload::JointSets ForceSensorPayload::defaultCalibrationPostures()
{
    // Six joint angles per posture, in radians: 1.309 is 75 degrees and 1.5708 is 90.
    return {
        {"force_joint1", {-0.261799, 0.261799, 1.309, 1.0472, 1.39626, 0}},
        {"force_joint2", {-0.628319, 0.471239, 1.65806, -0.471239, 0, 0}},
        {"force_joint3", {-0.628319, 0.366519, 1.74533, -0.10472, 1.5708, 0}},
    };
}

std::shared_ptr<tesk::velk_scope::PayloadModel> ForceSensorPayload::payloadModel() const
{
    return m_payloadModel;
}

QStringList ForceSensorPayload::payloadNames() const
{
    QStringList names;
    if (!m_payloadModel) {
        return names;
    }
    for (const auto& payload : m_payloadModel->getPayloads()) {
        // Null entries are skipped, so a position in this list need not match the position in
        // getPayloads().
        if (payload) {
            names << QString::fromStdString(payload->getDisplayName());
        }
    }
    return names;
}

// Returns null when the installation offers no contribution model, so the result needs a check
// before use.
std::shared_ptr<tesk::velk_scope::Payload> ForceSensorPayload::addPayload(
    double mass, const std::vector<double>& centreOfGravity)
{
    const auto installation = installationApi(m_api);
    const auto payloads = installation ? installation->getPayloadContributionModel() : nullptr;
    if (!payloads) {
        return nullptr;
    }
    // The names in use go in with the prefix, so that the new name is chosen against them.
    const QString name = tesk::velk_scope::NameIncrease::createName(payloadNames(), QStringLiteral("Payload_"));
    return payloads->addPayload("payload_name", name.toStdString(), mass, centreOfGravity);
}

void ForceSensorPayload::removePayload(const std::string& name)
{
    const auto installation = installationApi(m_api);
    if (const auto payloads = installation ? installation->getPayloadContributionModel() : nullptr) {
        payloads->removePayload(name);
    }
}

// Looks the entry up by name and sends its mass, centre of gravity and inertia to the robot. An
// unknown name or a missing robot ends it silently, and a refusal shows only in the log.
void ForceSensorPayload::makeActive(const QString& name)
{
    const auto payload = m_payloadModel ? m_payloadModel->getPayload(name.toStdString()) : nullptr;
    const auto robot = m_controller.robot();
    if (!payload || !robot) {
        return;
    }
    try {
        robot->getRobotConfig()->setPayload(
            payload->getMass(), payload->getCenterOfGravity(), {0.0}, payload->getInertiaMatrix());
    } catch (const VelkException& error) {
        qWarning() << error.what();
    }
}

bool ForceSensorPayload::prepareCalibration()
{
    // The steps are not undone: when the controller refuses the second one, the sensor selection
    // has already been sent and the caller gets false.
    return onFirstRobot(m_controller.awaitedProxy(), false, [](tesk::common_interface::RobotInterface& robot) {
        // The postures are taught with the bare sensor frame and flange.
        const std::vector<double> zeros(6, 0.0);
        const auto config = robot.getRobotConfig();
        config->selectTcpForceSensor("embedded");
        config->setTcpForceSensorPose(zeros);
        config->setTcpOffset(zeros);
        return true;
    });
}

bool ForceSensorPayload::readPoint(std::vector<double>& jointPositions, std::vector<double>& forceReading)
{
    return onFirstRobot(m_controller.awaitedProxy(), false, [&](tesk::common_interface::RobotInterface& robot) {
        // Joints and force come from the same state object and belong together as one point. On
        // false neither output may be used, because jointPositions can already be overwritten when
        // the force read throws.
        const auto state = robot.getRobotState();
        jointPositions = state->getJointPositions();
        forceReading = state->getTcpForceSensors();
        return true;
    });
}

// Entry i of both lists must come from the same readPoint call, since the poses are built in the
// order of jointPositions and matched with the readings by index.
bool ForceSensorPayload::calibrate(
    const std::vector<std::vector<double>>& jointPositions, const std::vector<std::vector<double>>& forceReadings)
{
    return onFirstRobot(m_controller.proxy(), false, [&](tesk::common_interface::RobotInterface& robot) {
        const auto algorithm = robot.getRobotAlgorithm();
        std::vector<std::vector<double>> poses;
        for (const auto& joints : jointPositions) {
            poses.push_back(algorithm->forwardKinematics(joints).first);
        }
        // The assignment happens only after the algorithm has returned, so a call that throws
        // leaves the previous result in place.
        m_result = algorithm->calibrateTcpForceSensor2(forceReadings, poses);
        return true;
    });
}

const ForceSensorPayload::CalibrationResult& ForceSensorPayload::result() const
{
    return m_result;
}

// Needs a calibrate() that returned true before it. The outcome of onFirstRobot is dropped, so a
// refusal can be seen only in the log.
void ForceSensorPayload::applyResult(std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy)
{
    onFirstRobot(proxy, false, [this](tesk::common_interface::RobotInterface& robot) {
        const auto config = robot.getRobotConfig();
        config->setTcpForceOffset(m_result.tcp_force_offset);
        config->setPayload(m_result.mass, m_result.com, {0.0}, {0.0});
        return true;
    });
}

const ForceSensorPayload::JointSets& ForceSensorPayload::calibrationPostures() const
{
    return m_postures;
}

void ForceSensorPayload::setCalibrationPostures(JointSets postures)
{
    m_postures = std::move(postures);
}

// False also stands for no robot and for a failed query, so it does not prove that freedrive is
// off.
bool ForceSensorPayload::isFreedriveEnabled()
{
    const auto robot = m_controller.robot();
    if (!robot) {
        return false;
    }
    try {
        return robot->getRobotManage()->isFreedriveEnabled();
    } catch (const VelkException& error) {
        qWarning() << error.what();
        return false;
    }
}

// Gives back the robot's own return code; -1 is also used here for no robot and for a refused
// call.
int ForceSensorPayload::setFreedrive(bool on)
{
    const auto robot = m_controller.robot();
    if (!robot) {
        return -1;
    }
    try {
        return robot->getRobotManage()->freedrive(on);
    } catch (const VelkException& error) {
        qWarning() << error.what();
        return -1;
    }
}
