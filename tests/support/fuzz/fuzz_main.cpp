// Runs a fuzz target, a function of the form libFuzzer calls
// (LLVMFuzzerTestOneInput), with g++ alone: it replays every file of the
// corpus folders, then mutates those inputs for a bounded time with a seeded
// generator, so that a run can be repeated. An input that crashes the
// target, trips a sanitizer or runs longer than the stall limit is written to
// the output folder before the process ends.
//
//   <harness> [--seconds N] [--seed S] [--stall-seconds N] [--out DIR] CORPUS...
//
// Exit status 0: every input ran; 1: bad command line or unreadable corpus;
// anything else: the target failed (the failing input is in DIR).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "support/fuzz/fuzz_mutator.h"
#include "support/fuzz/stall_watch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present in a sanitized build only: a report ends the process through it.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// The input under way, for the crash and stall reports; a signal handler
// reads it, so it is written before each run and not freed meanwhile.
struct CurrentInput
{
    std::string bytes;
    std::string outFolder = ".";
    std::atomic<bool> saved{false};
};
CurrentInput current;

void saveCurrent(const char* kind)
{
    if (current.saved.exchange(true))
        return;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/%s-%zu-%d", current.outFolder.c_str(), kind, current.bytes.size(), getpid());
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, current.bytes.data(), current.bytes.size());
        ::close(fd);
    }
    const char note[] = "fuzz: the failing input is saved as ";
    (void)!::write(2, note, sizeof note - 1);
    (void)!::write(2, path, std::strlen(path));
    (void)!::write(2, "\n", 1);
}

void onDeath()
{
    saveCurrent("crash");
}

void onSignal(int signal)
{
    saveCurrent("crash");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::vector<std::string> readCorpus(const std::vector<std::string>& folders, bool& ok)
{
    std::vector<std::string> inputs;
    for (const auto& folder : folders) {
        std::error_code error;
        if (!fs::is_directory(folder, error)) {
            std::cerr << "fuzz: no corpus folder " << folder << "\n";
            ok = false;
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end()); // the same order on every machine
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return inputs;
}

void runOne(const std::string& input, fuzz::StallWatch& watch)
{
    current.bytes = input;
    watch.started();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(current.bytes.data()), current.bytes.size());
    watch.finished();
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 10;
    unsigned long long seed = 1;
    long stallSeconds = 20;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (arg == "--seed" && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--stall-seconds" && hasValue)
            stallSeconds = std::atol(argv[++i]);
        else if (arg == "--out" && hasValue)
            current.outFolder = argv[++i];
        else if (!arg.empty() && arg[0] != '-')
            folders.push_back(arg);
        else {
            std::cerr << "usage: " << argv[0]
                      << " [--seconds N] [--seed S] [--stall-seconds N] [--out DIR] CORPUS...\n";
            return 1;
        }
    }
    bool ok = !folders.empty();
    const std::vector<std::string> corpus = readCorpus(folders, ok);
    if (!ok || corpus.empty()) {
        std::cerr << "fuzz: give at least one corpus folder with inputs in it\n";
        return 1;
    }
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(onDeath);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, onSignal);

    fuzz::StallWatch watch{std::chrono::seconds(stallSeconds), [] { saveCurrent("stall"); }};
    for (const auto& input : corpus)
        runOne(input, watch);

    fuzz::Mutator mutator(seed, corpus);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t runs = corpus.size();
    while (std::chrono::steady_clock::now() < end) {
        runOne(mutator.next(), watch);
        ++runs;
    }
    std::cerr << "fuzz: " << runs << " inputs (" << corpus.size() << " from the corpus), seed " << seed << "\n";
    return 0;
}
