// Round-trip latency and calls per second of weld_agent for getCurrent and
// setCurrent against controller_sim, each on a fresh connection per call and
// on one kept-alive connection, and each repeated (min and median printed).
// A call makes two hops (client to weld_agent, weld_agent to the
// controller), so each is printed beside the minimal chain, a bare cpp-httplib
// server whose handler makes the same SDK call, which is what two hops cost at
// least, and beside its two bare hops measured in the same run: a bare
// cpp-httplib echo server and the bare SDK call to the simulated controller.
// The minimal chain runs as a process of its own, as weld_agent does (this
// program started again with --minimal-chain), so that both pay the same
// hops between processes.
// Then crowds of 1, 8 and 40 concurrent clients, each on a kept-alive
// connection of its own, give calls per second and the median latency of
// weld_agent beside the minimal chain and the bare echo, on setCurrent: a
// call no two callers can share, so that both make one controller request
// a call (readings that wait together at weld_agent share one request,
// which the minimal chain does not do: a crowd of getCurrent would measure
// that, not the chain). The minimal chain serves every connection at once,
// as weld_agent does (the HTTP library's default pool would serve 8 of 40
// kept-alive clients and leave the others waiting). Last, a reading of the
// current behind 8 callers of setCurrent beside a controller that answers
// in 0.2 s: how long it waits, median and longest, which weld_agent's
// README states. "sdk alone" is the SDK's own cost of a request:
// against a controller stand-in in this process that answers at once, so
// that what the client does around the wire (the hand-over of a request to
// another thread, say) is not hidden by the controller's work.
// Not a test: run it by hand, in a network namespace of its own (it needs
// the fixed controller ports and weld_agent's port free):
//   unshare -n sh -c 'ip link set lo up; <build>/tests/weld_agent_benchmark'
// (--benchmark_filter=none leaves the single calls out, the crowds in).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <device/controller_credentials.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <velk_sdk/register_control.h>
#include <velk_sdk/rpc_client.h>

namespace {

constexpr int kAgentPort = 30303;
constexpr int kRepetitions = 5;
constexpr int kCrowds[] = {1, 8, 40};
// Each crowd figure is the median of so many runs of 2 s, weld_agent's and
// the chain's taking turns, so that a burst of load elsewhere on the
// machine does not decide the ratio.
constexpr int kCrowdRuns = 3;

const std::string kGetCurrent = R"({"jsonrpc":"2.0","id":1,"method":"getCurrent","params":[]})";
const std::string kSetCurrent = R"({"jsonrpc":"2.0","id":1,"method":"setCurrent","params":[180]})";

// Seconds per call of each repetition of each benchmark, for the figures at
// the end.
std::map<std::string, std::vector<double>>& secondsPerCall()
{
    static std::map<std::string, std::vector<double>> measured;
    return measured;
}

template <typename Call>
void timeCalls(benchmark::State& state, const std::string& name, Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        call();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations());
    if (state.iterations() > 0)
        secondsPerCall()[name].push_back(elapsed.count() / static_cast<double>(state.iterations()));
}

// Posts `body` to the port: a connection per call, as a client without
// keep-alive makes, or one connection kept for all calls.
void roundTrips(benchmark::State& state, const std::string& name, int port, const std::string& body, bool keepAlive)
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(keepAlive);
    client.set_tcp_nodelay(true);
    timeCalls(state, name, [&] {
        auto reply = client.Post("/jsonrpc", body, "application/json");
        if (!reply || reply->status != 200)
            state.SkipWithError("no answer");
        else
            benchmark::DoNotOptimize(reply->body);
    });
}

int echoPort = 0;
int chainPort = 0;
// The SDK logged into the controller stand-in that answers at once.
tesk::velk_sdk::RpcClient* bareController = nullptr;
// The bare second hop: weld_agent's SDK requests, made directly.
tesk::velk_sdk::RpcClient* controller = nullptr;

// The SDK request each method makes, as weld_agent makes it.
std::string sdkCall(const std::string& method)
{
    auto registers = controller->getRegisterControl();
    if (method == "getCurrent")
        return std::to_string(registers->modbusGetSignalStatus("GETCURRENTADDR"));
    const std::vector<uint8_t> write = {0x00, 0x02, 0x53, 0xC7}; // register 2 := 180 A
    return std::to_string(registers->modbusSendCustomCommand("192.168.0.2,502", 1, 6, write));
}

void registerBenchmarks()
{
    const auto add = [](const std::string& name, auto function) {
        benchmark::RegisterBenchmark(name.c_str(), function)->UseRealTime()->Repetitions(kRepetitions);
    };
    for (const bool keepAlive : {false, true}) {
        const std::string kind = keepAlive ? " keep-alive" : " fresh";
        add("echo" + kind,
            [=](benchmark::State& state) { roundTrips(state, "echo" + kind, echoPort, kGetCurrent, keepAlive); });
    }
    add("sdk alone", [](benchmark::State& state) {
        const auto registers = bareController->getRegisterControl();
        timeCalls(state, "sdk alone", [&] { benchmark::DoNotOptimize(registers->modbusSetOutputSignal("X", 0)); });
    });
    for (const std::string method : {"getCurrent", "setCurrent"}) {
        add("sdk " + method, [=](benchmark::State& state) {
            timeCalls(state, "sdk " + method, [&] { benchmark::DoNotOptimize(sdkCall(method)); });
        });
        const std::string body = method == "getCurrent" ? kGetCurrent : kSetCurrent;
        for (const bool keepAlive : {false, true}) {
            const std::string kind = keepAlive ? " keep-alive" : " fresh";
            add("chain " + method + kind, [=](benchmark::State& state) {
                roundTrips(state, "chain " + method + kind, chainPort, body, keepAlive);
            });
            add(method + kind,
                [=](benchmark::State& state) { roundTrips(state, method + kind, kAgentPort, body, keepAlive); });
        }
    }
}

// What a crowd of clients got: calls per second, the median time a call
// took, and the fewest calls one client had answered (a server that serves
// only some of the connections at once starves the others).
struct CrowdFigure
{
    double callsPerSecond = 0;
    double medianMs = 0;
    std::size_t fewest = 0;
};

// `clients` concurrent clients, each with a kept-alive connection of its
// own, calling for a fixed time.
CrowdFigure crowd(int port, const std::string& body, int clients)
{
    const auto length = std::chrono::seconds(2);
    std::vector<std::vector<double>> took(clients);
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            while (std::chrono::steady_clock::now() - start < length) {
                const auto asked = std::chrono::steady_clock::now();
                if (client.Post("/jsonrpc", body, "application/json"))
                    took[c].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::vector<double> all;
    std::size_t fewest = took.front().size();
    for (const auto& mine : took) {
        all.insert(all.end(), mine.begin(), mine.end());
        fewest = std::min(fewest, mine.size());
    }
    if (all.empty())
        return {};
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    return {static_cast<double>(all.size()) / elapsed.count(), all[all.size() / 2], fewest};
}

CrowdFigure medianOf(std::vector<CrowdFigure> figures)
{
    std::sort(figures.begin(), figures.end(),
        [](const CrowdFigure& a, const CrowdFigure& b) { return a.callsPerSecond < b.callsPerSecond; });
    return figures[figures.size() / 2];
}

struct Figure
{
    double min = 0;
    double median = 0;
};

Figure figureOf(const std::string& name)
{
    const auto found = secondsPerCall().find(name);
    if (found == secondsPerCall().end() || found->second.empty())
        return {};
    std::vector<double> runs = found->second;
    std::sort(runs.begin(), runs.end());
    const std::size_t middle = runs.size() / 2;
    const double median = runs.size() % 2 ? runs[middle] : (runs[middle - 1] + runs[middle]) / 2;
    return {runs.front(), median};
}

// Each method beside the minimal chain and its two bare hops, then crowds
// of clients on each.
void report()
{
    std::printf("\nmicroseconds per call, min / median of %d runs\n", kRepetitions);
    const Figure alone = figureOf("sdk alone");
    std::printf("SDK alone, a controller that answers at once: %.1f / %.1f\n", alone.min * 1e6, alone.median * 1e6);
    for (const std::string method : {"getCurrent", "setCurrent"}) {
        const Figure sdk = figureOf("sdk " + method);
        for (const std::string kind : {" fresh", " keep-alive"}) {
            const Figure agent = figureOf(method + kind);
            const Figure chain = figureOf("chain " + method + kind);
            const Figure echo = figureOf("echo" + kind);
            if (agent.median <= 0 || chain.median <= 0)
                continue;
            std::printf("%s,%s: agent %.1f / %.1f; minimal chain %.1f / %.1f (agent %.2fx); "
                        "bare hops echo %.1f / %.1f + SDK %.1f / %.1f\n",
                method.c_str(), kind.c_str(), agent.min * 1e6, agent.median * 1e6, chain.min * 1e6, chain.median * 1e6,
                agent.median / chain.median, echo.min * 1e6, echo.median * 1e6, sdk.min * 1e6, sdk.median * 1e6);
        }
    }
    std::printf("\nsetCurrent on kept-alive connections: calls per second (median milliseconds a call, fewest "
                "calls of one client), median of %d runs\n",
        kCrowdRuns);
    for (const int clients : kCrowds) {
        std::vector<CrowdFigure> agent;
        std::vector<CrowdFigure> chain;
        for (int run = 0; run < kCrowdRuns; ++run) {
            agent.push_back(crowd(kAgentPort, kSetCurrent, clients));
            chain.push_back(crowd(chainPort, kSetCurrent, clients));
        }
        const CrowdFigure a = medianOf(agent);
        const CrowdFigure c = medianOf(chain);
        const CrowdFigure echo = crowd(echoPort, kSetCurrent, clients);
        std::printf("%2d clients: agent %.0f (%.2f, fewest %zu); minimal chain %.0f (%.2f, fewest %zu) (agent %.2fx); "
                    "bare echo %.0f (%.2f)\n",
            clients, a.callsPerSecond, a.medianMs, a.fewest, c.callsPerSecond, c.medianMs, c.fewest,
            c.callsPerSecond > 0 ? a.callsPerSecond / c.callsPerSecond : 0.0, echo.callsPerSecond, echo.medianMs);
    }
}

// A reading of the current behind `callers` callers of setCurrent, each
// calling again as soon as it has its answer, beside a controller that
// answers in `answerMs`: the seconds each reading took, from its asking to
// its answer.
std::vector<double> readingsBehindCallers(
    controller_sim_testing::ControllerSimProcess& sim, int callers, int answerMs, int readings)
{
    sim.admin().setResponseDelay(answerMs);
    std::atomic<bool> calling{true};
    std::vector<std::thread> threads;
    for (int c = 0; c < callers; ++c) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", kAgentPort);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(std::chrono::seconds(30));
            while (calling)
                client.Post("/jsonrpc", kSetCurrent, "application/json");
        });
    }
    // Once every caller waits at the controller.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * answerMs * (callers + 1)));
    httplib::Client reader("127.0.0.1", kAgentPort);
    reader.set_keep_alive(true);
    reader.set_tcp_nodelay(true);
    reader.set_read_timeout(std::chrono::seconds(30));
    std::vector<double> took;
    for (int r = 0; r < readings; ++r) {
        const auto asked = std::chrono::steady_clock::now();
        if (reader.Post("/jsonrpc", kGetCurrent, "application/json"))
            took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
        // Asked at another moment of the request under way each time.
        std::this_thread::sleep_for(std::chrono::milliseconds(answerMs * (r % 7) / 7));
    }
    calling = false;
    for (auto& thread : threads)
        thread.join();
    sim.admin().setResponseDelay(0);
    return took;
}

void reportReadingBehindCallers(controller_sim_testing::ControllerSimProcess& sim)
{
    constexpr int kCallers = 8;
    constexpr int kAnswerMs = 200;
    std::vector<double> took = readingsBehindCallers(sim, kCallers, kAnswerMs, 60);
    if (took.empty()) {
        std::printf("\na reading behind %d callers: no answer\n", kCallers);
        return;
    }
    std::sort(took.begin(), took.end());
    std::printf("\na reading of the current behind %d callers of setCurrent, the controller answering in %d ms: "
                "median %.2f s, longest %.2f s, of %zu\n",
        kCallers, kAnswerMs, took[took.size() / 2], took.back(), took.size());
}

} // namespace

// Logs into the simulated controller on the other SDK port, as weld_agent
// is logged in on its own.
bool logIn(tesk::velk_sdk::RpcClient& sdk)
{
    const auto login = weld_agent::ControllerCredentials::fromEnvironment();
    return sdk.connect("127.0.0.1", 30000) == 0 && sdk.login(login.user, login.password) == 0;
}

constexpr char kChainListening[] = "minimal chain on port ";

// The minimal chain's process: a bare HTTP server making the method's SDK
// call, until it is ended.
int serveMinimalChain()
{
    tesk::velk_sdk::RpcClient sdk;
    if (!logIn(sdk)) {
        std::fprintf(stderr, "cannot log into controller_sim\n");
        return 1;
    }
    controller = &sdk;
    // Without Nagle's delay, as weld_agent answers: a kept-alive call would
    // otherwise wait for a delayed acknowledgement.
    httplib::Server chain;
    chain.set_tcp_nodelay(true);
    // A thread for every client of the largest crowd, and some: the
    // library's default pool serves only so many kept-alive connections at
    // once and leaves the others waiting however quick the calls are.
    chain.new_task_queue = [] { return new httplib::ThreadPool(2 * kCrowds[std::size(kCrowds) - 1]); };
    chain.Post("/jsonrpc", [](const httplib::Request& request, httplib::Response& response) {
        const std::string method = request.body.find("getCurrent") != std::string::npos ? "getCurrent" : "setCurrent";
        response.set_content(R"({"jsonrpc":"2.0","id":1,"result":)" + sdkCall(method) + "}", "application/json");
    });
    const int port = chain.bind_to_any_port("127.0.0.1");
    std::printf("%s%d\n", kChainListening, port);
    std::fflush(stdout);
    chain.listen_after_bind();
    return 0;
}

// Starts the minimal chain's process; its port, or 0.
int startMinimalChain(controller_sim_testing::ChildProcess& chain)
{
    if (!chain.start() || !chain.waitForOutput("\n", std::chrono::seconds(10)))
        return 0;
    const std::string output = chain.output();
    const auto at = output.find(kChainListening);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + sizeof kChainListening - 1);
}

int main(int argc, char** argv)
{
    setenv("WELD_BIN_DIR", WELD_AGENT_TEST_BIN_DIR, 0);
    setenv("WELD_TEST_ARTIFACTS", WELD_AGENT_TEST_ARTIFACTS, 0);
    if (argc > 1 && std::string(argv[1]) == "--minimal-chain")
        return serveMinimalChain();
    benchmark::Initialize(&argc, argv);

    // The bare HTTP server: answers the body it receives.
    // Both bare servers answer without Nagle's delay, as weld_agent does:
    // a kept-alive call would otherwise wait for a delayed acknowledgement.
    httplib::Server echo;
    echo.set_tcp_nodelay(true);
    echo.Post("/jsonrpc", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "application/json");
    });
    echoPort = echo.bind_to_any_port("127.0.0.1");
    std::thread echoThread([&] { echo.listen_after_bind(); });

    // The controller stand-in: the SDK's handshake and login, and 0 to
    // every other call.
    httplib::Server controllerStandIn;
    controllerStandIn.set_tcp_nodelay(true);
    controllerStandIn.Post("/jsonrpc", [](const httplib::Request& request, httplib::Response& response) {
        const auto call = nlohmann::json::parse(request.body, nullptr, false);
        const std::string method = call.is_object() ? call.value("method", std::string()) : std::string();
        const nlohmann::json result = method == "hello" ? nlohmann::json{{"version", "2.3"}}
            : method == "login"                        ? nlohmann::json{{"session", "bench"}}
                                                       : nlohmann::json(0);
        const nlohmann::json id = call.is_object() ? call.value("id", nlohmann::json()) : nlohmann::json();
        response.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}.dump(),
            "application/json");
    });
    const int standInPort = controllerStandIn.bind_to_any_port("127.0.0.1");
    std::thread standInThread([&] { controllerStandIn.listen_after_bind(); });

    const auto stopBareServers = [&] {
        echo.stop();
        echoThread.join();
        controllerStandIn.stop();
        standInThread.join();
    };

    controller_sim_testing::ControllerSimProcess sim;
    controller_sim_testing::ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
    std::string why;
    if (!sim.start(&why) || !agent.start(&why)
        || !controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10))) {
        std::fprintf(stderr, "cannot start controller_sim and weld_agent: %s\n", why.c_str());
        stopBareServers();
        return 1;
    }
    // Let weld_agent log in and register the welder's signals.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim.admin().modbus()["signals"].size() < 14 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // The bare SDK hop on the other SDK port, logged in as weld_agent is;
    // the minimal chain in a process of its own.
    tesk::velk_sdk::RpcClient sdk;
    tesk::velk_sdk::RpcClient standInSdk;
    bareController = &standInSdk;
    controller_sim_testing::ChildProcess chain({"/proc/self/exe", {"--minimal-chain"}, {}, ""});
    if (standInSdk.connect("127.0.0.1", standInPort) != 0 || standInSdk.login("velk", "bench") != 0) {
        std::fprintf(stderr, "cannot log into the controller stand-in\n");
    } else if (!logIn(sdk) || (chainPort = startMinimalChain(chain)) == 0) {
        std::fprintf(stderr, "cannot log into controller_sim or start the minimal chain: %s\n", chain.output().c_str());
    } else {
        controller = &sdk;
        registerBenchmarks();
        benchmark::RunSpecifiedBenchmarks();
        report();
        reportReadingBehindCallers(sim);
    }
    chain.kill();
    agent.kill();
    sim.stop();
    stopBareServers();
    benchmark::Shutdown();
    return 0;
}
