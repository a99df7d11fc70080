#pragma once

#include <cstddef>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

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
// All operations answer 0 and are safe to call from several threads.
class WeldingMachine
{
public:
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
    State state() const;

    // The most recent calls, oldest first, as "name(arg,...)".
    std::vector<std::string> calls() const;
    std::size_t callCount(const std::string& name) const;

private:
    void record(const std::string& call);
    int toggle(bool State::*function, bool on, const char* call);

    mutable std::mutex mutex_;
    State state_;
    std::deque<std::string> recent_;
    std::map<std::string, std::size_t> counts_;
    std::ofstream trace_;
};
