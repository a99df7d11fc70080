#pragma once

// What the welder itself is left doing once a run is over, read off the
// simulated controller and the simulated direct driver rather than the
// run's own lines: the I/O outputs that strike the arc, let the gas flow
// or fire the laser, the arc and gas coils of every Modbus welder, and the
// direct driver's welder as its trace tells it. A run may end in many ways
// (a stop, an error, weld_agent gone); whatever ended it, all of these must
// be off.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <powersource/welding_machine.h>
#include <script_welder.h>
#include <simulated_controller.h>

#include "timeline_rules.h"

namespace generated_programs {

// The direct driver's welder lives in weld_agent's process; its trace tells
// what the welder was left doing, also once that process is gone.
struct DirectDriverTrace
{
    // What the welder does at `atMs` (the trace's clock).
    static std::vector<std::string> leftOn(const std::string& path, long long atMs)
    {
        const WeldingMachine::State state = WeldingMachine::stateFromTrace(path, atMs);
        std::vector<std::string> on;
        if (state.welding)
            on.push_back("arc");
        if (state.gas)
            on.push_back("gas");
        return on;
    }

    // Where the trace ends now: a run's calls are those written after it.
    static std::streamoff end(const std::string& path)
    {
        std::ifstream trace(path, std::ios::ate);
        return trace ? std::streamoff(trace.tellg()) : 0;
    }

    // The current and voltage the welder was given for each strike it
    // heard after `from` (a start of the arc that found it off), replaying
    // the whole trace so that set-points given earlier count.
    static std::vector<SetPoints> strikes(const std::string& path, std::streamoff from)
    {
        std::vector<SetPoints> struck;
        std::ifstream trace(path);
        SetPoints given;
        bool welding = false;
        std::string line;
        for (std::streamoff at = 0; std::getline(trace, line); at = trace.tellg()) {
            std::istringstream fields(line);
            long long stamp = 0;
            std::string call;
            if (!(fields >> stamp >> call))
                continue;
            // A line cut short by a killed writer is passed over.
            const auto open = call.find('(');
            const auto close = call.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close < open)
                continue;
            const std::string name = call.substr(0, open);
            const std::string argument = call.substr(open + 1, close - open - 1);
            if (name == "createWeldingMachine") {
                given = {};
                welding = false;
            } else if (name == "givenCurrent") {
                given.current = std::strtod(argument.c_str(), nullptr);
            } else if (name == "givenVoltage") {
                given.voltage = std::strtod(argument.c_str(), nullptr);
            } else if (name == "stopWelding" || (name == "robotIsReady" && argument == "false")) {
                welding = false;
            } else if (name == "startWelding") {
                if (!welding && at >= from)
                    struck.push_back(given);
                welding = true;
            }
        }
        return struck;
    }
};

class WelderState
{
public:
    // The welder's coils as the controller's Modbus welders number them.
    static constexpr int kArcCoil = 0;
    static constexpr int kGasCoil = 8;

    // What is still on, each named for a person ("gas (digital output 1)");
    // empty when the welder is off. `directDriverOn` lists what the direct
    // driver's welder still does, read by the caller from its trace.
    static std::vector<std::string> leftOn(controller_sim::SimulatedController& controller, const std::string& script,
        const std::vector<std::string>& directDriverOn)
    {
        std::vector<std::string> on;
        using Bank = controller_sim::SimulatedRobot::Bank;
        const auto wiring = controller_sim::ScriptWelder::Wiring::of(script);
        std::vector<std::pair<int, std::string>> outputs{{wiring.arcOutput, "arc"}, {wiring.gasOutput, "gas"}};
        if (wiring.laserOutput)
            outputs.emplace_back(*wiring.laserOutput, "laser");
        for (const auto& [port, role] : outputs)
            if (controller.robot().digital(Bank::StandardDigitalOutput, port).value_or(false))
                on.push_back(role + " (digital output " + std::to_string(port) + ")");

        const nlohmann::json devices = controller.modbus().describe().value("devices", nlohmann::json::object());
        for (const auto& [device, welder] : devices.items()) {
            const auto coils = welder.value("coils", nlohmann::json::object());
            for (const auto& [coil, role] : {std::pair{kArcCoil, "arc"}, std::pair{kGasCoil, "gas"}})
                if (coils.value(std::to_string(coil), false))
                    on.push_back(
                        std::string(role) + " (coil " + std::to_string(coil) + " of the Modbus welder " + device + ")");
        }
        for (const auto& what : directDriverOn)
            on.push_back(what + " (the direct driver's welder)");
        return on;
    }
};

} // namespace generated_programs
