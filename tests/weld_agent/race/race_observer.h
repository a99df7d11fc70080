#pragma once

// Looks at the welders: asks weld_agent what it reports, each simulated
// controller's admin port for its welders and sessions, and reads the
// direct driver's trace.

#include <array>
#include <string>

#include <controller_sim_testing/controller_sim_process.h>

#include "agent_caller.h"
#include "controller_faults.h"
#include "race_observation.h"

namespace race {

class RaceObserver
{
public:
    RaceObserver(std::array<controller_sim_testing::ControllerSimProcess*, 2> controllers,
        std::array<const ControllerFaults*, 2> faults, const AgentCaller& agent, std::string tracePath);

    // From the round's start on (coil writes, the driver's calls).
    Observation look(Clock::time_point roundStart, long long roundStartTraceMs) const;
    // One controller: its welders, signals, sessions and coil writes.
    ControllerView lookAt(std::size_t controller, long long fromMs) const;
    // weld_agent is about to be killed: the sessions each controller holds
    // now stay there (nothing logs them out) until that controller is
    // started anew, and are not counted as the next weld_agent's.
    void noteSessionsOfAKilledAgent();
    // The direct driver's welder: its calls from `fromTraceMs` on.
    DriverView lookAtTheDriver(long long fromTraceMs) const;

private:
    struct LeftSessions
    {
        pid_t controller = 0;
        int count = 0;
    };
    std::array<LeftSessions, 2> left_;

    std::array<controller_sim_testing::ControllerSimProcess*, 2> controllers_;
    std::array<const ControllerFaults*, 2> faults_;
    const AgentCaller& agent_;
    std::string tracePath_;
};

} // namespace race
