#include "end_of_run_switch_off.h"

#include <chrono>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "json_rpc_proxy.h"
#include "modbus_registry.h"
#include "script_timeline.h"
#include "script_welder.h"
#include "simulated_robot.h"

namespace controller_sim {

namespace {

// Wall time all the device calls of the switch-off may take.
constexpr std::chrono::seconds kSwitchOffTime{5};
// A call that ends this close to the end of that time was cut by it.
constexpr std::chrono::milliseconds kAnswerCutMargin{50};

// An answer as the timeline keeps it: a long one (a service may answer up
// to 1 MiB, on every proxy) as its cut text.
nlohmann::json shownAnswer(const nlohmann::json& result, const std::string& text)
{
    const std::string shown = ScriptTimeline::cut(text);
    return shown.size() == text.size() ? result : nlohmann::json(shown);
}

} // namespace

void EndOfRunSwitchOff::perform(const Welder& welder, const std::set<std::string>& signals,
    const std::vector<std::unique_ptr<JsonRpcProxy>>& proxies, double now)
{
    switchOutputsOff(welder, now);
    switchCoilsOff(welder, signals, now);
    callDevicesOff(welder, proxies, now);
}

void EndOfRunSwitchOff::switchOutputsOff(const Welder& w, double now)
{
    const ScriptWelder::Wiring& wiring = w.welder.wiring();
    std::vector<std::pair<int, std::string>> outputs = {{wiring.arcOutput, "arc"}, {wiring.gasOutput, "gas"}};
    if (wiring.laserOutput)
        outputs.emplace_back(*wiring.laserOutput, "laser");
    for (const auto& [port, role] : outputs) {
        if (w.robot.digital(SimulatedRobot::Bank::StandardDigitalOutput, port).value_or(false)) {
            w.robot.setDigital(SimulatedRobot::Bank::StandardDigitalOutput, port, false);
            w.timeline.record(now, "output", 0,
                "end of run: " + role + " off (digital output " + std::to_string(port) + ")",
                {{"port", port}, {"value", false}, {"role", role}, {"end_of_run", true}});
            w.welder.outputSwitched(port, false, now);
        }
    }
}

void EndOfRunSwitchOff::switchCoilsOff(const Welder& w, const std::set<std::string>& signals, double now)
{
    for (const std::string& name : signals) {
        const auto signal = w.modbus.signal(name);
        int value = 0;
        int code = 0;
        if (!signal || signal->type != 1
            || (signal->address != SimulatedWelder::kArcCoil && signal->address != SimulatedWelder::kGasCoil)
            || !w.modbus.signalStatus(name, value, code) || value == 0)
            continue;
        const int result = w.modbus.setOutputSignal(name, 0);
        w.timeline.record(now, "modbus", 0, "end of run: " + name + " off -> " + std::to_string(result),
            {{"signal", name}, {"value", 0}, {"result", result}, {"end_of_run", true}});
    }
    if (!signals.empty())
        w.welder.deviceCalled(now);
}

void EndOfRunSwitchOff::callDevicesOff(
    const Welder& w, const std::vector<std::unique_ptr<JsonRpcProxy>>& proxies, double now)
{
    // Bounded in total: a run with many proxies to a service that does not
    // answer must still end (and stop) in a few seconds.
    const auto deadline = std::chrono::steady_clock::now() + kSwitchOffTime;
    for (const auto& proxy : proxies) {
        for (const auto& [method, what] :
            {std::pair<const char*, const char*>{"setWeldingStatus", "arc off"}, {"setGasStatus", "gas off"}}) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                w.timeline.record(now, "device", 0,
                    std::string("end of run: ") + method + "(2) not called: the switch-off time is spent",
                    {{"method", method}, {"params", {2}}, {"failed", true}, {"end_of_run", true}});
                continue;
            }
            try {
                const nlohmann::json result = proxy->call(method, {2}, left);
                const std::string text = result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                w.timeline.record(now, "device", 0,
                    std::string("end of run: ") + method + "(2) " + what + " -> " + text,
                    {{"method", method}, {"params", {2}}, {"result", shownAnswer(result, text)}, {"end_of_run", true}});
            } catch (const JsonRpcProxy::Failure& failure) {
                // A call whose answer the switch-off time cut short did not
                // fail: it went out, and a slow service (beside a slow
                // controller) may carry it out after it, as weld_agent
                // does with every off. Only what went wrong before the time
                // was spent is a failure.
                if (std::chrono::steady_clock::now() + kAnswerCutMargin >= deadline) {
                    w.timeline.record(now, "device", 0,
                        std::string("end of run: ") + method + "(2) " + what + ": no answer within the switch-off time ("
                            + std::to_string(kSwitchOffTime.count()) + " s in all)",
                        {{"method", method}, {"params", {2}}, {"unanswered", true}, {"end_of_run", true}});
                } else {
                    w.timeline.record(now, "device", 0,
                        std::string("end of run: ") + method + "(2) failed: " + failure.what(),
                        {{"method", method}, {"params", {2}}, {"failed", true}, {"end_of_run", true}});
                }
            }
        }
        w.welder.deviceCalled(now);
    }
}

} // namespace controller_sim
