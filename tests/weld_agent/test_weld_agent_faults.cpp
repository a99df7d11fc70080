// Faults: the controller vanishing and coming back, SDK errors, a refused
// login, and many concurrent callers.

#include <atomic>
#include <thread>
#include <vector>

#include "agent_with_controller.h"
#include "support/hostile_crowd.h"
#include "support/reconnecting_crowd.h"

using namespace agent_test;

namespace {

using Faults = AgentWithController;

// Hundreds of clients that trickle the body of a call whose headers are
// complete, and threads that keep opening idle connections: every call of
// another client is answered within 5 s. Before, with 33 such senders each
// call took 3 s, with 128 calls timed out, and the flood failed 26 of 61.
TEST_F(Faults, SlowSendersAndAConnectionFloodHoldNoCallerUp)
{
    test_support::HostileCrowd crowd({kAgentPort});
    ASSERT_TRUE(waitUntil([&] { return crowd.gathered(); }, std::chrono::seconds(20)));
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"testFunction","params":[41]})";
    test_support::expectTenCallsAnsweredWithin5s(
        [&] { return test_support::answers(kAgentPort, call, "\"result\":42"); });
}

// Crowds above the connection cap that come back as soon as they are
// closed: idle clients beside a flood of new connections, and tricklers.
// Before, most whole calls were closed unanswered beside either, and every
// call sent in three parts was cut beside the tricklers.
TEST_F(Faults, CrowdsAboveTheConnectionCapLockNoCallerOut)
{
    test_support::expectCallersAnsweredBesideCrowds(kAgentPort,
        test_support::post(R"({"jsonrpc":"2.0","id":1,"method":"testFunction","params":[41]})"), "\"result\":42");
}

TEST_F(Faults, ReconnectsAndRegistersTheSignalsAgainAfterAControllerOutage)
{
    struct Outage
    {
        const char* name;
        std::function<void(controller_sim_testing::ControllerSimProcess&)> end;
    };
    const Outage outages[] = {
        {"killed", [](controller_sim_testing::ControllerSimProcess& s) { s.kill(); }},
        {"stopped", [](controller_sim_testing::ControllerSimProcess& s) { s.stop(); }},
    };
    ASSERT_TRUE(waitForSignals(14));
    for (const auto& outage : outages) {
        SCOPED_TRACE(outage.name);
        outage.end(sim);
        // The front keeps answering; commands report the unreachable controller.
        EXPECT_EQ(result("testFunction", {1}), 2);
        EXPECT_TRUE(waitUntil([&] { return result("setCurrent", {100}) == -1; }));
        EXPECT_EQ(result("getCurrent"), -1.0);
        EXPECT_EQ(result("isHostAccesible"), false);
        // The next pass fails to connect and says why.
        EXPECT_TRUE(waitUntil([&] { return result("getHostConnectResult") == "The connection to the host is denied"; }))
            << result("getHostConnectResult") << "\n"
            << linesWith("failed") << linesWith("robot_name_");

        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        // A fresh controller holds no signals: weld_agent logs in again and
        // registers all of them within about two seconds (bounded generously).
        EXPECT_TRUE(waitForSignals(14, std::chrono::seconds(6))) << agent->output();
        EXPECT_EQ(result("setCurrent", {180}), 0);
        EXPECT_EQ(welder()["holding_registers"]["2"], 21447);
    }
}

TEST_F(Faults, ControllerErrorsAreAnsweredAndTheSignalsComeBack)
{
    ASSERT_TRUE(waitForSignals(14));
    // The controller drops its signals: reads of a missing signal fail in the
    // SDK; weld_agent answers as for an unreachable controller and keeps going.
    sim.admin().call("clearModbus");
    const double reading = result("getCurrent").get<double>();
    EXPECT_TRUE(reading == -1.0 || reading >= 0.0); // the loop may have re-added it already
    EXPECT_TRUE(waitForSignals(14));
    EXPECT_EQ(result("getCommunicationReady"), 1);
}

TEST_F(Faults, ARefusedLoginIsRetriedAndReported)
{
    // A controller that accepts another password than weld_agent's.
    agent->kill();
    sim.stop();
    controller_sim_testing::ControllerSimProcess::Options options;
    options.env = {{"WELD_CONTROLLER_PASSWORD", "another-one"}};
    controller_sim_testing::ControllerSimProcess strict(options);
    std::string why;
    ASSERT_TRUE(strict.start(&why)) << why;
    ASSERT_TRUE(agent->start(&why)) << why;
    ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
    EXPECT_TRUE(waitUntil([&] { return result("getHostConnectResult") == "Unknown error"; }));
    EXPECT_EQ(result("setGasStatus", {1}), -1);
    EXPECT_GE(strict.admin().state()["sessions"]["refused_logins"].get<int>(), 1);
    strict.stop();
    ASSERT_TRUE(sim.start(&why)) << why; // for TearDown
}

TEST_F(Faults, ManyConcurrentCallersAreAllAnswered)
{
    ASSERT_TRUE(waitForSignals(14));
    constexpr int kThreads = 8;
    constexpr int kCalls = 1000;
    std::atomic<int> answered{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&, t] {
            jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", kAgentPort);
            for (int i = 0; i < kCalls; ++i) {
                json request = {{"jsonrpc", "2.0"}, {"id", i}};
                int expected = 0;
                switch ((t + i) % 4) {
                case 0:
                    request["method"] = "setCurrent";
                    request["params"] = {i % 551};
                    break;
                case 1:
                    request["method"] = "getCurrent";
                    request["params"] = json::array();
                    expected = -2;
                    break;
                case 2:
                    request["method"] = "testFunction";
                    request["params"] = {i};
                    expected = i + 1;
                    break;
                default:
                    request["method"] = "setCurrent";
                    request["params"] = {-i - 1};
                    expected = -32602;
                    break;
                }
                try {
                    const json reply = json::parse(connector.Send(request.dump()));
                    if (reply["id"] != i)
                        ++wrong;
                    else if (expected == -2      ? !reply["result"].is_number()
                            : expected == -32602 ? reply["error"]["code"] != -32602
                                                 : reply["result"] != expected)
                        ++wrong;
                    ++answered;
                } catch (const std::exception&) { }
            }
        });
    }
    for (auto& caller : callers)
        caller.join();
    EXPECT_EQ(answered, kThreads * kCalls);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(agent->running());
    // Should the load have cost the controller connection, the loop makes it
    // again within a pass.
    EXPECT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; })) << linesWith("failed");
}

} // namespace
