// Pace of the script runtime in simulated time: 1,000 straight moves with
// the arc switched on and off around each, beside 1,000 bare moves; and a
// seam of 20 s with its arc-detection thread polling every scheduler cycle,
// in the I/O form and in the device form (through the real weld_agent on
// its port, so run it in a network namespace of its own). Built, not run by
// ctest: `unshare -n sh -c 'ip link set lo up; build/tests/script_runtime_benchmark'`.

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

// Plays `text` once per iteration; the wall and simulated seconds of all runs.
std::pair<double, double> timeRuns(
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

void runMoves(benchmark::State& state, bool withArc)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    const std::string text = script(withArc);
    const auto [wall, simulated] = timeRuns(state, runtime, text);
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

constexpr double kSeamSeconds = 20.0;

// A weld start and a seam of the weld nodes, in either form, the seam's
// moves left out: the arc-detection thread asks whether the arc stands
// every cycle.
std::string seamScript(bool device)
{
    const std::string on = device ? "w.setWeldingStatus(1)\n" : "setStandardDigitalOutput(arc_port, true)\n";
    const std::string off = device ? "w.setWeldingStatus(2)\n" : "setStandardDigitalOutput(arc_port, false)\n";
    const std::string arc = device ? "w.getArcSuccessful() == 1" : "getStandardDigitalInput(arc_detection_port)";
    std::string text = "local arc_port = 0\nlocal gas_port = 1\nlocal arc_detection_port = 0\n";
    if (device)
        text += "local w = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\nw.addAllModbusSignal()\n";
    text += on + "while not (" + arc + ") do sync() end\n";
    text += "local watch = thread(function()\n  while true do\n    if not (" + arc
        + ") then abort() end\n    sync()\n  end\nend, 'watch')\nrun(watch)\n";
    text += "sleep(" + std::to_string(kSeamSeconds) + ")\n" + off + "kill(watch)\n";
    return text;
}

void runSeam(benchmark::State& state, bool device)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    std::unique_ptr<controller_sim_testing::ChildProcess> agent;
    std::string why;
    if (device) {
        setenv("WELD_BIN_DIR", SCRIPT_BENCHMARK_BIN_DIR, 0);
        if (!controller.start(why)) {
            state.SkipWithError(("the controller's ports: " + why).c_str());
            return;
        }
        agent = std::make_unique<controller_sim_testing::ChildProcess>(
            controller_sim_testing::ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
        if (!agent->start(&why)
            || !controller_sim_testing::ChildProcess::waitForPort(30303, std::chrono::seconds(10))) {
            state.SkipWithError(("weld_agent: " + why).c_str());
            return;
        }
        // weld_agent has logged in once it registered the welder's signals.
        for (int i = 0; i < 100 && controller.modbus().describe()["signals"].size() < 14; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    const std::string text = seamScript(device);
    const auto [wall, simulated] = timeRuns(state, runtime, text);
    const double cycle = runtime.options().syncTime;
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    // The watch thread and the main program each ask once a cycle while
    // the arc strikes; the watch thread alone while the seam is welded.
    state.counters["wall_us_per_cycle"] = 1e6 * wall / (simulated / cycle);
    // A real controller runs in real time: one request a cycle and seam.
    state.counters["real_controller_requests_per_s"] = 1.0 / cycle;
}

void BM_SeamInIoForm(benchmark::State& state)
{
    runSeam(state, false);
}

void BM_SeamInDeviceForm(benchmark::State& state)
{
    runSeam(state, true);
}

BENCHMARK(BM_SeamInIoForm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeamInDeviceForm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovesWithArcOnAndOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareMoves)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
