#include "end_of_run_switch_off.h"

#include <chrono>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "json_rpc_proxy.h"
#include "script_timeline.h"
#include "script_welder.h"
#include "simulated_robot.h"

namespace controller_sim {

namespace {

// Wall time all the device calls of the switch-off may take.
constexpr std::chrono::seconds kSwitchOffTime{5};

} // namespace

void EndOfRunSwitchOff::perform(SimulatedRobot& robot, ScriptWelder& welder, ScriptTimeline& timeline,
    const std::vector<std::unique_ptr<JsonRpcProxy>>& proxies, double now)
{
    const ScriptWelder::Wiring& wiring = welder.wiring();
    std::vector<std::pair<int, std::string>> outputs = {{wiring.arcOutput, "arc"}, {wiring.gasOutput, "gas"}};
    if (wiring.laserOutput)
        outputs.emplace_back(*wiring.laserOutput, "laser");
    for (const auto& [port, role] : outputs) {
        if (robot.digital(SimulatedRobot::Bank::StandardDigitalOutput, port).value_or(false)) {
            robot.setDigital(SimulatedRobot::Bank::StandardDigitalOutput, port, false);
            timeline.record(now, "output", 0, "end of run: " + role + " off (digital output " + std::to_string(port) + ")",
                {{"port", port}, {"value", false}, {"role", role}, {"end_of_run", true}});
            welder.outputSwitched(port, false, now);
        }
    }
    // Bounded in total: a run with many proxies to a service that does not
    // answer must still end (and stop) in a few seconds.
    const auto deadline = std::chrono::steady_clock::now() + kSwitchOffTime;
    for (const auto& proxy : proxies) {
        for (const auto& [method, what] :
            {std::pair<const char*, const char*>{"setWeldingStatus", "arc off"}, {"setGasStatus", "gas off"}}) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timeline.record(now, "device", 0,
                    std::string("end of run: ") + method + "(2) not called: the switch-off time is spent",
                    {{"method", method}, {"params", {2}}, {"failed", true}, {"end_of_run", true}});
                continue;
            }
            try {
                const nlohmann::json result = proxy->call(method, {2}, left);
                timeline.record(now, "device", 0,
                    std::string("end of run: ") + method + "(2) " + what + " -> " + result.dump(),
                    {{"method", method}, {"params", {2}}, {"result", result}, {"end_of_run", true}});
            } catch (const JsonRpcProxy::Failure& failure) {
                timeline.record(now, "device", 0, std::string("end of run: ") + method + "(2) failed: " + failure.what(),
                    {{"method", method}, {"params", {2}}, {"failed", true}, {"end_of_run", true}});
            }
        }
        welder.deviceCalled(now);
    }
}

} // namespace controller_sim
