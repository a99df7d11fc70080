// Pace of the script runtime in simulated time: 1,000 straight moves with
// the arc switched on and off around each, beside 1,000 bare moves. Built,
// not run by ctest: `build/tests/script_runtime_benchmark`.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "script_runtime.h"
#include "simulated_controller.h"

namespace {

constexpr int kMoves = 1000;

std::string script(bool withArc)
{
    std::string text = "local arc_port = 0\nlocal gas_port = 1\nlocal arc_detection_port = 0\n"
                       "local p = getTargetTcpPose()\n"
                       "local a = {p[1], p[2], p[3], p[4], p[5], p[6]}\n"
                       "local b = {p[1] + 0.02, p[2] + 0.01, p[3], p[4], p[5], p[6]}\n";
    for (int i = 0; i < kMoves; ++i) {
        if (withArc)
            text += "setStandardDigitalOutput(arc_port, true)\n";
        text += i % 2 ? "moveLine(a, 1.2, 0.05, 0, 0)\n" : "moveLine(b, 1.2, 0.05, 0, 0)\n";
        if (withArc)
            text += "setStandardDigitalOutput(arc_port, false)\n";
    }
    return text;
}

void runMoves(benchmark::State& state, bool withArc)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    const std::string text = script(withArc);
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
    state.counters["wall_s_per_sim_s"] = wall / simulated;
    state.counters["moves_per_wall_s"] = kMoves * static_cast<double>(state.iterations()) / wall;
    state.counters["sim_s_per_run"] = simulated / static_cast<double>(state.iterations());
}

void BM_MovesWithArcOnAndOff(benchmark::State& state)
{
    runMoves(state, true);
}

void BM_BareMoves(benchmark::State& state)
{
    runMoves(state, false);
}

BENCHMARK(BM_MovesWithArcOnAndOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareMoves)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
