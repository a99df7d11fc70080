#pragma once

// What the benchmarks of a script's pace share: the simulated controller in
// process with the real weld_agent beside it on its ports (run them in a
// network namespace of their own), and the timing of runs of one script.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <benchmark/benchmark.h>

#include "controller_sim_testing/child_process.h"
#include "script_runtime.h"
#include "simulated_controller.h"

namespace script_pace {

// Starts the controller's ports and weld_agent (from `binDir` unless
// WELD_BIN_DIR is set), and waits until weld_agent has logged in: it has
// once it registered the welder's signals. Null, with why, when either
// cannot start.
inline std::unique_ptr<controller_sim_testing::ChildProcess> startWeldAgentBeside(
    controller_sim::SimulatedController& controller, const char* binDir, std::string& why)
{
    setenv("WELD_BIN_DIR", binDir, 0);
    if (!controller.start(why)) {
        why = "the controller's ports: " + why;
        return nullptr;
    }
    auto agent = std::make_unique<controller_sim_testing::ChildProcess>(
        controller_sim_testing::ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
    if (!agent->start(&why) || !controller_sim_testing::ChildProcess::waitForPort(30303, std::chrono::seconds(10))) {
        why = "weld_agent: " + why;
        return nullptr;
    }
    for (int i = 0; i < 100 && controller.modbus().describe()["signals"].size() < 14; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return agent;
}

// Plays `text` once per iteration; the wall and simulated seconds of all runs.
inline std::pair<double, double> timeRuns(
    benchmark::State& state, controller_sim::ScriptRuntime& runtime, const std::string& text)
{
    double wall = 0.0, simulated = 0.0;
    for (auto _ : state) {
        std::string why, compileError;
        runtime.load(text, why, compileError);
        const auto start = std::chrono::steady_clock::now();
        runtime.play(why);
        runtime.waitUntilIdle(std::chrono::minutes(5));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto status = runtime.status();
        if (status["state"] != "finished")
            state.SkipWithError(status.dump().c_str());
        simulated += status.value("time", 0.0);
    }
    return {wall, simulated};
}

} // namespace script_pace
