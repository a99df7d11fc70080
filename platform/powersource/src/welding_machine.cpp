#include "powersource/welding_machine.h"

#include <chrono>
#include <cstdlib>
#include <sstream>

namespace {

// The heartbeat calls robotIsReady five times a second for as long as the
// process lives: keep a bounded window of recent calls, counts for the rest.
constexpr std::size_t kRecentCalls = 4096;

std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

WeldingMachine::WeldingMachine()
{
    if (const char* path = std::getenv("POWERSOURCE_SIM_TRACE"); path && *path)
        trace_.open(path, std::ios::app);
}

WeldingMachine::~WeldingMachine() = default;

void WeldingMachine::record(const std::string& call)
{
    recent_.push_back(call);
    if (recent_.size() > kRecentCalls)
        recent_.pop_front();
    ++counts_[call.substr(0, call.find('('))];
    if (trace_.is_open()) {
        const auto now
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        trace_ << now << ' ' << call << std::endl;
    }
}

int WeldingMachine::createWeldingMachine(WeldingMachineType type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State{};
    state_.created = true;
    record("createWeldingMachine(" + std::to_string(static_cast<int>(type)) + ")");
    return 0;
}

int WeldingMachine::connect(const std::string& ip, const int& port, const int& slave)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Simulated: the welder answers at any address; no connection is made.
    state_.connected = true;
    state_.ip = ip;
    state_.port = port;
    record("connect(" + ip + "," + std::to_string(port) + "," + std::to_string(slave) + ")");
    return 0;
}

int WeldingMachine::robotReady()
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.robotReady = true;
    record("robotReady()");
    return 0;
}

int WeldingMachine::setWorkingMode(const WorkingMode& mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.mode = mode;
    record("setWorkingMode(" + std::to_string(static_cast<int>(mode)) + ")");
    return 0;
}

int WeldingMachine::robotIsReady(bool& ready)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.robotReady = ready;
    record(std::string("robotIsReady(") + (ready ? "true" : "false") + ")");
    return 0;
}

int WeldingMachine::toggle(bool State::*function, bool on, const char* call)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.*function = on;
    record(std::string(call) + "()");
    return 0;
}

int WeldingMachine::startWelding()
{
    return toggle(&State::welding, true, "startWelding");
}
int WeldingMachine::stopWelding()
{
    return toggle(&State::welding, false, "stopWelding");
}
int WeldingMachine::startGas()
{
    return toggle(&State::gas, true, "startGas");
}
int WeldingMachine::stopGas()
{
    return toggle(&State::gas, false, "stopGas");
}
int WeldingMachine::startWireFeed()
{
    return toggle(&State::wireFeed, true, "startWireFeed");
}
int WeldingMachine::stopWireFeed()
{
    return toggle(&State::wireFeed, false, "stopWireFeed");
}
int WeldingMachine::startWireFeedBack()
{
    return toggle(&State::wireFeedBack, true, "startWireFeedBack");
}
int WeldingMachine::stopWireFeedBack()
{
    return toggle(&State::wireFeedBack, false, "stopWireFeedBack");
}

int WeldingMachine::givenCurrent(const double& amperes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.givenCurrent = amperes;
    record("givenCurrent(" + number(amperes) + ")");
    return 0;
}

int WeldingMachine::givenVoltage(const double& volts)
{
    std::lock_guard<std::mutex> lock(mutex_);
    state_.givenVoltage = volts;
    record("givenVoltage(" + number(volts) + ")");
    return 0;
}

int WeldingMachine::weldingCurrent(double& amperes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    record("weldingCurrent(" + number(amperes) + ")");
    amperes = state_.connected && state_.welding ? state_.givenCurrent : 0.0;
    return 0;
}

int WeldingMachine::weldingVoltage(double& volts)
{
    std::lock_guard<std::mutex> lock(mutex_);
    record("weldingVoltage(" + number(volts) + ")");
    volts = state_.connected && state_.welding ? state_.givenVoltage : 0.0;
    return 0;
}

WeldingMachine::State WeldingMachine::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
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
