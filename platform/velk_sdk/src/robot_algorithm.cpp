/*
 * Asks the controller for kinematics and force sensor calibration and unpacks the JSON objects it
 * answers; nothing is calculated on this side. An answer lacking a field, or holding one of the
 * wrong type, becomes a ProtocolError.
 */
#include "velk_sdk/robot_algorithm.h"

#include "rpc_channel.h"
#include "velk_sdk/velk_exception.h"

namespace tesk {
namespace common_interface {

using nlohmann::json;

namespace {

// The answer's status is returned beside the values and not examined, so callers must look at it
// before they use the values.
ResultWithErrno resultOf(const char* method, const json& answer)
{
    try {
        // at() throws on a missing key and get() on a wrong type; both exceptions derive from
        // json::exception.
        return {answer.at("values").get<std::vector<double>>(), answer.at("status").get<int>()};
    } catch (const json::exception&) {
        throw VelkException(ProtocolError, std::string(method) + ": incomplete answer");
    }
}

} // namespace

RobotAlgorithm::RobotAlgorithm(std::shared_ptr<RpcChannel> channel, std::string robot)
    : channel_(std::move(channel))
    , robot_(std::move(robot))
{ }

ResultWithErrno RobotAlgorithm::forwardKinematics(const std::vector<double>& joints)
{
    return resultOf("forwardKinematics", channel_->call("forwardKinematics", json::array({robot_, joints})));
}

ResultWithErrno RobotAlgorithm::inverseKinematics(const std::vector<double>& reference, const std::vector<double>& pose)
{
    return resultOf("inverseKinematics", channel_->call("inverseKinematics", json::array({robot_, reference, pose})));
}

ForceSensorCalibResultWithError RobotAlgorithm::calibrateTcpForceSensor2(
    const std::vector<std::vector<double>>& forces, const std::vector<std::vector<double>>& poses)
{
    // Kept outside the try block, so that an exception from the call itself is not reported as an
    // incomplete answer.
    const json answer = channel_->call("calibrateTcpForceSensor2", json::array({robot_, forces, poses}));
    try {
        ForceSensorCalibResultWithError result;
        result.mass = answer.at("mass").get<double>();
        result.com = answer.at("com").get<std::vector<double>>();
        result.tcp_force_offset = answer.at("tcp_force_offset").get<std::vector<double>>();
        result.gravity_direction = answer.at("gravity_direction").get<std::vector<double>>();
        result.error = answer.at("error").get<double>();
        return result;
    } catch (const json::exception&) {
        throw VelkException(ProtocolError, "calibrateTcpForceSensor2: incomplete answer");
    }
}

} // namespace common_interface
} // namespace tesk
