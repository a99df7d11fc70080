// A randomized race over one weld_agent and two simulated controllers, A
// (the default ports) and B: each round, clients switch the welder's
// outputs on and off, set and read it, and change its protocol ("AOTAI",
// a name weld_agent does not know, ""), its address and its controller,
// change one of them and back 0.1 to 1 s later, or select the one the
// round started with again, while the controllers answer late (0.2 to
// 12 s), stand still (SIGSTOP) or are killed and started again; some
// rounds begin with weld_agent started anew beside the signals the one
// before moved away from its start-up address (after its clean end, a
// kill, or a kill in the middle of that move), its first switch-on judged
// as every other, or as an installation of the direct driver opens beside
// controller A standing still (the installation's selection of "AOTAI",
// made as the installation makes it, must be carried out once). Then the faults end, nothing is switched on, and once
// the welders have stood still the round is judged on the simulators:
// weld_agent's answers alone prove nothing. The rule: a command weld_agent
// answers 0 was carried out by the welder it named as driven when the
// command was asked (getDrivenWelder: vendor, address, controller and the
// selection since which it is driven as it is, so that a welder changed
// and back is another) and stays carried out until weld_agent itself
// undoes it; what it leaves, it leaves off and logged out, also when it
// comes back to it; and the selection it names grows by one with each it
// carries out (see race/race_judge.h for each check).
//
// The operations of a round follow from the seed and the round's number
// alone (race/race_plan.h); the timing of a run varies. ctest runs a few
// rounds, and a round that begins as an installation of the direct driver
// opens beside a controller standing still. By hand, longer, with other
// seeds, or one round again (the
// program moves into a network namespace of its own, so several runs go
// side by side):
//
//   WELD_RACE_SEED=7 WELD_RACE_ROUNDS=300 build/tests/weld_agent_race_test
//   WELD_RACE_SEED=7 WELD_RACE_FIRST_ROUND=42 WELD_RACE_ROUNDS=1 build/tests/weld_agent_race_test
//
// WELD_RACE_CLIENTS (8) and WELD_RACE_SECONDS (4: how long the clients
// start operations) change a round's size; WELD_RACE_BACKTRACES=1 adds
// every thread's stack of weld_agent (by gdb, where it is installed) to a
// failing round's report. A failing round prints its findings and the path
// of its report, kept in build/artifacts/race/: the seed, the start, the
// faults, and on one clock every call with its answer, every fault, coil
// write and direct driver's call and weld_agent's log lines, then the
// welders and sessions at the end. After each round the program prints
// weld_agent's memory (VmRSS, VmHWM) and threads, and at the end their
// trend. A round fails and the run goes on (with both controllers started
// afresh), so that one run finds every fault it meets.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "agent_with_controller.h"
#include "race/process_footprint.h"
#include "race/race_round.h"

using namespace agent_test;

namespace {

long long environmentNumber(const char* name, long long fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::stoll(text) : fallback;
}

class WeldAgentRace : public AgentWithDriverTrace
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(controllerB.start(&why)) << why;
        AgentWithDriverTrace::SetUp();
    }
    void TearDown() override
    {
        AgentWithDriverTrace::TearDown();
        controllerB.stop();
    }

    // After a failing round: controllers afresh (no welder left on, no
    // session), the direct driver's welder made anew and left, so that one
    // fault is not found again in every round after it.
    void startAfresh(race::AgentCaller& caller)
    {
        std::string why;
        if (!agent->running()) {
            ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
            ASSERT_TRUE(agent->start(&why)) << why;
            ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
        }
        for (auto* controller : {&sim, &controllerB}) {
            controller->kill();
            ASSERT_TRUE(controller->start(&why)) << why;
        }
        caller.call("setVendorName", {race::kDirectDriverVendor});
        caller.call("setVendorName", {race::kModbusVendor});
    }

    controller_sim_testing::ControllerSimProcess controllerB{[] {
        controller_sim_testing::ControllerSimProcess::Options options;
        options.sdkPorts = {race::kControllers[1].port};
        options.textPort = 29998;
        options.adminPort = 30101;
        options.env = {{"WELD_CONTROLLER_PASSWORD", kPassword}};
        return options;
    }()};
};

std::string keepReport(const race::Settings& settings, int round, const std::string& report)
{
    const std::string folder = std::string(std::getenv("WELD_TEST_ARTIFACTS")) + "/race";
    std::filesystem::create_directories(folder);
    const std::string path
        = folder + "/seed-" + std::to_string(settings.seed) + "-round-" + std::to_string(round) + ".txt";
    std::ofstream(path) << report;
    return path;
}

TEST_F(WeldAgentRace, WhatWeldAgentAnswersHoldsOnTheWelders)
{
    race::Settings settings;
    settings.seed = static_cast<std::uint64_t>(environmentNumber("WELD_RACE_SEED", 59));
    settings.clients = static_cast<int>(environmentNumber("WELD_RACE_CLIENTS", 8));
    settings.operationsMs = static_cast<int>(environmentNumber("WELD_RACE_SECONDS", 4) * 1000);
    const int first = static_cast<int>(environmentNumber("WELD_RACE_FIRST_ROUND", 1));
    const int rounds = static_cast<int>(environmentNumber("WELD_RACE_ROUNDS", 3));
    std::cout << "race: seed " << settings.seed << ", rounds " << first << " to " << first + rounds - 1 << ", "
              << settings.clients << " clients for " << settings.operationsMs << " ms a round" << std::endl;

    race::RaceRound raceRound({&sim, &controllerB}, *agent, kAgentPort, trace.path);
    race::AgentCaller caller(kAgentPort);
    std::vector<std::pair<pid_t, race::ProcessFootprint>> footprints;
    int failed = 0;
    for (int round = first; round < first + rounds; ++round) {
        const race::RoundPlan plan = race::planRound(settings, round);
        const auto began = std::chrono::steady_clock::now();
        const race::RoundOutcome outcome = raceRound.run(plan);
        const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
        footprints.emplace_back(agent->pid(), race::ProcessFootprint::of(agent->pid()));
        std::cout << "round " << round << ": " << (outcome.findings.empty() ? "held" : "FAILED") << ", "
                  << outcome.calls << " calls, " << outcome.judgedSwitchOns << " switch-ons judged, quiet "
                  << outcome.quietMs << " ms, " << took.count() << " s; weld_agent " << footprints.back().second.text()
                  << std::endl;
        for (const std::string& note : outcome.notes)
            std::cout << "  note: " << note << std::endl;
        if (outcome.findings.empty())
            continue;
        ++failed;
        std::string findings;
        for (const std::string& finding : outcome.findings)
            findings += "  - " + finding + "\n";
        // The whole report of the first failing round in the output too (a
        // CI run keeps little else); the others in their files.
        ADD_FAILURE() << "seed " << settings.seed << ", round " << round << ":\n"
                      << findings << "report: " << keepReport(settings, round, outcome.report) << "\n"
                      << (failed == 1 ? outcome.report : std::string());
        startAfresh(caller);
    }
    // The trend of the weld_agent that ran longest without a restart.
    std::size_t from = 0, longestFrom = 0, longest = 0;
    for (std::size_t i = 0; i <= footprints.size(); ++i) {
        if (i < footprints.size() && footprints[i].first == footprints[from].first)
            continue;
        if (i - from > longest) {
            longest = i - from;
            longestFrom = from;
        }
        from = i;
    }
    std::cout << "race: " << failed << " of " << rounds << " rounds failed";
    if (longest > 0) {
        const auto& a = footprints[longestFrom].second;
        const auto& b = footprints[longestFrom + longest - 1].second;
        std::cout << "; weld_agent (pid " << footprints[longestFrom].first << ", " << longest
                  << " rounds) after its first round " << a.text() << ", after its last " << b.text();
        if (longest > 1)
            std::cout << " (" << (b.rssKb - a.rssKb) * 1024 / static_cast<long>(longest - 1)
                      << " bytes of VmRSS a round)";
    }
    std::cout << std::endl;
}

// An installation of the direct driver that opens beside a controller
// standing still longer than weld_agent's request time-out, in a round of
// its own whatever the seed's rounds begin with: its selection, answered
// late, is carried out once (see RaceRound::openAnInstallation), and the
// round's clients race beside it as in every round.
TEST_F(WeldAgentRace, AnInstallationOpensBesideAControllerThatStandsStill)
{
    race::Settings settings;
    settings.seed = static_cast<std::uint64_t>(environmentNumber("WELD_RACE_SEED", 59));
    race::RoundPlan plan = race::planRound(settings, 1);
    plan.start.restart = race::StartState::Restart::AsAnInstallationOpens;
    plan.start.standstillMs = 6000;
    race::RaceRound raceRound({&sim, &controllerB}, *agent, kAgentPort, trace.path);
    const race::RoundOutcome outcome = raceRound.run(plan);
    std::string findings;
    for (const std::string& finding : outcome.findings)
        findings += "  - " + finding + "\n";
    EXPECT_TRUE(outcome.findings.empty()) << findings << "report: " << keepReport(settings, 0, outcome.report) << "\n"
                                          << outcome.report;
}

} // namespace
