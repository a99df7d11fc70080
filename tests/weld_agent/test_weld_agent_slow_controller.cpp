// weld_agent beside a controller that answers late, and its orderly end on
// SIGTERM and SIGINT.

#include "agent_with_controller.h"

#include <signal.h>

#include <array>
#include <chrono>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using namespace agent_test;

namespace {

using SlowController = AgentWithController;

// The controller's request time-out in weld_agent, plus a margin for the
// HTTP hop and a busy machine. Not a speed goal: before, calls queued behind
// the loop for several time-outs (22 s and 40 s).
constexpr auto kAnswerBound = std::chrono::milliseconds(5000 + 1500);

struct Call
{
    const char* method;
    json params;
};

// What the robot script and the installation screen send during a weld.
const std::array<Call, 8> kCalls = {{
    {"getCurrent", json::array()},
    {"setWeldingStatus", {2}},
    {"getVoltage", json::array()},
    {"setCurrent", {120}},
    {"getArcSuccessful", json::array()},
    {"setGasStatus", {2}},
    {"isHostAccesible", json::array()},
    {"addAllModbusSignal", json::array()},
}};

// One call with a client that waits long enough to see how long it took.
std::pair<json, std::chrono::milliseconds> timedCall(const Call& call)
{
    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", kAgentPort);
    connector.SetTimeout(std::chrono::seconds(60));
    const json request = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", call.method}, {"params", call.params}};
    const auto start = std::chrono::steady_clock::now();
    json reply;
    try {
        reply = json::parse(connector.Send(request.dump()));
    } catch (const std::exception& e) {
        reply = {{"transport", e.what()}};
    }
    return {reply, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
}

TEST_F(SlowController, EveryCallIsAnsweredWithinTheRequestTimeOutAndTheLoopRecovers)
{
    ASSERT_TRUE(waitForSignals(14));
    for (const int delayMs : {2000, 8000}) {
        SCOPED_TRACE("controller answers after " + std::to_string(delayMs) + " ms");
        sim.admin().setResponseDelay(delayMs);
        std::vector<std::chrono::milliseconds> took(kCalls.size());
        std::vector<json> replies(kCalls.size());
        std::vector<std::thread> callers;
        for (std::size_t i = 0; i < kCalls.size(); ++i)
            callers.emplace_back([&, i] { std::tie(replies[i], took[i]) = timedCall(kCalls[i]); });
        for (auto& caller : callers)
            caller.join();
        for (std::size_t i = 0; i < kCalls.size(); ++i) {
            SCOPED_TRACE(kCalls[i].method);
            EXPECT_LE(took[i].count(), kAnswerBound.count()) << "milliseconds";
            ASSERT_TRUE(replies[i].contains("result")) << replies[i].dump();
        }
    }
    sim.admin().setResponseDelay(0);
    // With the delay gone the loop and the commands work again.
    EXPECT_TRUE(waitUntil([&] { return result("setCurrent", {180}) == 0; }, std::chrono::seconds(20)))
        << linesWith("failed");
    EXPECT_EQ(welder()["holding_registers"]["2"], 21447);
    // A reading, not the -1 of an unreachable controller: no arc, no current.
    EXPECT_EQ(result("getCurrent"), 0.0);
}

// The robot script's arc off, while the loop keeps asking the slow
// controller: it waits for at most one of the loop's requests and reaches
// the welder.
TEST_F(SlowController, ArcOffReachesTheWelderBesideAControllerAnsweringIn2Seconds)
{
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_EQ(result("setWeldingStatus", {1}), 0);
    ASSERT_EQ(signals()["STARTWELDING"]["value"], 1);
    sim.admin().setResponseDelay(2000);
    for (const int state : {2, 1, 2}) {
        SCOPED_TRACE(state);
        const auto [reply, took] = timedCall({"setWeldingStatus", {state}});
        EXPECT_EQ(reply["result"], 0) << reply.dump() << "\n" << linesWith("failed");
        EXPECT_LE(took.count(), kAnswerBound.count()) << "milliseconds";
    }
    sim.admin().setResponseDelay(0);
    EXPECT_EQ(signals()["STARTWELDING"]["value"], 0);
}

TEST_F(SlowController, EndsCleanlyOnTermAndInt)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
        ASSERT_EQ(sim.admin().state()["sessions"]["active"], 1);
        // The direct driver's heartbeat runs too.
        ASSERT_EQ(result("setVendorName", {"AOTAI"}), 0);
        ASSERT_EQ(0, ::kill(agent->pid(), signal));
        EXPECT_TRUE(waitUntil([&] { return !agent->running(); })) << agent->output();
        EXPECT_EQ(agent->exitStatus(), 0) << agent->output();
        EXPECT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(2)));
        // It logged out: the controller holds no session of it.
        EXPECT_EQ(sim.admin().state()["sessions"]["active"], 0);

        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
    }
}

} // namespace
