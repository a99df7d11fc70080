#pragma once

// One round of the race: weld_agent set to the round's start, the clients'
// operations beside the controllers' faults, the faults ended, a quiet
// period until the welders have settled, and the judgement.

#include <array>
#include <string>
#include <vector>

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>

#include "agent_caller.h"
#include "controller_faults.h"
#include "log_stamper.h"
#include "race_journal.h"
#include "race_observer.h"
#include "race_plan.h"

namespace race {

struct RoundOutcome
{
    std::vector<std::string> findings;
    // What the round's setup met and worked around.
    std::vector<std::string> notes;
    // Everything about the round a fault needs for its reproduction.
    std::string report;
    int calls = 0;
    int judgedSwitchOns = 0;
    long long quietMs = 0;
};

class RaceRound
{
public:
    RaceRound(std::array<controller_sim_testing::ControllerSimProcess*, 2> controllers,
        controller_sim_testing::ChildProcess& agent, int agentPort, std::string tracePath);

    RoundOutcome run(const RoundPlan& plan);

private:
    // weld_agent at the round's start; false with what went wrong.
    bool setUp(const StartState& start, std::string& trouble);
    // weld_agent ended as the round asks and started anew.
    bool restartAgent(const StartState& start, std::string& trouble);
    // weld_agent ended and started anew as an installation of the direct
    // driver opens, controller A standing still meanwhile.
    bool openAnInstallation(int standstillMs, std::string& trouble);
    // Until the welder's signals are moved there (answered 0), within the
    // setup's bound.
    bool moveTheSignalsTo(const Address& welder);
    // Until weld_agent says it is logged in, within the setup's bound.
    bool loggedIn();
    void record(const Operation& op);
    // Until the welders stand still and pass, or the bound.
    Observation settle(Clock::time_point faultsEnded, Clock::time_point joined, std::vector<std::string>& findings,
        long long& quietMs);
    std::string report(const RoundPlan& plan, const Observation& o) const;

    std::array<controller_sim_testing::ControllerSimProcess*, 2> controllers_;
    controller_sim_testing::ChildProcess& agent_;
    AgentCaller caller_;
    int agentPort_;
    std::string tracePath_;
    std::array<std::unique_ptr<ControllerFaults>, 2> faults_;
    RaceJournal journal_;
    RaceObserver observer_;
    LogStamper log_;
    std::vector<std::string> notes_;
    // What the round's start found wrong.
    std::vector<std::string> startFindings_;
    Clock::time_point roundStart_;
    long long roundStartTraceMs_ = 0;
};

} // namespace race
