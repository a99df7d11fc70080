// Round-trip latency and calls per second of weld_agent for getCurrent and
// setCurrent against controller_sim, beside a bare cpp-httplib echo server
// measured in the same run. Not a test: run it by hand,
//   <build>/tests/weld_agent_benchmark
// (needs the fixed controller ports free).

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <httplib.h>
#include <jsonrpccxx/cpp_http_lib_client_connector.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int kAgentPort = 30303;

// Seconds per call of each benchmark's last run, for the ratios at the end.
std::map<std::string, double> &secondsPerCall() {
  static std::map<std::string, double> measured;
  return measured;
}

void roundTrips(benchmark::State &state, const std::string &name, int port, const std::string &body) {
  jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", port);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    benchmark::DoNotOptimize(connector.Send(body));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  state.SetItemsProcessed(state.iterations());
  if (state.iterations() > 0)
    secondsPerCall()[name] = elapsed.count() / static_cast<double>(state.iterations());
}

int echoPort = 0;

void BM_HttpEcho(benchmark::State &state) {
  roundTrips(state, "echo", echoPort, R"({"jsonrpc":"2.0","id":1,"method":"getCurrent","params":[]})");
}
void BM_AgentGetCurrent(benchmark::State &state) {
  roundTrips(state, "getCurrent", kAgentPort, R"({"jsonrpc":"2.0","id":1,"method":"getCurrent","params":[]})");
}
void BM_AgentSetCurrent(benchmark::State &state) {
  roundTrips(state, "setCurrent", kAgentPort, R"({"jsonrpc":"2.0","id":1,"method":"setCurrent","params":[180]})");
}

BENCHMARK(BM_HttpEcho)->Name("echo")->UseRealTime();
BENCHMARK(BM_AgentGetCurrent)->Name("getCurrent")->UseRealTime();
BENCHMARK(BM_AgentSetCurrent)->Name("setCurrent")->UseRealTime();

} // namespace

int main(int argc, char **argv) {
  setenv("WELD_BIN_DIR", WELD_AGENT_TEST_BIN_DIR, 0);
  setenv("WELD_TEST_ARTIFACTS", WELD_AGENT_TEST_ARTIFACTS, 0);
  benchmark::Initialize(&argc, argv);

  // The bare HTTP server: answers the body it receives.
  httplib::Server echo;
  echo.Post("/jsonrpc", [](const httplib::Request &request, httplib::Response &response) {
    response.set_content(request.body, "application/json");
  });
  echoPort = echo.bind_to_any_port("127.0.0.1");
  std::thread echoThread([&] { echo.listen_after_bind(); });

  controller_sim_testing::ControllerSimProcess sim;
  controller_sim_testing::ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
  std::string why;
  if (!sim.start(&why) || !agent.start(&why) ||
      !controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10))) {
    std::fprintf(stderr, "cannot start controller_sim and weld_agent: %s\n", why.c_str());
    echo.stop();
    echoThread.join();
    return 1;
  }
  // Let weld_agent log in and register the welder's signals.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sim.admin().modbus()["signals"].size() < 14 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  benchmark::RunSpecifiedBenchmarks();

  const auto &measured = secondsPerCall();
  const auto echoTime = measured.find("echo");
  if (echoTime != measured.end()) {
    for (const char *name : {"getCurrent", "setCurrent"}) {
      const auto found = measured.find(name);
      if (found == measured.end())
        continue;
      std::printf("%s: %.1f us per call, %.0f calls/s, %.1fx the bare HTTP echo (%.1f us)\n", name,
                  found->second * 1e6, 1.0 / found->second, found->second / echoTime->second,
                  echoTime->second * 1e6);
    }
  }
  agent.kill();
  sim.stop();
  echo.stop();
  echoThread.join();
  benchmark::Shutdown();
  return 0;
}
