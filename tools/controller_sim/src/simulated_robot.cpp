/*
 * Simulates the arm without a thread of its own: a move is stored as a path, a starting share of
 * it, a start time and a duration, and the joints are worked out from the clock whenever someone
 * asks. Pose, steadiness and force reading follow from the same data. Inputs are checked before
 * anything is stored, so a refused call leaves the old state. One mutex guards the state; methods
 * ending in Locked expect the caller to hold it, and must not call the public ones, which would
 * lock it again.
 */
#include "simulated_robot.h"

#include <algorithm>
#include <cmath>

namespace controller_sim {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLongestMoveSeconds = 24 * 3600.0;

// Beyond a day a move's time no longer fits the clock's range.
bool fitsTheClock(double seconds, std::string& why)
{
    // A duration of NaN fails this comparison too and is refused.
    if (seconds <= kLongestMoveSeconds)
        return true;
    why = "the move would take more than a day: the speed is too low";
    return false;
}

bool finiteValues(const std::vector<double>& values, size_t count)
{
    return values.size() == count
        && std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

// Starts on a path of a single point, so the arm stands still until the first move.
SimulatedRobot::SimulatedRobot(std::string name)
    : name_(std::move(name))
    ,
    // Upright with the tool pointing down, in front of the base.
    path_({{0.0, -kPi / 2, kPi / 2, -kPi / 2, -kPi / 2, 0.0}})
    , moveStart_(Clock::now())
{
    // A welding torch of 1.2 kg hanging 6 cm below the flange, and a sensor
    // with a small bias of its own.
    toolLoad_.mass = 1.2;
    toolLoad_.com = {0.0, 0.0, 0.06};
    sensorBias_ = {0.8, -0.5, 1.5, 0.02, -0.01, 0.005};
}

// Maps elapsed time to a place on the path, from pathShare_ at the start to 1 at the end. With a
// share of 0.25 and half the time gone, that is 0.25 + 0.75 * 0.5 = 0.625. Before the start time
// the fraction would be negative, so it is held at 0 and the arm waits at its starting share. A
// finished move returns the end point itself, free of rounding.
SimulatedRobot::Joints SimulatedRobot::jointsLocked(Clock::time_point now) const
{
    const auto elapsed = now - moveStart_;
    if (elapsed >= moveDuration_)
        return path_.end();
    const double f = std::max(
        0.0, std::chrono::duration<double>(elapsed).count() / std::chrono::duration<double>(moveDuration_).count());
    return path_.at(pathShare_ + (1.0 - pathShare_) * f);
}

SimulatedRobot::Joints SimulatedRobot::joints() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return jointsLocked(Clock::now());
}

bool SimulatedRobot::isSteady() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The same comparison as in jointsLocked, so steady means the path's end is reached. A move
    // that has yet to begin counts as not steady.
    return Clock::now() - moveStart_ >= moveDuration_;
}

SimulatedRobot::Pose SimulatedRobot::tcpPose() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return kinematics_.forward(jointsLocked(Clock::now()), tcpOffset_);
}

// Replaces a running move, starting from where the arm is now, so the joints do not jump.
bool SimulatedRobot::moveJoints(const Joints& target, double speed, std::string& why)
{
    if (!finiteValues(target, 6)) {
        why = "a move needs six finite joint angles";
        return false;
    }
    // Written as a negation so that NaN, for which every comparison is false, is refused as well.
    if (!(speed > 0.0) || !std::isfinite(speed)) {
        why = "the joint speed must be above 0";
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const Joints now = jointsLocked(Clock::now());
    double longest = 0.0;
    for (size_t i = 0; i < 6; ++i)
        longest = std::max(longest, std::abs(target[i] - now[i]));
    // The joint that turns furthest sets the time for all six: 1.5 rad at 0.5 rad/s takes 3 s. At
    // the target already, the time is 0 and the move is over at once.
    return startMoveLocked(JointPath::straight(now, target), 0.0, longest / speed, why);
}

bool SimulatedRobot::moveToPose(const Pose& pose, double speed, std::string& why)
{
    if (!finiteValues(pose, 6)) {
        why = "a move needs a pose of six finite values";
        return false;
    }
    if (!(speed > 0.0) || !std::isfinite(speed)) {
        why = "the speed must be above 0";
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const Joints now = jointsLocked(Clock::now());
    // The present joints serve as the reference for the solution, and the pose is that of the tool
    // tip, hence the TCP offset.
    const auto target = kinematics_.inverse(now, pose, tcpOffset_);
    if (!target) {
        why = "the pose is out of reach";
        return false;
    }
    const Pose from = kinematics_.forward(now, tcpOffset_);
    const double distance = std::sqrt((pose[0] - from[0]) * (pose[0] - from[0])
        + (pose[1] - from[1]) * (pose[1] - from[1]) + (pose[2] - from[2]) * (pose[2] - from[2]));
    // A turn on the spot still takes time: at most one radian a second on
    // the joint that turns furthest.
    double longest = 0.0;
    for (size_t i = 0; i < 6; ++i)
        longest = std::max(longest, std::abs((*target)[i] - now[i]));
    // The slower of the two demands wins. A distance of 0.3 at speed 0.1 takes 3 s, even if the
    // largest turn is 1.2 rad; with no distance, the turn alone makes it 1.2 s.
    return startMoveLocked(JointPath::straight(now, *target), 0.0, std::max(distance / speed, longest), why);
}

// Lets the caller set the times, which may lie in the past or the future. If begins was 1 s ago
// and ends is 3 s ahead, the arm is at once a quarter of the way from share to the path's end.
bool SimulatedRobot::followPath(
    const JointPath& path, double share, Clock::time_point begins, Clock::time_point ends, std::string& why)
{
    if (!finiteValues(path.end(), 6)) {
        why = "a move needs six finite joint angles";
        return false;
    }
    // An end before the beginning becomes a duration of zero, not a negative one.
    const Clock::duration time = std::max(Clock::duration::zero(), ends - begins);
    if (!fitsTheClock(std::chrono::duration<double>(time).count(), why))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    setMoveLocked(path, std::clamp(share, 0.0, 1.0), begins, time);
    return true;
}

bool SimulatedRobot::startMoveLocked(JointPath path, double share, double seconds, std::string& why)
{
    // Must come before the cast below, which would overflow for a very long time, and before
    // setMoveLocked, so that a refused move leaves the current one running.
    if (!fitsTheClock(seconds, why))
        return false;
    setMoveLocked(std::move(path), share, Clock::now(),
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
    return true;
}

void SimulatedRobot::setMoveLocked(JointPath path, double share, Clock::time_point begins, Clock::duration time)
{
    path_ = std::move(path);
    pathShare_ = share;
    moveStart_ = begins;
    moveDuration_ = time;
}

// Puts the arm there at once, ending any move: a path of one point with no duration has nothing
// left to travel.
bool SimulatedRobot::setJoints(const Joints& joints, std::string& why)
{
    if (!finiteValues(joints, 6)) {
        why = "six finite joint angles are needed";
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = JointPath({joints});
    moveDuration_ = Clock::duration::zero();
    return true;
}

void SimulatedRobot::stop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The position has to be taken while the old path and duration are still in place. With the
    // duration cleared first, jointsLocked would return the end of the path and the arm would leap
    // to its target.
    path_ = JointPath({jointsLocked(Clock::now())});
    moveDuration_ = Clock::duration::zero();
}

std::optional<bool> SimulatedRobot::digital(Bank bank, int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool standard = bank == Bank::StandardDigitalInput || bank == Bank::StandardDigitalOutput;
    // Checked before the cast to size_t, which would turn -1 into a huge index. The limit depends
    // on the bank, as standard and tool banks have their own sizes.
    if (index < 0 || index >= (standard ? kStandardDigital : kToolDigital))
        return std::nullopt;
    switch (bank) {
    case Bank::StandardDigitalInput:
        return standardIn_[static_cast<size_t>(index)];
    case Bank::StandardDigitalOutput:
        return standardOut_[static_cast<size_t>(index)];
    case Bank::ToolDigitalInput:
        return toolIn_[static_cast<size_t>(index)];
    case Bank::ToolDigitalOutput:
        return toolOut_[static_cast<size_t>(index)];
    }
    return std::nullopt;
}

// Sets inputs as well as outputs; the SDK's method table offers clients the outputs only.
bool SimulatedRobot::setDigital(Bank bank, int index, bool value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const bool standard = bank == Bank::StandardDigitalInput || bank == Bank::StandardDigitalOutput;
    if (index < 0 || index >= (standard ? kStandardDigital : kToolDigital))
        return false;
    const size_t i = static_cast<size_t>(index);
    switch (bank) {
    case Bank::StandardDigitalInput:
        standardIn_[i] = value;
        break;
    case Bank::StandardDigitalOutput:
        standardOut_[i] = value;
        break;
    case Bank::ToolDigitalInput:
        toolIn_[i] = value;
        break;
    case Bank::ToolDigitalOutput:
        toolOut_[i] = value;
        break;
    }
    return true;
}

std::optional<double> SimulatedRobot::analog(AnalogBank bank, int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int count = bank == AnalogBank::ToolInput ? kToolAnalog : kStandardAnalog;
    if (index < 0 || index >= count)
        return std::nullopt;
    const size_t i = static_cast<size_t>(index);
    switch (bank) {
    case AnalogBank::StandardInput:
        return analogIn_[i];
    case AnalogBank::StandardOutput:
        return analogOut_[i];
    case AnalogBank::ToolInput:
        return toolAnalogIn_[i];
    }
    return std::nullopt;
}

bool SimulatedRobot::setAnalog(AnalogBank bank, int index, double value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int count = bank == AnalogBank::ToolInput ? kToolAnalog : kStandardAnalog;
    // Infinite and NaN values are refused like a bad index; there is no other limit on the value.
    if (index < 0 || index >= count || !std::isfinite(value))
        return false;
    const size_t i = static_cast<size_t>(index);
    switch (bank) {
    case AnalogBank::StandardInput:
        analogIn_[i] = value;
        break;
    case AnalogBank::StandardOutput:
        analogOut_[i] = value;
        break;
    case AnalogBank::ToolInput:
        toolAnalogIn_[i] = value;
        break;
    }
    return true;
}

int SimulatedRobot::toolVoltage() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return toolVoltage_;
}

bool SimulatedRobot::setToolVoltage(int volts)
{
    if (volts != 0 && volts != 12 && volts != 24)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    toolVoltage_ = volts;
    return true;
}

SimulatedRobot::Pose SimulatedRobot::tcpOffset() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return tcpOffset_;
}

// Takes effect at once on the reported pose, while the joints and a running move stay as they are,
// since the path is held in joint angles.
bool SimulatedRobot::setTcpOffset(const Pose& offset)
{
    if (!finiteValues(offset, 6))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    tcpOffset_ = offset;
    return true;
}

SimulatedRobot::Payload SimulatedRobot::payload() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return payload_;
}

bool SimulatedRobot::setPayload(const Payload& payload)
{
    // A mass of zero is allowed, for an arm without a load.
    if (!std::isfinite(payload.mass) || payload.mass < 0.0 || !finiteValues(payload.cog, 3))
        return false;
    // These two lists may have any length, even none; only their values are checked.
    for (const auto* list : {&payload.aom, &payload.inertia}) {
        if (!std::all_of(list->begin(), list->end(), [](double v) { return std::isfinite(v); }))
            return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    payload_ = payload;
    return true;
}

std::string SimulatedRobot::forceSensor() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return forceSensor_;
}

bool SimulatedRobot::selectForceSensor(const std::string& name)
{
    // The arm has its built-in wrist sensor only.
    if (name != "embedded")
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    forceSensor_ = name;
    return true;
}

SimulatedRobot::Pose SimulatedRobot::forceSensorPose() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return forceSensorPose_;
}

bool SimulatedRobot::setForceSensorPose(const Pose& pose)
{
    if (!finiteValues(pose, 6))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    forceSensorPose_ = pose;
    return true;
}

std::vector<double> SimulatedRobot::forceOffset() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return forceOffset_;
}

bool SimulatedRobot::setForceOffset(const std::vector<double>& offset)
{
    if (!finiteValues(offset, 6))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    forceOffset_ = offset;
    return true;
}

bool SimulatedRobot::freedrive() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return freedrive_;
}

// Only stores the flag; a running move goes on.
void SimulatedRobot::setFreedrive(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    freedrive_ = on;
}

ForceCalibration::Load SimulatedRobot::toolLoad() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return toolLoad_;
}

// Sets the load that forceReading works with. The payload from setPayload is kept apart and does
// not change the readings.
void SimulatedRobot::setToolLoad(const ForceCalibration::Load& load)
{
    std::lock_guard<std::mutex> lock(mutex_);
    toolLoad_ = load;
}

std::vector<double> SimulatedRobot::sensorBias() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return sensorBias_;
}

bool SimulatedRobot::setSensorBias(const std::vector<double>& bias)
{
    if (!finiteValues(bias, 6))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    sensorBias_ = bias;
    return true;
}

// Works out what the sensor shows for the tool load at the flange's present rotation, with the
// bias included, so readings change while the arm turns. The offset from setForceOffset is not
// part of it. Holding the lock throughout keeps load, bias and position from the same moment.
std::vector<double> SimulatedRobot::forceReading() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ForceCalibration::reading(toolLoad_, kinematics_.flangeRotation(jointsLocked(Clock::now())), sensorBias_);
}

} // namespace controller_sim
