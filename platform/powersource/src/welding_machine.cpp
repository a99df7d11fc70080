#include "powersource/welding_machine.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "simulated_welder.h"

namespace {

// The heartbeat calls robotIsReady five times a second for as long as the
// process lives: keep a small window of recent calls, counts for the rest.
// Each call kept holds a string of its own, so a large window made the
// service's memory grow with every call for as long as it filled (4,096
// calls: a quarter of an hour of heartbeat, some 200 KB and their scatter);
// a caller checks the last few calls, and the trace file has them all.
constexpr std::size_t kRecentCalls = 256;

// The shortest text that reads back as the same number, whatever the
// locale: the trace is replayed into the same welder.
std::string number(double value)
{
    std::array<char, 32> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

WeldingMachine::WeldingMachine()
    : welder_(std::make_unique<SimulatedWelder>())
{
    if (const char* path = std::getenv("POWERSOURCE_SIM_TRACE"); path && *path)
        trace_.open(path, std::ios::app);
}

WeldingMachine::~WeldingMachine() = default;

long long WeldingMachine::clockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

WeldingMachine::State WeldingMachine::hear(const std::string& call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const long long now = clockMs();
    welder_->hear(call, now);
    recent_.push_back(call);
    if (recent_.size() > kRecentCalls)
        recent_.pop_front();
    ++counts_[call.substr(0, call.find('('))];
    if (trace_.is_open())
        trace_ << now << ' ' << call << std::endl;
    return welder_->stateAt(now);
}

int WeldingMachine::createWeldingMachine(WeldingMachineType type)
{
    hear("createWeldingMachine(" + std::to_string(static_cast<int>(type)) + ")");
    return 0;
}

// A welder reached over a network takes its time to answer a connection;
// POWERSOURCE_SIM_CONNECT_MS lets a test have the simulated one do so.
int WeldingMachine::connect(const std::string& ip, const int& port, const int& slave)
{
    if (const char* ms = std::getenv("POWERSOURCE_SIM_CONNECT_MS"); ms && *ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    hear("connect(" + ip + "," + std::to_string(port) + "," + std::to_string(slave) + ")");
    return 0;
}

int WeldingMachine::robotReady()
{
    hear("robotReady()");
    return 0;
}

int WeldingMachine::setWorkingMode(const WorkingMode& mode)
{
    hear("setWorkingMode(" + std::to_string(static_cast<int>(mode)) + ")");
    return 0;
}

int WeldingMachine::robotIsReady(bool& ready)
{
    hear("robotIsReady(" + flag(ready) + ")");
    return 0;
}

int WeldingMachine::startWelding()
{
    hear("startWelding()");
    return 0;
}
int WeldingMachine::stopWelding()
{
    hear("stopWelding()");
    return 0;
}
int WeldingMachine::startGas()
{
    hear("startGas()");
    return 0;
}
int WeldingMachine::stopGas()
{
    hear("stopGas()");
    return 0;
}
int WeldingMachine::startWireFeed()
{
    hear("startWireFeed()");
    return 0;
}
int WeldingMachine::stopWireFeed()
{
    hear("stopWireFeed()");
    return 0;
}
int WeldingMachine::startWireFeedBack()
{
    hear("startWireFeedBack()");
    return 0;
}
int WeldingMachine::stopWireFeedBack()
{
    hear("stopWireFeedBack()");
    return 0;
}

int WeldingMachine::givenCurrent(const double& amperes)
{
    hear("givenCurrent(" + number(amperes) + ")");
    return 0;
}

int WeldingMachine::givenVoltage(const double& volts)
{
    hear("givenVoltage(" + number(volts) + ")");
    return 0;
}

int WeldingMachine::weldingCurrent(double& amperes)
{
    const State now = hear("weldingCurrent(" + number(amperes) + ")");
    amperes = now.connected && now.welding ? now.givenCurrent : 0.0;
    return 0;
}

int WeldingMachine::weldingVoltage(double& volts)
{
    const State now = hear("weldingVoltage(" + number(volts) + ")");
    volts = now.connected && now.welding ? now.givenVoltage : 0.0;
    return 0;
}

WeldingMachine::State WeldingMachine::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return welder_->stateAt(clockMs());
}

WeldingMachine::State WeldingMachine::stateFromTrace(const std::string& tracePath, long long atMs)
{
    SimulatedWelder welder;
    std::ifstream trace(tracePath);
    std::string line;
    while (std::getline(trace, line)) {
        // A line cut short (its writer killed mid-line) or not of this form
        // is passed over, not the rest of the file with it.
        std::istringstream fields(line);
        long long stamp = 0;
        std::string call;
        if (fields >> stamp >> call && stamp <= atMs)
            welder.hear(call, stamp);
    }
    return welder.stateAt(atMs);
}

WeldingMachine::State WeldingMachine::stateFromTrace(const std::string& tracePath)
{
    return stateFromTrace(tracePath, clockMs());
}

std::vector<std::string> WeldingMachine::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return {recent_.begin(), recent_.end()};
}

std::size_t WeldingMachine::callCount(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}
