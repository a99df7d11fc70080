#pragma once

#include <memory>
#include <vector>

namespace controller_sim {

class JsonRpcProxy;
class ScriptTimeline;
class ScriptWelder;
class SimulatedRobot;

// The runtime's own switch-off at every end of a run: the welder's arc,
// gas and laser outputs off, and on every device proxy the script made
// setWeldingStatus(2) and setGasStatus(2), all those calls within a few
// seconds together. Its timeline events carry "end_of_run", so that a
// program's own arc-off can be told apart from it.
class EndOfRunSwitchOff
{
public:
    static void perform(SimulatedRobot& robot, ScriptWelder& welder, ScriptTimeline& timeline,
        const std::vector<std::unique_ptr<JsonRpcProxy>>& proxies, double now);
};

} // namespace controller_sim
