#pragma once

#include <cstddef>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SimulatedWelder;

// Kinds of welding power source the driver can talk to.
enum class WeldingMachineType : int {
    DigitalInverter = 0,
};

// Who commands the welder: its own panel, or the robot through analog,
// digital or network signals.
enum class WorkingMode : int {
    Panel = 0,
    RobotAnalog = 1,
    RobotDigital = 2,
    RobotNetwork = 3,
};

// Direct network driver of a welding power source.
//
// This implementation simulates the welder in the process and never opens a
// socket. Every call is recorded, so callers can be checked: calls() keeps
// the most recent ones, callCount() counts all, and when the environment
// variable POWERSOURCE_SIM_TRACE names a file, each call is appended to it as
// "<milliseconds since the epoch> <call>" (for checks from another process).
//
// The simulated welder watches the robot as a welder's robot interface does:
// once a first robotIsReady(true) has armed it, a robot that stays silent for
// more than kRobotReadyTimeoutMs, or says robotIsReady(false), is taken as
// not ready, and the welder ends its arc and its gas (until started again).
// The driver's process may be gone by then: stateFromTrace() tells the
// welder's state from the trace file, by the same rule.
//
// All operations answer 0 and are safe to call from several threads.
class WeldingMachine
{
public:
    // How long the welder waits for the robot's next robotIsReady(true).
    static constexpr long long kRobotReadyTimeoutMs = 1000;

    WeldingMachine();
    ~WeldingMachine();
    WeldingMachine(const WeldingMachine&) = delete;
    WeldingMachine& operator=(const WeldingMachine&) = delete;

    int createWeldingMachine(WeldingMachineType type);
    int connect(const std::string& ip, const int& port, const int& slave);
    int robotReady();
    int setWorkingMode(const WorkingMode& mode);
    int robotIsReady(bool& ready);

    int startWelding();
    int stopWelding();
    int startGas();
    int stopGas();
    int startWireFeed();
    int stopWireFeed();
    int startWireFeedBack();
    int stopWireFeedBack();

    int givenCurrent(const double& amperes);
    int givenVoltage(const double& volts);
    // Leave the welder's actual current (A) or voltage (V) in the argument:
    // the set-point while the arc burns, otherwise 0.
    int weldingCurrent(double& amperes);
    int weldingVoltage(double& volts);

    // The simulated welder's state.
    struct State
    {
        bool created = false;
        bool connected = false;
        std::string ip;
        int port = 0;
        WorkingMode mode = WorkingMode::Panel;
        bool robotReady = false;
        bool welding = false;
        bool gas = false;
        bool wireFeed = false;
        bool wireFeedBack = false;
        double givenCurrent = 0.0;
        double givenVoltage = 0.0;
    };
    // The welder now.
    State state() const;

    // The welder that the trace file at `tracePath` tells of at `atMs`
    // (milliseconds since the epoch, as the trace is stamped): the calls
    // stamped up to then, replayed in the file's order, and the robot-ready
    // rule applied at that time. The file may hold the calls of several
    // processes in turn, as one welder hears several drivers; a missing
    // file gives the state of a welder that heard nothing.
    static State stateFromTrace(const std::string& tracePath, long long atMs);
    // ... at the time of the call.
    static State stateFromTrace(const std::string& tracePath);
    // The trace's clock: milliseconds since the epoch.
    static long long clockMs();

    // The most recent calls (the last 256), oldest first, as "name(arg,...)".
    std::vector<std::string> calls() const;
    std::size_t callCount(const std::string& name) const;

private:
    // Every call goes this one way: the welder hears it, it is recorded, and
    // the welder's state after it is answered.
    State hear(const std::string& call);

    mutable std::mutex mutex_;
    std::unique_ptr<SimulatedWelder> welder_;
    std::deque<std::string> recent_;
    std::map<std::string, std::size_t> counts_;
    std::ofstream trace_;
};
