// Round-trip latency and calls per second of weld_agent for getCurrent and
// setCurrent against controller_sim. A call makes two hops (client to
// weld_agent, weld_agent to the controller), so each is printed beside the
// sum of the two bare hops measured in the same run: a bare cpp-httplib echo
// server and the bare SDK call to the simulated controller. A second run
// with 8 concurrent clients gives calls per second beside 8 clients on the
// bare echo. Not a test: run it by hand,
//   <build>/tests/weld_agent_benchmark
// (needs the fixed controller ports free).

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <httplib.h>
#include <jsonrpccxx/cpp_http_lib_client_connector.h>

#include <device/controller_credentials.h>
#include <velk_sdk/register_control.h>
#include <velk_sdk/rpc_client.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kAgentPort = 30303;

// Seconds per call of each benchmark's last run, for the ratios at the end.
std::map<std::string, double>& secondsPerCall()
{
    static std::map<std::string, double> measured;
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
        secondsPerCall()[name] = elapsed.count() / static_cast<double>(state.iterations());
}

void roundTrips(benchmark::State& state, const std::string& name, int port, const std::string& body)
{
    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", port);
    timeCalls(state, name, [&] { benchmark::DoNotOptimize(connector.Send(body)); });
}

int echoPort = 0;
// The bare second hop: weld_agent's SDK requests, made directly.
tesk::velk_sdk::RpcClient* controller = nullptr;

void BM_SdkGetCurrent(benchmark::State& state)
{
    auto registers = controller->getRegisterControl();
    timeCalls(
        state, "sdk getCurrent", [&] { benchmark::DoNotOptimize(registers->modbusGetSignalStatus("GETCURRENTADDR")); });
}
void BM_SdkSetCurrent(benchmark::State& state)
{
    auto registers = controller->getRegisterControl();
    const std::vector<uint8_t> write = {0x00, 0x02, 0x53, 0xC7}; // register 2 := 180 A
    timeCalls(state, "sdk setCurrent",
        [&] { benchmark::DoNotOptimize(registers->modbusSendCustomCommand("192.168.0.2,502", 1, 6, write)); });
}

void BM_HttpEcho(benchmark::State& state)
{
    roundTrips(state, "echo", echoPort, R"({"jsonrpc":"2.0","id":1,"method":"getCurrent","params":[]})");
}
void BM_AgentGetCurrent(benchmark::State& state)
{
    roundTrips(state, "getCurrent", kAgentPort, R"({"jsonrpc":"2.0","id":1,"method":"getCurrent","params":[]})");
}
void BM_AgentSetCurrent(benchmark::State& state)
{
    roundTrips(state, "setCurrent", kAgentPort, R"({"jsonrpc":"2.0","id":1,"method":"setCurrent","params":[180]})");
}

constexpr int kClients = 8;

BENCHMARK(BM_HttpEcho)->Name("echo")->UseRealTime();
BENCHMARK(BM_SdkGetCurrent)->Name("sdk getCurrent")->UseRealTime();
BENCHMARK(BM_SdkSetCurrent)->Name("sdk setCurrent")->UseRealTime();
BENCHMARK(BM_AgentGetCurrent)->Name("getCurrent")->UseRealTime();
BENCHMARK(BM_AgentSetCurrent)->Name("setCurrent")->UseRealTime();

// Calls per second of `clients` concurrent clients, each with its own
// connection, calling for a fixed time.
double concurrentCallsPerSecond(int port, const std::string& body, int clients)
{
    const auto length = std::chrono::seconds(2);
    std::atomic<long long> calls{0};
    std::vector<std::thread> threads;
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", port);
            while (std::chrono::steady_clock::now() - start < length) {
                connector.Send(body);
                ++calls;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<double>(calls) / elapsed.count();
}

// What a method costs beside its two bare hops, and with 8 clients beside 8
// clients on the bare echo.
void report()
{
    const auto& measured = secondsPerCall();
    const auto time = [&](const std::string& name) {
        const auto found = measured.find(name);
        return found == measured.end() ? 0.0 : found->second;
    };
    const double echo = time("echo");
    for (const std::string name : {"getCurrent", "setCurrent"}) {
        const double agent = time(name);
        const double sdk = time("sdk " + name);
        if (agent > 0 && echo > 0 && sdk > 0)
            std::printf("%s: %.1f us per call; bare hops %.1f us (echo %.1f + SDK %.1f), %.2fx their sum\n",
                name.c_str(), agent * 1e6, (echo + sdk) * 1e6, echo * 1e6, sdk * 1e6, agent / (echo + sdk));
    }
    const std::string getCurrent = R"({"jsonrpc":"2.0","id":1,"method":"getCurrent","params":[]})";
    const std::string setCurrent = R"({"jsonrpc":"2.0","id":1,"method":"setCurrent","params":[180]})";
    const double bareEcho = concurrentCallsPerSecond(echoPort, getCurrent, kClients);
    for (const auto& [name, body] :
        {std::pair<const char*, std::string>{"getCurrent", getCurrent}, {"setCurrent", setCurrent}})
        std::printf("%s, %d clients: %.0f calls/s; bare echo, %d clients: %.0f calls/s\n", name, kClients,
            concurrentCallsPerSecond(kAgentPort, body, kClients), kClients, bareEcho);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("WELD_BIN_DIR", WELD_AGENT_TEST_BIN_DIR, 0);
    setenv("WELD_TEST_ARTIFACTS", WELD_AGENT_TEST_ARTIFACTS, 0);
    benchmark::Initialize(&argc, argv);

    // The bare HTTP server: answers the body it receives.
    httplib::Server echo;
    echo.Post("/jsonrpc", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.body, "application/json");
    });
    echoPort = echo.bind_to_any_port("127.0.0.1");
    std::thread echoThread([&] { echo.listen_after_bind(); });

    controller_sim_testing::ControllerSimProcess sim;
    controller_sim_testing::ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
    std::string why;
    if (!sim.start(&why) || !agent.start(&why)
        || !controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10))) {
        std::fprintf(stderr, "cannot start controller_sim and weld_agent: %s\n", why.c_str());
        echo.stop();
        echoThread.join();
        return 1;
    }
    // Let weld_agent log in and register the welder's signals.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim.admin().modbus()["signals"].size() < 14 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // The bare SDK hop on the other SDK port, logged in as weld_agent is.
    tesk::velk_sdk::RpcClient sdk;
    const auto login = weld_agent::ControllerCredentials::fromEnvironment();
    if (sdk.connect("127.0.0.1", 30000) != 0 || sdk.login(login.user, login.password) != 0) {
        std::fprintf(stderr, "cannot log into controller_sim\n");
    } else {
        controller = &sdk;
        benchmark::RunSpecifiedBenchmarks();
        report();
    }
    agent.kill();
    sim.stop();
    echo.stop();
    echoThread.join();
    benchmark::Shutdown();
    return 0;
}
