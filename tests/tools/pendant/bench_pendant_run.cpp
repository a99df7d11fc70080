// `pendant run` of one weld start of 1,000 and 5,000 crescent-woven seams in
// the I/O form on the simulated controller, as a user runs it from a
// terminal (its output to a file), with and without the tool-path picture:
// how long it takes to start (from the pendant's start until the
// controller runs the program), to run, and to end (from the run's end
// until the pendant has exited: the timeline's last page read and printed,
// the picture drawn, the plug-in unloaded), and the pendant's peak memory.
// end_per_start, the end's time over the start's, holds how quickly a large
// run ends: the timeline is printed as the run goes, so the end does not
// grow with it: about 0.1 at 1,000 and 5,000 seams, 0.7 with the picture,
// where it was 0.8 and 1.7 while the whole timeline was read once the run
// was over (end_s 2.0 s at 5,000 seams against 0.14 s now), and before that
// 2.3 and 4.9 (the whole timeline read into one tree, each page of it
// parsed and written again by the controller, the picture's series grown a
// point at a time). The benchmark's own time is the end's.
//
// Built, not run by ctest; it uses the controller's fixed loopback ports,
// so run it in a network namespace of its own:
// `unshare -n sh -c 'ip link set lo up; build/tests/pendant_run_benchmark'`.
// WELD_BIN_DIR names the folder of the programs timed (those of this build
// unless set), to compare builds.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include "controller_sim_testing/child_process.h"
#include "controller_sim_testing/controller_sim_process.h"
#include "woven_seam_program.h"

namespace {

using Clock = std::chrono::steady_clock;
using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

std::string binDir()
{
    const char* dir = std::getenv("WELD_BIN_DIR");
    return dir ? dir : PENDANT_BENCHMARK_BIN_DIR;
}

double seconds(Clock::duration time)
{
    return std::chrono::duration<double>(time).count();
}

// The peak resident memory of a process so far, in megabytes; 0 once it is gone.
double peakMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

bool ended(const std::string& state)
{
    return state == "finished" || state == "error" || state == "aborted" || state == "stopped";
}

// The times of one `pendant run`, as the controller and the process show them.
struct RunTimes
{
    double start = 0.0;
    double run = 0.0;
    double end = 0.0;
    double peakMegabytes = 0.0;
};

void pendantRun(benchmark::State& state)
{
    const int seams = static_cast<int>(state.range(0));
    const bool picture = state.range(1) != 0;
    QTemporaryDir folder;
    const auto files = pendant_test::writeWovenSeamProgram(QStringLiteral(EXAMPLES_DIR), folder.path(), seams);
    ControllerSimProcess::Options simOptions;
    simOptions.binDir = binDir();
    ControllerSimProcess sim(simOptions);
    std::string why;
    if (!sim.start(&why)) {
        state.SkipWithError(("controller_sim: " + why).c_str());
        return;
    }
    ChildProcess::Options options;
    options.program = binDir() + "/pendant";
    options.args
        = {"run", "--installation", files.installation.toStdString(), "--program", files.program.toStdString()};
    if (picture)
        options.args.insert(options.args.end(), {"--path-picture", folder.filePath("path.png").toStdString()});
    options.env = {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_DATA_HOME", folder.path().toStdString()}};
    options.outputFile = folder.filePath("pendant.txt").toStdString();

    RunTimes total;
    std::size_t printed = 0;
    for (auto _ : state) {
        // The last run's end must not pass for this one's.
        sim.admin().call("loadScript", {"-- idle\n"});
        ChildProcess pendant(options);
        const auto launched = Clock::now();
        if (!pendant.start(&why)) {
            state.SkipWithError(("pendant: " + why).c_str());
            break;
        }
        Clock::time_point running{}, over{};
        double peak = 0.0;
        // The controller's run is asked for every few milliseconds, as the
        // pendant asks it every 20 ms.
        while (pendant.running()) {
            peak = std::max(peak, peakMegabytes(pendant.pid()));
            const std::string runState
                = over == Clock::time_point{} ? sim.admin().call("getRun").value("state", "") : std::string();
            const auto now = Clock::now();
            if (running == Clock::time_point{} && (runState == "running" || ended(runState)))
                running = now;
            if (over == Clock::time_point{} && ended(runState))
                over = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto exited = Clock::now();
        const std::string output = pendant.output();
        if (pendant.exitStatus() != 0 || over == Clock::time_point{}
            || output.find("pendant: the program finished") == std::string::npos) {
            state.SkipWithError(("pendant run did not finish the program: "
                + output.substr(output.size() > 2000 ? output.size() - 2000 : 0))
                                    .c_str());
            break;
        }
        state.SetIterationTime(seconds(exited - over));
        total.start += seconds(running - launched);
        total.run += seconds(over - running);
        total.end += seconds(exited - over);
        total.peakMegabytes = std::max(total.peakMegabytes, peak);
        printed = output.size();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["start_s"] = total.start / runs;
    state.counters["run_s"] = total.run / runs;
    state.counters["end_s"] = total.end / runs;
    state.counters["end_per_start"] = total.start > 0.0 ? total.end / total.start : 0.0;
    state.counters["peak_MB"] = total.peakMegabytes;
    state.counters["printed_MB"] = static_cast<double>(printed) / 1e6;
}

BENCHMARK(pendantRun)
    ->Name("pendant_run")
    ->ArgNames({"seams", "picture"})
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({1000, 1})
    ->Args({5000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
