#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tesk {
namespace common_interface {

class RpcChannel;

// A computed vector and its status code (0 success, otherwise negative).
using ResultWithErrno = std::pair<std::vector<double>, int>;

// Outcome of a force-sensor calibration from three postures.
struct ForceSensorCalibResultWithError
{
    double mass = 0.0; // payload mass, kg
    std::vector<double> com; // centre of gravity, m (x, y, z)
    std::vector<double> tcp_force_offset; // sensor bias (Fx, Fy, Fz, Mx, My, Mz)
    std::vector<double> gravity_direction; // gravity in the base frame, unit vector
    double error = 0.0; // residual force of the fit, N
};

// Kinematics and calibration computed by the controller for one robot. A
// failed request throws VelkException; a calibration whose readings cannot
// be solved (fewer than three postures, a posture without values, postures
// that do not differ enough) throws it with InvalidParameter.
class RobotAlgorithm
{
public:
    RobotAlgorithm(std::shared_ptr<RpcChannel> channel, std::string robot);

    // TCP pose of six joint angles (the current TCP offset applied).
    ResultWithErrno forwardKinematics(const std::vector<double>& joints);

    // Joint angles that reach `pose`, the solution closest to `reference`.
    // Status -2 (InvalidParameter) when the pose is out of reach; the joints
    // are then empty.
    ResultWithErrno inverseKinematics(const std::vector<double>& reference, const std::vector<double>& pose);

    // Payload and sensor bias from the readings (six values each) taken in
    // three postures and those postures' TCP poses, in the same order.
    ForceSensorCalibResultWithError calibrateTcpForceSensor2(
        const std::vector<std::vector<double>>& forces, const std::vector<std::vector<double>>& poses);

private:
    std::shared_ptr<RpcChannel> channel_;
    std::string robot_;
};

using RobotAlgorithmPtr = std::shared_ptr<RobotAlgorithm>;

} // namespace common_interface
} // namespace tesk
