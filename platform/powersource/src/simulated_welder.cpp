/*
 * Turns trace text such as "givenCurrent(180)" into changes of one welder state. hear() first lets
 * stateAt() apply a heartbeat that has run out, then splits the text into name and arguments and
 * applies the call. Time comes only from the caller's stamps, so a replayed trace gives the same
 * result as live calls, provided the stamps are passed in order.
 */
#include "simulated_welder.h"

#include <charconv>
#include <vector>

namespace {

std::vector<std::string> argumentsOf(const std::string& call, std::size_t open)
{
    std::vector<std::string> arguments;
    // "startGas()" has its brackets side by side and gives no arguments, as does text without a
    // closing bracket.
    const std::size_t close = call.rfind(')');
    if (close == std::string::npos || close <= open + 1)
        return arguments;
    std::size_t from = open + 1;
    for (;;) {
        const std::size_t comma = call.find(',', from);
        // The last argument ends at the bracket: "(a,5,1)" gives "a", "5" and "1".
        if (comma == std::string::npos || comma > close) {
            arguments.push_back(call.substr(from, close - from));
            return arguments;
        }
        arguments.push_back(call.substr(from, comma - from));
        from = comma + 1;
    }
}

// Locale-free both ways: the trace is read by other processes, which may
// run with any locale.
template <typename Number>
bool parse(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The number must fill the whole text: "180A" answers false.
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

void SimulatedWelder::loseRobot()
{
    state_.robotReady = false;
    state_.welding = false;
    state_.gas = false;
    // Disarmed, so one silence is acted on once; the next robotIsReady(true) arms it again.
    watching_ = false;
}

WeldingMachine::State SimulatedWelder::stateAt(long long atMs)
{
    // Silence of exactly the timeout still counts as ready. Asking for the state can therefore
    // change it.
    if (watching_ && atMs - lastReadyMs_ > WeldingMachine::kRobotReadyTimeoutMs)
        loseRobot();
    return state_;
}

void SimulatedWelder::hear(const std::string& call, long long atMs)
{
    // Must precede the call: a late robotIsReady(true) would otherwise renew the stamp and hide
    // the gap, leaving arc and gas on.
    stateAt(atMs);
    const std::size_t open = call.find('(');
    if (open == std::string::npos)
        return;
    const std::string name = call.substr(0, open);
    const std::vector<std::string> arguments = argumentsOf(call, open);
    const auto argument
        = [&](std::size_t index) { return index < arguments.size() ? arguments[index] : std::string(); };

    struct Switch
    {
        const char* name;
        bool WeldingMachine::State::*function;
        bool on;
    };
    static const Switch switches[] = {
        {"startWelding", &WeldingMachine::State::welding, true},
        {"stopWelding", &WeldingMachine::State::welding, false},
        {"startGas", &WeldingMachine::State::gas, true},
        {"stopGas", &WeldingMachine::State::gas, false},
        {"startWireFeed", &WeldingMachine::State::wireFeed, true},
        {"stopWireFeed", &WeldingMachine::State::wireFeed, false},
        {"startWireFeedBack", &WeldingMachine::State::wireFeedBack, true},
        {"stopWireFeedBack", &WeldingMachine::State::wireFeedBack, false},
    };
    for (const Switch& s : switches) {
        if (name == s.name) {
            state_.*s.function = s.on;
            return;
        }
    }

    if (name == "createWeldingMachine") {
        state_ = WeldingMachine::State{};
        state_.created = true;
        watching_ = false;
    } else if (name == "connect") {
        // Simulated: the welder answers at any address; no connection is made.
        int port = 0;
        parse(argument(1), port);
        state_.connected = true;
        state_.ip = argument(0);
        state_.port = port;
    } else if (name == "robotReady") {
        // Leaves the watch as it is; only robotIsReady(true) starts the timeout.
        state_.robotReady = true;
    } else if (name == "setWorkingMode") {
        // Read into a local so that unreadable text keeps the mode already set.
        int mode = 0;
        if (parse(argument(0), mode))
            state_.mode = static_cast<WorkingMode>(mode);
    } else if (name == "robotIsReady") {
        if (argument(0) == "true") {
            state_.robotReady = true;
            watching_ = true;
            lastReadyMs_ = atMs;
        } else {
            loseRobot();
        }
    } else if (name == "givenCurrent") {
        parse(argument(0), state_.givenCurrent);
    } else if (name == "givenVoltage") {
        parse(argument(0), state_.givenVoltage);
    }
}
