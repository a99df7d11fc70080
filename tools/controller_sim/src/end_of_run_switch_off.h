#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace controller_sim {

class JsonRpcProxy;
class ModbusRegistry;
class ScriptTimeline;
class ScriptWelder;
class SimulatedRobot;

// The runtime's own switch-off at every end of a run: the welder's arc,
// gas and laser outputs off; the Modbus welder's arc and gas coils off
// where the script itself switched them on by signal name; and on every
// device proxy the script made setWeldingStatus(2) and setGasStatus(2), all
// those calls within a few seconds together. Its timeline events carry
// "end_of_run", so that a program's own arc-off can be told apart from it.
class EndOfRunSwitchOff
{
public:
    struct Welder
    {
        SimulatedRobot& robot;
        ModbusRegistry& modbus;
        ScriptWelder& welder;
        ScriptTimeline& timeline;
    };

    // `signals`: the Modbus output signals the script wrote.
    static void perform(const Welder& welder, const std::set<std::string>& signals,
        const std::vector<std::unique_ptr<JsonRpcProxy>>& proxies, double now);

private:
    static void switchOutputsOff(const Welder& welder, double now);
    static void switchCoilsOff(const Welder& welder, const std::set<std::string>& signals, double now);
    static void callDevicesOff(
        const Welder& welder, const std::vector<std::unique_ptr<JsonRpcProxy>>& proxies, double now);
};

} // namespace controller_sim
