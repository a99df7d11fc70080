#pragma once

// One simulated controller's faults during a round, on a thread of their
// own: answer delays, stops (SIGSTOP and SIGCONT) and restarts (killed and
// started again). The simulator's record of coil writes dies with it, so it
// is kept just before each kill.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <controller_sim_testing/controller_sim_process.h>
#include <nlohmann/json.hpp>

#include "race_observation.h"
#include "race_plan.h"

namespace race {

class ControllerFaults
{
public:
    ControllerFaults(controller_sim_testing::ControllerSimProcess& sim, char name);
    ~ControllerFaults();
    ControllerFaults(const ControllerFaults&) = delete;
    ControllerFaults& operator=(const ControllerFaults&) = delete;

    // Starts the steps; each is cut short once end() is called.
    void begin(std::vector<FaultStep> steps);
    // Ends the fault under way: the controller answers at once and runs.
    void end();

    // What was done, and when, for a report.
    std::vector<std::pair<Clock::time_point, std::string>> applied() const;
    // The coil writes the simulator had recorded when it was killed.
    nlohmann::json coilWritesOfKilledRuns() const;
    // When the controller was killed: its coils were all off when it came back.
    std::vector<Kill> kills() const;
    // When it held requests back this round.
    std::vector<HeldBack> heldBack() const;
    // The longest answer time given this round.
    int longestDelayMs() const;
    // The controller's state as the faults left it could not be restored.
    std::string trouble() const;

private:
    void run(std::vector<FaultStep> steps);
    // Waits for `ms`; false when end() came first.
    bool pause(int ms);
    void note(const std::string& what);
    void killKeepingTheRecord();
    void noteHeldBack(Clock::time_point from, Clock::time_point until);

    controller_sim_testing::ControllerSimProcess& sim_;
    char name_;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::vector<std::pair<Clock::time_point, std::string>> applied_;
    nlohmann::json killedWrites_ = nlohmann::json::array();
    std::vector<Kill> kills_;
    std::vector<HeldBack> heldBack_;
    int longestDelayMs_ = 0;
    std::string trouble_;
    std::thread thread_;
};

} // namespace race
