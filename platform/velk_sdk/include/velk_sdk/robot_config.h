#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tesk {
namespace common_interface {

class RpcChannel;

// Tool and sensor configuration of one robot. Setters answer 0 or a
// negative ErrorCode (also for a failed request); getters throw
// VelkException.
class RobotConfig
{
public:
    RobotConfig(std::shared_ptr<RpcChannel> channel, std::string robot);

    std::vector<double> getTcpOffset();
    int setTcpOffset(const std::vector<double>& offset);

    // Payload mass (kg), centre of gravity (m, flange frame), the rotation
    // of its inertia frame and its inertia (kg m^2).
    int setPayload(double mass, const std::vector<double>& cog, const std::vector<double>& aom,
        const std::vector<double>& inertia);

    // Chooses the force sensor that the TCP readings come from;
    // "embedded" is the arm's built-in sensor.
    int selectTcpForceSensor(const std::string& name);
    std::vector<double> getTcpForceSensorPose();
    int setTcpForceSensorPose(const std::vector<double>& pose);
    std::vector<double> getTcpForceOffset();
    int setTcpForceOffset(const std::vector<double>& offset);

private:
    std::shared_ptr<RpcChannel> channel_;
    std::string robot_;
};

using RobotConfigPtr = std::shared_ptr<RobotConfig>;

} // namespace common_interface
} // namespace tesk
