// Pace of a Modbus welder's run through the weld program's checked proxy
// against the same run through weld_agent's proxy unchecked: seams of 2 s,
// each struck and ended as the weld start and its last segment write it
// (set-points, gas pre-flow, arc on, the end's set-points, arc off, gas
// post-flow), watched by the arc-detection thread that asks weld_agent
// twice every scheduler cycle. Both run on the simulated controller in
// process, as fast as the machine allows, through the real weld_agent on
// its port: run it in a network namespace of its own,
// `unshare -n sh -c 'ip link set lo up; build/tests/weld_checked_proxy_benchmark'`.
// Each prints its pace as times_real_time and its wall microseconds per
// scheduler cycle; the checked run's pace over the unchecked one's is the
// cost of the check.

#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <velk_scope/script_text_writer.h>

#include "program_root/weld/checked_welder_proxy_script.h"
#include "script_pace.h"

namespace {

constexpr int kSeams = 5;
constexpr double kSeamSeconds = 2.0;

const char* const kProxy = "local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\n";

// The detection thread as the weld start writes it in the device form.
const char* const kWatchedSeam = "detection_arcing_thread=thread(function()\n"
                                 "  local arcing_successful_0 = false\n"
                                 "  arc_strike_pending = true\n"
                                 "  while true do\n"
                                 "    sched.sync_program_point()\n"
                                 "    if arc_strike_pending then\n"
                                 "      arc_strike_pending = false\n"
                                 "      local waited = 0\n"
                                 "      while weld_rpc_service.getArcSuccessful() == 0 and waited < 1 do\n"
                                 "        waited = waited + sched.sync_time\n"
                                 "        sync()\n"
                                 "      end\n"
                                 "    end\n"
                                 "    if weld_rpc_service.getArcSuccessful() == 0 then\n"
                                 "      weld_rpc_service.setWeldingStatus(2)\n"
                                 "      abort()\n"
                                 "    end\n"
                                 "    while weld_rpc_service.getArcSuccessful() == 0 do\n"
                                 "      weld_rpc_service.setWeldingStatus(2)\n"
                                 "      abort()\n"
                                 "    end\n"
                                 "  end\n"
                                 "end,\"Thread_0\")\n"
                                 "run(detection_arcing_thread)\n"
                                 "sched.sync_program_point()\n"
                                 "while weld_rpc_service.getArcSuccessful() == 0 do\n"
                                 "  sync()\n"
                                 "end\n";

std::string seams()
{
    std::string text;
    for (int i = 0; i < kSeams; ++i) {
        text += "weld_rpc_service.setCurrent(180)\n"
                "weld_rpc_service.setVoltageSeparationModel(24)\n"
                "weld_rpc_service.setGasStatus(1)\n"
                "sleep(0.5)\n"
                "weld_rpc_service.setGasStatus(2)\n"
                "weld_rpc_service.setWeldingStatus(1)\n";
        text += kWatchedSeam;
        text += "sleep(" + std::to_string(kSeamSeconds) + ")\n";
        text += "weld_rpc_service.setCurrent(100)\n"
                "weld_rpc_service.setVoltageSeparationModel(18)\n"
                "sleep(0.2)\n"
                "weld_rpc_service.setWeldingStatus(2)\n"
                "kill(detection_arcing_thread)\n"
                "weld_rpc_service.setCurrent(0)\n"
                "weld_rpc_service.setVoltageSeparationModel(0)\n"
                "weld_rpc_service.setGasStatus(1)\n"
                "sleep(0.5)\n"
                "weld_rpc_service.setGasStatus(2)\n";
    }
    return text;
}

std::string script(bool checked)
{
    std::string text = kProxy;
    if (checked) {
        auto writer = std::make_shared<tesk::velk_scope::ScriptTextWriter>();
        CheckedWelderProxyScript::write(*writer);
        text += writer->script();
    }
    text += "weld_rpc_service.addAllModbusSignal()\n"
            "weld_rpc_service.resetAddrToZero(2)\n"
            "weld_rpc_service.robotReady(1)\n"
            "weld_rpc_service.errReset(1)\n";
    if (checked)
        text += CheckedWelderProxyScript::welderBegunLine() + "\n";
    return text + seams();
}

void runSeams(benchmark::State& state, bool checked)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    std::string why;
    const auto agent = script_pace::startWeldAgentBeside(controller, CHECKED_PROXY_BENCHMARK_BIN_DIR, why);
    if (!agent) {
        state.SkipWithError(why.c_str());
        return;
    }
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    const std::string text = script(checked);
    // Once untimed: weld_agent's first requests to the controller cost more.
    std::string compileError;
    runtime.load(text, why, compileError);
    runtime.play(why);
    runtime.waitUntilIdle(std::chrono::minutes(5));
    const auto [wall, simulated] = script_pace::timeRuns(state, runtime, text);
    state.counters["times_real_time"] = simulated / wall;
    state.counters["wall_us_per_cycle"] = 1e6 * wall / (simulated / runtime.options().syncTime);
}

void BM_SeamsThroughWeldAgentUnchecked(benchmark::State& state)
{
    runSeams(state, false);
}

void BM_SeamsThroughTheCheckedProxy(benchmark::State& state)
{
    runSeams(state, true);
}

} // namespace

BENCHMARK(BM_SeamsThroughWeldAgentUnchecked)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SeamsThroughTheCheckedProxy)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
