// Fuzzes the controller's script runtime: replays a corpus of scripts, then
// runs mutations of them for a while. Every script must end its run, by
// itself or, once the time for it is spent, on stop (every other time after
// a pause); a crash, a sanitizer
// finding or a stop that does not stop is a failure. The input in hand is
// kept in fuzz-current.lua (a crash leaves it there) and each failing input
// in fuzz-failure-N.lua, both in the artifact folder.
//
//   fuzz_script_runtime CORPUS_FOLDER [--seconds S] [--seed N] [--artifacts FOLDER]
//
// In a script, FUZZ_SERVICE names a loopback JSON-RPC service whose answers
// are hostile (deep nesting, big texts, no JSON), FUZZ_SILENT one that takes
// connections and never answers.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "loopback_services.h"
#include "script_runtime.h"
#include "simulated_controller.h"

namespace {

namespace fs = std::filesystem;
using controller_sim_tests::SilentService;
using nlohmann::json;

// A run's own end may take this long; then it is paused (every other
// time) and stopped.
constexpr std::chrono::milliseconds kRunTime{500};
// A paused run gets this long to settle; stop follows whether or not it did.
constexpr std::chrono::milliseconds kPauseTime{200};
// A stop ends a run within this time: a hook takes up to 3 s, the
// end-of-run switch-off of a silent service up to 5 s.
constexpr std::chrono::seconds kStopTime{15};

// A loopback service whose answers rotate through a fixed list. The rotation goes on from run to
// run, so which answer a script gets depends on how many calls earlier scripts made.
class HostileService
{
public:
    HostileService()
    {
        // Nesting 60 and 100,000 levels deep, a string of 1,048,576 characters, a number beyond
        // the range of a double, an ordinary object, text that is no JSON, and a plain 0.
        const std::vector<std::string> answers = {std::string(60, '[') + "1" + std::string(60, ']'),
            std::string(100000, '[') + std::string(100000, ']'), "\"" + std::string(1 << 20, 'x') + "\"", "1e999",
            "{\"a\":{\"b\":[1,2,{\"c\":null}]}}", "not json", "0"};
        server_.Post("/jsonrpc", [answers, this](const httplib::Request& request, httplib::Response& response) {
            // A mutated script can send a body that does not parse or has no id; it is answered
            // too, under id 1.
            std::string id = "1";
            try {
                id = json::parse(request.body).at("id").dump();
            } catch (const std::exception&) { }
            // The counter is atomic because the server may handle requests on several threads.
            // With seven answers, calls 0 and 7 both get the first.
            const std::string& answer = answers[next_++ % answers.size()];
            // The answer is spliced in as text, since a JSON library would not write out 1e999 or
            // unusual nesting as it stands. Only "not json" goes out without the JSON-RPC
            // envelope.
            response.set_content(
                answer == "not json" ? answer : R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":)" + answer + "}",
                "application/json");
        });
        // Binding comes before the thread starts, so url() has the real port once the constructor
        // returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~HostileService()
    {
        // Stopping the server makes listen_after_bind return; without it the join would wait
        // forever.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/jsonrpc"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::atomic<size_t> next_{0};
    std::thread thread_;
};

void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search goes on behind the inserted text, so a replacement that contains `what` is not
    // replaced again. `what` must not be empty, or the loop would never end.
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text has left the program's
    // buffers before the caller goes on, and a later crash does not lose it.
    std::ofstream(path, std::ios::binary) << text;
}

// Runs every input on one controller and one runtime, one after the other, so state left by one
// script can meet the next.
class Fuzzer
{
public:
    Fuzzer(fs::path artifacts, unsigned seed)
        : artifacts_(std::move(artifacts))
        , random_(seed)
    {
        std::string why;
        // A refused option throws, and main does not catch it: the program ends before any script
        // runs under other limits.
        if (!runtime().setOptions({{"cycle_budget", 200000}, {"memory_limit", 64 << 20}}, why))
            throw std::runtime_error(why);
    }

    // False when the run did not end on stop.
    bool run(const std::string& input)
    {
        // Kept before the placeholders are replaced: the services' ports change from process to
        // process, so only this form can be replayed later.
        writeFile(artifacts_ / "fuzz-current.lua", input);
        std::string script = input;
        replaceAll(script, "FUZZ_SERVICE", hostile_.url());
        replaceAll(script, "FUZZ_SILENT", silent_.url());
        std::string why, compileError;
        // A compile error is not looked at; only a false from load or play counts as a failure.
        if (!runtime().load(script, why, compileError) || !runtime().play(why)) {
            std::cerr << "fuzz: the runtime refused a script while idle: " << why << "\n";
            return keepFailure(input);
        }
        if (!runtime().waitUntilIdle(kRunTime)) {
            // Counts interrupted runs alone: the first is stopped directly, the second paused
            // first, the third stopped directly again.
            if (++interrupted_ % 2 == 0) {
                runtime().pause();
                runtime().waitUntilIdle(kPauseTime);
            }
            runtime().stop();
            if (!runtime().waitUntilIdle(kStopTime)) {
                std::cerr << "fuzz: the run goes on after stop\n";
                return keepFailure(input);
            }
        }
        // Runs that failed have returned before this, so runs() leaves them out.
        ++runs_;
        return true;
    }

    // Makes one to four random edits to a copy of a corpus text. The corpus must not be empty, and
    // mutants are not added to it.
    std::string mutate(const std::vector<std::string>& corpus)
    {
        // Fragments of syntax beside calls chosen to be awkward: long work inside a single library
        // call, hooks that never return, finalizers, and errors that look like the runtime's own.
        static const std::vector<std::string> words = {" ", "\n", "local arc_port = ", "99999999999", "-", "(", ")",
            "{", "}", "[", "]", "=", "..", "end", "function", "while true do ", "sync()", "sleep(0.01)",
            "setmetatable({}, {__gc = function() end})", "string.rep('a', 1 << 20)", "error('script:1: x', 0)",
            "sched.jsonrpc.proxy('FUZZ_SERVICE')", "textmsg(", "warn('@on')", "thread(function() sync() end, 'T')",
            "moveLine(getTargetTcpPose(), 1, 0.1, 0, 0)", "setStandardDigitalOutput(0, true)", "abort()",
            "string.find(string.rep('a', 500), '.-.-b')", "table.move({}, 1, 1e9, 2)",
            "function app:call_after_stop(n) while true do sleep(0) end end",
            "function app:call_after_pause(n) while true do sync() end end", "table.sort({'b', 'a'})",
            "string.rep('x', 1 << 16):find(string.rep('x', 1 << 12), 1, true)", "#", "%", "'", "\""};
        std::string text = corpus[pick(corpus.size())];
        const int edits = 1 + static_cast<int>(pick(4));
        for (int i = 0; i < edits; ++i) {
            // The range includes the end of the text: for 10 characters, 0 to 10. Inserting and
            // erasing accept that position; the bit flip has to clamp it.
            const size_t at = pick(text.size() + 1);
            switch (pick(6)) {
            case 0:
                if (!text.empty())
                    text[std::min(at, text.size() - 1)] ^= static_cast<char>(1u << pick(8));
                break;
            case 1:
                text.insert(at, words[pick(words.size())]);
                break;
            case 2:
                text.erase(at, pick(16));
                break;
            case 3: {
                // Repeats up to 63 characters up to 999 times, which can turn a single bracket
                // into deep nesting. The size is checked before each insertion, so the text can
                // pass 1 MiB by less than one chunk.
                const std::string chunk = text.substr(at, pick(64));
                for (size_t n = pick(1000); n > 0 && text.size() < (1u << 20); --n)
                    text.insert(at, chunk);
                break;
            }
            case 4: {
                const std::string& other = corpus[pick(corpus.size())];
                const size_t from = pick(other.size() + 1);
                text.insert(at, other.substr(from, pick(256)));
                break;
            }
            default:
                text.insert(at, std::string(pick(50000), ' '));
                break;
            }
        }
        return text;
    }

    int runs() const { return runs_; }

private:
    controller_sim::ScriptRuntime& runtime() { return controller_.runtime(); }

    // A number from 0 to below - 1, so pick(4) gives 0 to 3. Zero is handled apart because below -
    // 1 would wrap round to the largest size_t.
    size_t pick(size_t below) { return below == 0 ? 0 : std::uniform_int_distribution<size_t>(0, below - 1)(random_); }

    bool keepFailure(const std::string& input)
    {
        // Numbering starts at 1 in each process, so a later run in the same folder overwrites
        // these files.
        const fs::path path = artifacts_ / ("fuzz-failure-" + std::to_string(++failures_) + ".lua");
        writeFile(path, input);
        std::cerr << "fuzz: input kept in " << path << "\n";
        return false;
    }

    controller_sim::SimulatedController controller_{controller_sim::SimSettings{}};
    HostileService hostile_;
    SilentService silent_;
    fs::path artifacts_;
    std::mt19937_64 random_;
    int runs_ = 0;
    int failures_ = 0;
    int interrupted_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: fuzz_script_runtime CORPUS_FOLDER [--seconds S] [--seed N] [--artifacts FOLDER]\n";
        return 2;
    }
    const fs::path corpusFolder = argv[1];
    // Left at 0, only the corpus is replayed.
    double seconds = 0;
    unsigned seed = static_cast<unsigned>(std::random_device{}());
    fs::path artifacts = fs::current_path();
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds")
            seconds = std::stod(argv[i + 1]);
        else if (option == "--seed")
            seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
        else if (option == "--artifacts")
            artifacts = argv[i + 1];
        else {
            std::cerr << "fuzz: unknown option " << option << "\n";
            return 2;
        }
    }
    // Must come before the first run: an ofstream does not create missing folders.
    fs::create_directories(artifacts);
    std::vector<std::string> corpus;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpusFolder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Folder iteration has no fixed order, and mutate picks texts by index, so a seed repeats its
    // sequence of mutants only with the files sorted.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::cerr << "fuzz: no corpus in " << corpusFolder << "\n";
        return 2;
    }
    Fuzzer fuzzer(artifacts, seed);
    bool passed = true;
    for (const auto& file : files) {
        // Added before it runs, so a file that fails still serves as a source of mutants.
        corpus.push_back(readFile(file));
        if (!fuzzer.run(corpus.back())) {
            std::cerr << "fuzz: corpus file " << file << " failed\n";
            passed = false;
        }
    }
    std::cout << "fuzz: seed " << seed << ", " << files.size() << " corpus files replayed" << std::endl;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The time is checked between inputs only, so the last one may run past it. The run stands
    // left of && so that an earlier failure does not keep later inputs from running.
    while (std::chrono::steady_clock::now() < end)
        passed = fuzzer.run(fuzzer.mutate(corpus)) && passed;
    std::cout << "fuzz: " << fuzzer.runs() << " runs, " << (passed ? "no failure" : "FAILURES") << std::endl;
    return passed ? 0 : 1;
}
