#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "arm_kinematics.h"
#include "force_calibration.h"
#include "joint_path.h"

namespace controller_sim {

// One robot arm of the simulated controller: where it is and where it is
// going, its I/O, its tool and sensor configuration and the physical load
// its wrist sensor feels. Thread-safe.
class SimulatedRobot
{
public:
    using Clock = std::chrono::steady_clock;
    using Joints = std::vector<double>;
    using Pose = std::vector<double>;

    static constexpr int kStandardDigital = 16;
    static constexpr int kStandardAnalog = 2;
    static constexpr int kToolDigital = 4;
    static constexpr int kToolAnalog = 2;

    enum class Bank { StandardDigitalInput, StandardDigitalOutput, ToolDigitalInput, ToolDigitalOutput };
    enum class AnalogBank { StandardInput, StandardOutput, ToolInput };

    struct Payload
    {
        double mass = 0.0;
        std::vector<double> cog{0, 0, 0};
        std::vector<double> aom{0, 0, 0};
        std::vector<double> inertia{0, 0, 0, 0, 0, 0};
    };

    explicit SimulatedRobot(std::string name);

    const std::string& name() const { return name_; }

    // Motion. A move runs at `speed` rad/s on the joint that travels
    // furthest; the others arrive at the same moment.
    Joints joints() const;
    bool isSteady() const;
    Pose tcpPose() const;
    bool moveJoints(const Joints& target, double speed, std::string& why);
    // The TCP to `pose` at `speed` m/s (a joint move to the inverse
    // kinematics' solution nearest to where the robot is).
    bool moveToPose(const Pose& pose, double speed, std::string& why);
    // Along `path` from `share` (0 to 1) of it at `begins` to its end at
    // `ends`: a script's move, which carries the tool along a line or an
    // arc. The times are those of the run's clock, so that the arm arrives
    // when the run's clock says the move has ended, however long the move
    // took to set up; a move that began some time ago is that far along.
    bool followPath(
        const JointPath& path, double share, Clock::time_point begins, Clock::time_point ends, std::string& why);
    bool setJoints(const Joints& joints, std::string& why); // at once, ends a move
    void stop();

    // I/O; an index out of range answers nothing (or false).
    std::optional<bool> digital(Bank bank, int index) const;
    bool setDigital(Bank bank, int index, bool value);
    std::optional<double> analog(AnalogBank bank, int index) const;
    bool setAnalog(AnalogBank bank, int index, double value);
    int toolVoltage() const;
    bool setToolVoltage(int volts);

    // Configuration.
    Pose tcpOffset() const;
    bool setTcpOffset(const Pose& offset);
    Payload payload() const;
    bool setPayload(const Payload& payload);
    std::string forceSensor() const;
    bool selectForceSensor(const std::string& name);
    Pose forceSensorPose() const;
    bool setForceSensorPose(const Pose& pose);
    std::vector<double> forceOffset() const;
    bool setForceOffset(const std::vector<double>& offset);
    bool freedrive() const;
    void setFreedrive(bool on);

    // The load and bias the wrist sensor really feels, and its reading now.
    ForceCalibration::Load toolLoad() const;
    void setToolLoad(const ForceCalibration::Load& load);
    std::vector<double> sensorBias() const;
    bool setSensorBias(const std::vector<double>& bias);
    std::vector<double> forceReading() const;

    const ArmKinematics& kinematics() const { return kinematics_; }

private:
    Joints jointsLocked(Clock::time_point now) const;
    bool startMoveLocked(JointPath path, double share, double seconds, std::string& why);
    void setMoveLocked(JointPath path, double share, Clock::time_point begins, Clock::duration time);

    const std::string name_;
    ArmKinematics kinematics_;
    mutable std::mutex mutex_;

    // The move in progress: from `pathShare_` of `path_` to its end.
    JointPath path_;
    double pathShare_ = 0.0;
    Clock::time_point moveStart_;
    Clock::duration moveDuration_{};

    std::array<bool, kStandardDigital> standardIn_{};
    std::array<bool, kStandardDigital> standardOut_{};
    std::array<bool, kToolDigital> toolIn_{};
    std::array<bool, kToolDigital> toolOut_{};
    std::array<double, kStandardAnalog> analogIn_{};
    std::array<double, kStandardAnalog> analogOut_{};
    std::array<double, kToolAnalog> toolAnalogIn_{};
    int toolVoltage_ = 0;

    Pose tcpOffset_{0, 0, 0, 0, 0, 0};
    Payload payload_;
    std::string forceSensor_ = "embedded";
    Pose forceSensorPose_{0, 0, 0, 0, 0, 0};
    std::vector<double> forceOffset_{0, 0, 0, 0, 0, 0};
    bool freedrive_ = false;

    ForceCalibration::Load toolLoad_;
    std::vector<double> sensorBias_;
};

} // namespace controller_sim
