// Pace of the script runtime in simulated time: 1,000 straight moves with
// the arc switched on and off around each, beside 1,000 bare moves; and a
// seam of 20 s with the weld start's arc-detection thread asking twice
// every scheduler cycle, in the I/O form and in the device form (through
// the real weld_agent on its port, so run it in a network namespace of its
// own). Each seam prints its pace as times_real_time. And the hand-over and
// start of a script as large as a program of a thousand woven seams (some
// 13 MB), which is compiled when handed over and not again when played,
// and the answer to the upload of one of five thousand (some 65 MB).
// Built, not run by
// ctest: `unshare -n sh -c 'ip link set lo up; build/tests/script_runtime_benchmark'`.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <benchmark/benchmark.h>

#include "admin_rpc_server.h"
#include "controller_sim_testing/child_process.h"
#include "script_admin_methods.h"
#include "script_pace.h"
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

using script_pace::timeRuns;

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

// A weld start and a seam in either form, the seam's moves left out, with
// the arc-detection thread as the weld start writes it: each cycle it asks
// whether the arc is missing, then whether it is still missing, so twice a
// cycle while the seam is welded.
std::string seamScript(bool device)
{
    const std::string on = device ? "w.setWeldingStatus(1)\n" : "setStandardDigitalOutput(arc_port, true)\n";
    const std::string off = device ? "w.setWeldingStatus(2)\n" : "setStandardDigitalOutput(arc_port, false)\n";
    const std::string missing
        = device ? "w.getArcSuccessful() == 0" : "not getStandardDigitalInput(arc_detection_port)";
    const std::string present = device ? "w.getArcSuccessful() == 1" : "getStandardDigitalInput(arc_detection_port)";
    std::string text = "local arc_port = 0\nlocal gas_port = 1\nlocal arc_detection_port = 0\n"
                       "local on_arc_prepare_time = 0.5\nlocal on_arc_repeat_times = 0\n";
    if (device)
        text += "local w = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\nw.addAllModbusSignal()\n";
    text += on;
    text += "local watch = thread(function()\n"
            "  local arcing_successful_0 = false\n"
            "  initial_time = 0\n"
            "  arc_strike_pending = true\n"
            "  while true do\n"
            "    sched.sync_program_point()\n"
            "    if arc_strike_pending then\n"
            "      arc_strike_pending = false\n"
            "      initial_time = 0\n"
            "      while "
        + missing
        + " and initial_time < on_arc_prepare_time do\n"
          "        initial_time = initial_time + sched.sync_time\n"
          "        sync()\n"
          "      end\n"
          "    end\n"
          "    if "
        + missing
        + " then\n"
          "      local count = 0\n"
          "      while count < on_arc_repeat_times do\n"
          "        count = count + 1\n"
          "        if "
        + present
        + " then arcing_successful_0 = true break end\n"
          "      end\n"
          "      if arcing_successful_0 == false then\n"
          "        "
        + off
        + "        abort()\n"
          "      end\n"
          "    end\n"
          "    while "
        + missing
        + " do\n"
          "      sleep(0.2)\n"
          "      "
        + off
        + "      abort()\n"
          "    end\n"
          "  end\n"
          "end, 'Thread_0')\n"
          "run(watch)\n"
          "sched.sync_program_point()\n"
          "while "
        + missing + " do sync() end\n";
    text += "sleep(" + std::to_string(kSeamSeconds) + ")\n" + off + "kill(watch)\n";
    return text;
}

void runSeam(benchmark::State& state, bool device)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    std::unique_ptr<controller_sim_testing::ChildProcess> agent;
    if (device) {
        std::string why;
        agent = script_pace::startWeldAgentBeside(controller, SCRIPT_BENCHMARK_BIN_DIR, why);
        if (!agent) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    const std::string text = seamScript(device);
    const std::size_t requestsBefore = controller.sdkRequests();
    const auto [wall, simulated] = timeRuns(state, runtime, text);
    const double cycle = runtime.options().syncTime;
    // The program's pace: how many times faster than real time it runs as
    // fast as the machine allows. A real controller runs it in real time,
    // so below 1 the simulator could not keep up with one.
    state.counters["times_real_time"] = simulated / wall;
    // The watch thread asks twice a cycle while the seam is welded.
    state.counters["wall_us_per_cycle"] = 1e6 * wall / (simulated / cycle);
    // What the controller serves meanwhile: two round trips a cycle, one
    // for each ask.
    if (device)
        state.counters["sdk_requests_per_cycle"]
            = static_cast<double>(controller.sdkRequests() - requestsBefore) / (simulated / cycle);
}

void BM_SeamInIoForm(benchmark::State& state)
{
    runSeam(state, false);
}

void BM_SeamInDeviceForm(benchmark::State& state)
{
    runSeam(state, true);
}

// The wall seconds from handing a large script over to the end of its
// run, which does next to nothing: its compilation, once.
void BM_LoadAndPlayOfALargeScript(benchmark::State& state)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    std::string text = "local n = 0\n";
    while (text.size() < 13u * 1000 * 1000)
        text += "n = n + 1\nif n < 0 then moveLine({0.3, -0.2, 0.4, 3.14159, 0, 0}, 1.2, 0.25, 0, 0) end\n";
    double load = 0.0;
    const auto wall = [] { return std::chrono::steady_clock::now(); };
    for (auto _ : state) {
        std::string why, compileError;
        const auto start = wall();
        runtime.load(text, why, compileError);
        load += std::chrono::duration<double>(wall() - start).count();
        runtime.play(why);
        runtime.waitUntilIdle(std::chrono::minutes(5));
        if (runtime.status()["state"] != "finished")
            state.SkipWithError(runtime.status().dump().c_str());
    }
    state.counters["load_s"] = load / static_cast<double>(state.iterations());
}

// A program of five thousand woven seams is some 65 MB of script: the
// wall seconds the admin port's server takes to answer its upload (the
// request's body in hand), and those of the compile that follows.
void BM_UploadOfTheLargestScripts(benchmark::State& state)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    controller_sim::AdminRpcServer server([&runtime](std::string script) {
        return controller_sim::ScriptAdminMethods::loadScript(runtime, std::move(script));
    });
    std::string text = "local n = 0\n";
    while (text.size() < 65u * 1000 * 1000)
        text += "n = n + 1 -- \"woven\" " + std::string(80, 'x') + "\n";
    const std::string body
        = nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "loadScript"}, {"params", {text}}}.dump();
    double answer = 0.0, compile = 0.0;
    const auto wall = [] { return std::chrono::steady_clock::now(); };
    for (auto _ : state) {
        const auto start = wall();
        const std::string reply = server.HandleRequest(body);
        const auto answered = wall();
        while (runtime.status().value("compiling", false))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answer += std::chrono::duration<double>(answered - start).count();
        compile += std::chrono::duration<double>(wall() - answered).count();
        if (reply.find("\"loaded\":true") == std::string::npos || runtime.status().contains("compile_error"))
            state.SkipWithError(reply.c_str());
    }
    state.counters["answer_s"] = answer / static_cast<double>(state.iterations());
    state.counters["compile_s"] = compile / static_cast<double>(state.iterations());
}

BENCHMARK(BM_LoadAndPlayOfALargeScript)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UploadOfTheLargestScripts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeamInIoForm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeamInDeviceForm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovesWithArcOnAndOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareMoves)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
