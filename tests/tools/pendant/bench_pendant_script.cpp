// Time of `pendant script` as a whole for one weld start of 1,000, 2,000
// and 4,000 crescent-woven seams: the plug-in loaded through the bundle
// framework, the installation and the program read from their files, the
// script written with each node's check, the script printed (to a sink that
// keeps nothing). Only the process start is left out. The complexity line
// (pendant_script_BigO) should say N with a small RMS: each seam adds the
// same time, whatever the number of seams before it. Built, not run by
// ctest; run it in a network namespace of its own, as the installation
// reaches for the controller's loopback ports:
// `unshare -n sh -c 'ip link set lo up; build/tests/pendant_script_benchmark'`.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <sstream>
#include <streambuf>

#include <benchmark/benchmark.h>

#include "headless_commands.h"
#include "woven_seam_program.h"

namespace {

// Counts what is printed and keeps none of it.
class CountingSink : public std::streambuf
{
public:
    std::size_t bytes = 0;

protected:
    int overflow(int c) override
    {
        ++bytes;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize count) override
    {
        bytes += static_cast<std::size_t>(count);
        return count;
    }
};

void pendantScript(benchmark::State& state)
{
    const int seams = static_cast<int>(state.range(0));
    const QString before = QDir::currentPath();
    QTemporaryDir folder;
    // The plug-in keeps its machine limits in ./config, as in the pendant's own folder.
    QDir(folder.path()).mkpath(QStringLiteral("config"));
    QDir::setCurrent(folder.path());
    const auto files = pendant_test::writeWovenSeamProgram(QStringLiteral(EXAMPLES_DIR), folder.path(), seams);
    const QString bundle = QDir(QStringLiteral(PENDANT_BENCHMARK_BIN_DIR)).filePath(QStringLiteral("weld.so"));
    std::size_t printed = 0;
    for (auto _ : state) {
        CountingSink sink;
        std::ostream out(&sink);
        std::ostringstream err;
        const int exitCode = HeadlessCommands(out, err).printScript(bundle, files.installation, files.program);
        if (exitCode != 0 || !err.str().empty()) {
            state.SkipWithError(("pendant script: " + err.str()).c_str());
            break;
        }
        printed = sink.bytes;
    }
    QDir::setCurrent(before);
    state.SetComplexityN(seams);
    state.counters["script_MB"] = static_cast<double>(printed) / 1e6;
}

BENCHMARK(pendantScript)
    ->Name("pendant_script")
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The plug-in's screens are made with its nodes, headless or not.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
