// weld_agent beside a controller that answers late, and its orderly end on
// SIGTERM and SIGINT.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <httplib.h>
#include <signal.h>

#include "agent_with_controller.h"
#include "support/loopback_socket.h"

using namespace agent_test;

namespace {

class SlowController : public AgentWithController
{
protected:
    // A new controller and a new weld_agent, for a case of a table.
    void startAfresh()
    {
        agent->kill();
        sim.stop();
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
    }
};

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

// One call with a client that waits long enough to see how long it took
// (or only as long as `patience`, as the plug-in's client does).
std::pair<json, std::chrono::milliseconds> timedCall(
    const Call& call, std::chrono::milliseconds patience = std::chrono::seconds(60))
{
    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", kAgentPort);
    connector.SetTimeout(patience);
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

// Callers that keep a slow controller busy hold the loop's turn off for
// longer than a request time-out. The controller is there all the same:
// weld_agent neither reports it gone nor logs in again, which would leave
// its first session open on the controller. Before, the loop took the busy
// controller for a lost one, and once the callers let it in, logged in anew.
TEST_F(SlowController, CallersKeepingTheControllerBusyLeaveWeldAgentItsOneSession)
{
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
    const json before = sim.admin().state()["sessions"];
    ASSERT_EQ(before["active"], 1);
    const std::string notConnected = "The velk control is not connected";
    const std::size_t notConnectedBefore = countInLog(notConnected);

    sim.admin().setResponseDelay(1000);
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> callers;
    // Two callers take turns: one always waits while the other is served,
    // and neither waits long enough to be refused.
    for (int i = 0; i < 2; ++i) {
        callers.emplace_back([&] {
            while (!done) {
                const auto reply = timedCall({"getCurrent", json::array()}).first;
                answered += reply.contains("result") ? 1 : 0;
            }
        });
    }
    // Busy (one answer a second: the controller serves one request at a
    // time) for longer than the loop's wait for a turn (5 s) after its pass
    // began (up to 6 s after the callers came), or until weld_agent says
    // that the controller is gone, when the loop's next request would be the
    // new login.
    waitUntil(
        [&] { return countInLog(notConnected) > notConnectedBefore || answered >= 13; }, std::chrono::seconds(60));
    EXPECT_EQ(countInLog(notConnected), notConnectedBefore) << linesWith(notConnected);
    done = true;
    for (auto& caller : callers)
        caller.join();
    sim.admin().setResponseDelay(0);

    // Two passes of the loop after the callers let it in (once they have
    // paused for a request time beside a controller this slow): a new login
    // would have come first.
    const int requests = sim.admin().state()["sdk_requests"].get<int>();
    ASSERT_TRUE(waitUntil(
        [&] { return sim.admin().state()["sdk_requests"].get<int>() >= requests + 6; }, std::chrono::seconds(15)));
    const json after = sim.admin().state()["sessions"];
    EXPECT_EQ(after["active"], 1);
    EXPECT_EQ(after["accepted_logins"], before["accepted_logins"]);
}

// One client's big batch beside a slow controller, and a crowd of idle
// sockets and header tricklers: another client's call is still answered
// within the bound, the batch within its own, and the tricklers are let go.
// Before, the batch took 40 s and the tricklers held every worker.
TEST_F(SlowController, BatchesAndSlowOrIdleClientsDoNotHoldOthersUp)
{
    ASSERT_TRUE(waitForSignals(14));
    sim.admin().setResponseDelay(200);

    json tooBig = json::array();
    for (int i = 0; i < 300; ++i)
        tooBig.push_back({{"jsonrpc", "2.0"}, {"id", i}, {"method", "getCurrent"}, {"params", json::array()}});
    jsonrpccxx::CppHttpLibClientConnector batchClient("127.0.0.1", kAgentPort);
    batchClient.SetTimeout(std::chrono::seconds(60));
    EXPECT_EQ(json::parse(batchClient.Send(tooBig.dump()))["error"]["code"], -32600);

    std::vector<std::unique_ptr<test_support::LoopbackSocket>> idle;
    for (int i = 0; i < 600; ++i)
        idle.push_back(std::make_unique<test_support::LoopbackSocket>(kAgentPort));
    constexpr int kTricklers = 33;
    std::vector<std::unique_ptr<test_support::LoopbackSocket>> tricklers;
    for (int i = 0; i < kTricklers; ++i) {
        tricklers.push_back(std::make_unique<test_support::LoopbackSocket>(kAgentPort));
        tricklers.back()->send("POST /jsonrpc HTTP/1.1\r\n");
    }
    std::atomic<int> cut{0};
    std::thread trickling([&] {
        std::vector<bool> open(kTricklers, true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (cut < kTricklers && std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < kTricklers; ++i) {
                if (open[i] && !tricklers[i]->send("X-Slow: yes\r\n")) {
                    open[i] = false;
                    ++cut;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });

    json batch = json::array();
    for (int i = 0; i < 100; ++i)
        batch.push_back({{"jsonrpc", "2.0"}, {"id", i}, {"method", "getCurrent"}, {"params", json::array()}});
    json batchReply;
    std::chrono::milliseconds batchTook{0};
    std::thread batching([&] {
        const auto start = std::chrono::steady_clock::now();
        batchReply = json::parse(batchClient.Send(batch.dump()));
        batchTook = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const auto& call : {kCalls[0], kCalls[2]}) {
        const auto [reply, took] = timedCall(call);
        EXPECT_TRUE(reply.contains("result")) << reply.dump();
        EXPECT_LE(took.count(), kAnswerBound.count()) << "milliseconds";
    }
    batching.join();
    trickling.join();
    sim.admin().setResponseDelay(0);

    // The batch's 5 s and one call's bound at most; the calls it did not
    // begin are answered all the same.
    EXPECT_LE(batchTook.count(), 5000 + kAnswerBound.count()) << "milliseconds";
    ASSERT_EQ(batchReply.size(), 100u);
    EXPECT_EQ(batchReply[99]["error"]["code"], -32000) << batchReply[99].dump();
    EXPECT_TRUE(batchReply[0].contains("result")) << batchReply[0].dump();
    EXPECT_EQ(cut, kTricklers) << "connections that never finish their headers are closed";
}

// A switch-off of arc and gas, both asked for at the same moment as a stop
// hook asks, is carried out whatever the controller and the other callers
// do: it goes ahead of read-backs, however many callers wait (more than the
// front has workers for calls), and of an address move that is due (it
// waits for the request under way only, the move's one batch, then for the
// switch-offs asked with it), stays due until the controller has taken it, and goes the
// moment a stopped controller answers again. Judged on the simulator's
// record of the welder's coils; an answer of 0 says the coil was off by
// then. Before: beside 8 callers polling, -1 and the arc still on; beside
// 40, over 4 s, waiting for a worker of the front held by a caller; with a
// move due, the gas on for over a minute; beside 5.5 s and after a stop,
// arc and gas on.
TEST_F(SlowController, ASwitchOffIsCarriedOutAheadOfEverythingAndUntilTheControllerTakesIt)
{
    struct Case
    {
        const char* what;
        int responseDelayMs;
        int busyCallers;
        bool moveDue;
        int stoppedForMs; // 0: not stopped
        std::optional<int> answer; // what both switch-offs answer, where it is fixed
    };
    const Case cases[] = {
        {"controller answering in 1.2 s, 8 callers polling the arc", 1200, 8, false, 0, 0},
        // More than the front has workers for calls.
        {"controller answering in 0.2 s, 40 callers polling the arc", 200, 40, false, 0, 0},
        {"controller answering in 3.5 s, an address move under way", 3500, 0, true, 0, std::nullopt},
        {"controller answering in 5.5 s", 5500, 0, false, 0, -1},
        {"controller stopped for 8 s", 0, 0, false, 8000, -1},
    };
    constexpr int kArcCoil = 0, kGasCoil = 8;
    const Call offs[] = {{"setWeldingStatus", {2}}, {"setGasStatus", {2}}};
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!std::exchange(first, false))
            startAfresh();
        ASSERT_TRUE(waitForSignals(14));
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
        ASSERT_EQ(result("setGasStatus", {1}), 0);
        ASSERT_EQ(result("setWeldingStatus", {1}), 0);
        const json sessionsBefore = sim.admin().state()["sessions"];
        sim.admin().setResponseDelay(c.responseDelayMs);

        std::atomic<bool> polling{true};
        std::atomic<int> polled{0};
        std::vector<std::thread> pollers;
        for (int i = 0; i < c.busyCallers; ++i) {
            pollers.emplace_back([&] {
                while (polling) {
                    timedCall({"getArcSuccessful", json::array()});
                    ++polled;
                }
            });
        }
        EXPECT_TRUE(waitUntil([&] { return polled >= std::min(c.busyCallers, 2); }, std::chrono::seconds(30)));
        // The move's one request under way as the switch-offs are asked.
        json moveAnswer;
        std::thread moving;
        if (c.moveDue) {
            moving = std::thread([&] {
                moveAnswer = result("setDeviceIpPort", {"192.168.0.5", 502}, std::chrono::seconds(30));
            });
            EXPECT_TRUE(waitUntil([&] { return countInLog("Set ip,port success: 192.168.0.5,502") == 1; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        std::optional<StoppedController> stopped;
        if (c.stoppedForMs > 0)
            stopped.emplace(sim.pid());

        const auto asked = std::chrono::steady_clock::now();
        std::vector<json> replies(std::size(offs));
        std::vector<std::chrono::steady_clock::time_point> answeredAt(std::size(offs));
        std::vector<std::thread> switching;
        for (std::size_t i = 0; i < std::size(offs); ++i) {
            switching.emplace_back([&, i] {
                replies[i] = timedCall(offs[i]).first;
                answeredAt[i] = std::chrono::steady_clock::now();
            });
        }
        if (stopped) {
            std::this_thread::sleep_until(asked + std::chrono::milliseconds(c.stoppedForMs));
            stopped.reset();
        }
        for (auto& thread : switching)
            thread.join();
        if (moving.joinable()) {
            moving.join();
            EXPECT_TRUE(moveAnswer == 0 || moveAnswer == -1) << moveAnswer.dump();
        }
        polling = false;
        for (auto& poller : pollers)
            poller.join();

        // The request under way, then the switch-offs asked for, one turn
        // of the controller each; after a stop, a moment after it.
        const auto bound = std::chrono::milliseconds(
            c.stoppedForMs > 0 ? c.stoppedForMs + 1500 : (1 + std::size(offs)) * c.responseDelayMs + 1500);
        const auto coilsOff = [&] {
            const json coils = welder()["coils"];
            return !coils.value(std::to_string(kArcCoil), false) && !coils.value(std::to_string(kGasCoil), false);
        };
        EXPECT_TRUE(waitUntil(coilsOff, bound + std::chrono::seconds(2))) << "the welder was left on";
        sim.admin().setResponseDelay(0);
        const json modbus = sim.admin().modbus();
        for (const int coil : {kArcCoil, kGasCoil}) {
            SCOPED_TRACE("coil " + std::to_string(coil));
            EXPECT_EQ(coilOnAt(coilWrites(modbus, kWelderKey, coil), asked + bound), false)
                << "not off within " << bound.count() << " ms";
        }
        for (std::size_t i = 0; i < std::size(offs); ++i) {
            SCOPED_TRACE(offs[i].method);
            ASSERT_TRUE(replies[i].contains("result")) << replies[i].dump();
            if (c.answer) {
                EXPECT_EQ(replies[i]["result"], *c.answer) << linesWith(offs[i].method);
            }
            if (replies[i]["result"] == 0) {
                const int coil = i == 0 ? kArcCoil : kGasCoil;
                EXPECT_EQ(coilOnAt(coilWrites(modbus, kWelderKey, coil), answeredAt[i]), false)
                    << "answered 0 before the controller took it";
            }
        }
        if (c.stoppedForMs > 0) {
            // Two passes of the loop later weld_agent still holds its one
            // session: it did not take the stopped controller for a lost one.
            const int requests = sim.admin().state()["sdk_requests"].get<int>();
            ASSERT_TRUE(waitUntil([&] { return sim.admin().state()["sdk_requests"].get<int>() >= requests + 6; }));
            const json sessions = sim.admin().state()["sessions"];
            EXPECT_EQ(sessions["active"], 1);
            EXPECT_EQ(sessions["accepted_logins"], sessionsBefore["accepted_logins"]);
        }
    }
}

// A batch that holds a switch-off, beside callers that crowd the
// controller (pollers of the arc on kept-alive connections, 40 of them more
// than the front has workers for calls): its switch-offs go first, on
// workers of their own and ahead of the callers waiting at the controller,
// as a lone switch-off does, whatever the batch's other calls take; those
// run in their order, a reading among them in its turn among the callers',
// and every call is answered in its place. Judged on the welder's coils and
// on the requests the controller took between the batch's asking and the
// off: the one under way, the off's own, and one or two more on a loaded
// machine while the batch is on its way to the controller. Before, a batch
// waited for a worker of the front that a caller held (its arc off after
// ten or more of the callers' requests), and then for the calls before its
// switch-off: a reading of the current, which went after every caller,
// spent the batch's 5 s, and the arc's off was answered "batch time spent:
// call not run" and never written (beside 8 callers polling, in the batch
// as it is and padded past 64 KiB; beside 40 at 0 ms, 2 padded batches of 5).
struct BatchOfOffs
{
    const char* what;
    json batch;
    // Blanks between its calls: a body past the 64 KiB the front once
    // looked into.
    std::size_t padding;
    int callers;
    int answerMs;
    // The coils it switches off, and the ids and results of its answer (a
    // null result: any, "reading": a reading of the welder, not -1.0).
    std::vector<int> coils;
    json answer;
};

void PrintTo(const BatchOfOffs& b, std::ostream* out)
{
    *out << b.what;
}

class BatchBesideCallers : public SlowController, public ::testing::WithParamInterface<BatchOfOffs>
{ };

std::string bodyOf(const BatchOfOffs& b)
{
    std::string body;
    for (const json& call : b.batch)
        body += (body.empty() ? "[" : "," + std::string(b.padding, ' ')) + call.dump();
    return body + "]";
}

TEST_P(BatchBesideCallers, ItsSwitchOffGoesFirst)
{
    const BatchOfOffs& b = GetParam();
    // The request under way, the offs' own, one that went out as the last
    // answer came, and two on a loaded machine.
    const int mostRequestsUntilOff = 1 + static_cast<int>(b.coils.size()) + 1 + 2;
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_EQ(result("setGasStatus", {1}), 0);
    ASSERT_EQ(result("setWeldingStatus", {1}), 0);
    sim.admin().setResponseDelay(b.answerMs);

    std::atomic<bool> polling{true};
    std::atomic<int> polled{0};
    std::vector<std::thread> pollers;
    for (int i = 0; i < b.callers; ++i) {
        pollers.emplace_back([&] {
            httplib::Client keptAlive("127.0.0.1", kAgentPort);
            keptAlive.set_keep_alive(true);
            keptAlive.set_tcp_nodelay(true);
            keptAlive.set_read_timeout(std::chrono::seconds(30));
            const std::string poll
                = json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "getArcSuccessful"}, {"params", json::array()}}.dump();
            while (polling) {
                keptAlive.Post("/jsonrpc", poll, "application/json");
                ++polled;
            }
        });
    }
    // The callers wait for the controller, holding the workers of the front.
    EXPECT_TRUE(waitUntil([&] { return polled >= 2 * b.callers; }, std::chrono::seconds(30)));

    const int requestsBefore = sim.admin().state()["sdk_requests"].get<int>();
    std::string reply;
    std::thread asking([&] {
        jsonrpccxx::CppHttpLibClientConnector client("127.0.0.1", kAgentPort);
        client.SetTimeout(std::chrono::seconds(30));
        reply = client.Send(bodyOf(b));
    });
    std::optional<int> requestsUntilOff;
    const auto offsIn = [&] {
        const json coils = welder()["coils"];
        if (std::any_of(
                b.coils.begin(), b.coils.end(), [&](int coil) { return coils.value(std::to_string(coil), false); }))
            return false;
        requestsUntilOff = sim.admin().state()["sdk_requests"].get<int>() - requestsBefore;
        return true;
    };
    EXPECT_TRUE(waitUntil(offsIn, std::chrono::seconds(10))) << "the welder was left on";
    asking.join();
    polling = false;
    sim.admin().setResponseDelay(0);
    for (auto& poller : pollers)
        poller.join();

    if (b.answerMs > 0 && requestsUntilOff) {
        EXPECT_LE(*requestsUntilOff, mostRequestsUntilOff) << "callers' requests went first";
    }
    // The answers in the batch's order.
    const json answers = reply.empty() ? json::array() : json::parse(reply);
    ASSERT_EQ(answers.size(), b.answer.size()) << reply;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i]["id"], b.answer[i]["id"]) << reply;
        const json& expected = b.answer[i]["result"];
        if (expected == "reading") {
            ASSERT_TRUE(answers[i].contains("result") && answers[i]["result"].is_number()) << reply;
            EXPECT_NE(answers[i]["result"], -1.0) << reply;
        } else if (!expected.is_null()) {
            EXPECT_EQ(answers[i]["result"], expected) << reply;
        }
    }
}

json offCall(const char* method, std::optional<int> id)
{
    json call = {{"jsonrpc", "2.0"}, {"method", method}, {"params", {2}}};
    if (id)
        call["id"] = *id;
    return call;
}

json readingCall(const char* method, int id)
{
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", json::array()}};
}

// Calls that ask nothing of the controller, then the arc's off: longer
// than a kilobyte.
BatchOfOffs afterQuickCalls()
{
    BatchOfOffs b{"arcOffAfterTwentyQuickCalls", json::array(), 0, 40, 200, {0}, json::array()};
    for (int i = 1; i <= 20; ++i) {
        b.batch.push_back({{"jsonrpc", "2.0"}, {"id", i}, {"method", "testFunction"}, {"params", {i}}});
        b.answer.push_back({{"id", i}, {"result", i + 1}});
    }
    b.batch.push_back(offCall("setWeldingStatus", 21));
    b.answer.push_back({{"id", 21}, {"result", 0}});
    return b;
}

// A reading of the current, then the arc's off.
BatchOfOffs afterAReading(const char* what, std::size_t padding, int callers, int answerMs)
{
    return {what, {readingCall("getCurrent", 1), offCall("setWeldingStatus", 7)}, padding, callers, answerMs, {0},
        {{{"id", 1}, {"result", "reading"}}, {{"id", 7}, {"result", 0}}}};
}

constexpr std::size_t kPastTheFrontsLook = 70 * 1024;

INSTANTIATE_TEST_SUITE_P(Batches, BatchBesideCallers,
    ::testing::Values(
        BatchOfOffs{"arcAndGasOffCalls", {offCall("setWeldingStatus", 1), offCall("setGasStatus", 2)}, 0, 40, 200,
            {0, 8}, {{{"jsonrpc", "2.0"}, {"id", 1}, {"result", 0}}, {{"jsonrpc", "2.0"}, {"id", 2}, {"result", 0}}}},
        BatchOfOffs{"arcOffNotificationAndAReading",
            {offCall("setWeldingStatus", std::nullopt), readingCall("getInWeldingStatus", 7)}, 0, 40, 200, {0},
            {{{"id", 7}, {"result", nullptr}}}},
        afterQuickCalls(), afterAReading("arcOffAfterAReadingBeside8Callers", 0, 8, 200),
        afterAReading("arcOffAfterAReadingBeside8CallersPadded", kPastTheFrontsLook, 8, 200),
        afterAReading("arcOffAfterAReadingBeside40CallersAt0ms", 0, 40, 0),
        afterAReading("arcOffAfterAReadingBeside40CallersAt0msPadded", kPastTheFrontsLook, 40, 0)),
    [](const ::testing::TestParamInfo<BatchOfOffs>& info) { return std::string(info.param.what); });

// A switch-on answered -1 beside a controller answering in 5.5 s, later
// than weld_agent's request time, with the control loop running: the
// controller carries the on out late, and its off goes in the controller's
// very next turn, whichever request of weld_agent takes it. Three such late
// ons, judged on the coil writes (a switch-on that waited for a request of
// the loop sent just before it never goes out, and is not one of them).
// Before, the loop's next request took that turn in two tries of three, and
// the off came a whole answer later.
TEST_F(SlowController, ASwitchOnAnsweredAsFailedGoesOffInTheControllersNextTurn)
{
    constexpr int kAnswerMs = 5500;
    constexpr int kArcCoil = 0;
    ASSERT_TRUE(waitForSignals(14));
    int lateOns = 0;
    for (int attempt = 0; attempt < 10 && lateOns < 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        // Once the off of the attempt before is taken: one still due (its
        // answer came after its time) would go before this switch-on and
        // take its whole time, and the on would never go out. A switch-off
        // answered 0 beside the quick controller leaves none due.
        ASSERT_TRUE(waitUntil(
            [&] { return result("setWeldingStatus", {0}, std::chrono::seconds(30)) == 0; }, std::chrono::seconds(30)));
        sim.admin().setResponseDelay(kAnswerMs);
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(result("setWeldingStatus", {1}, std::chrono::seconds(30)), -1);
        // The off is due from the -1 on, and the controller takes it after
        // whatever was sent before it: the late on among them. A switch-on
        // that never went out leaves nothing to switch off; it would have
        // come within the request under way and its own answer.
        const auto answered = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> off;
        std::optional<std::chrono::steady_clock::time_point> on;
        const auto offOrNoOn = [&] {
            const auto writes = coilWrites(sim.admin().modbus(), kWelderKey, kArcCoil);
            off = firstWrite(writes, false, asked);
            on = firstWrite(writes, true, asked);
            return off
                || (!on && std::chrono::steady_clock::now() - answered > std::chrono::milliseconds(3 * kAnswerMs));
        };
        EXPECT_TRUE(waitUntil(offOrNoOn, std::chrono::seconds(40))) << "the off never came";
        sim.admin().setResponseDelay(0);
        if (!off) {
            ASSERT_FALSE(on) << "the off never came";
            continue;
        }
        const auto writes = coilWrites(sim.admin().modbus(), kWelderKey, kArcCoil);
        on = firstWrite(writes, true, asked);
        EXPECT_FALSE(coilOnAt(writes, std::chrono::steady_clock::now()).value_or(false)) << "the welder was left on";
        if (!on || *on > *off)
            continue;
        ++lateOns;
        // One answer of the controller, and a margin for a loaded machine.
        EXPECT_LE(millisecondsBetween(*on, *off), kAnswerMs + 1500)
            << "another request went to the controller before the off";
    }
    EXPECT_EQ(lateOns, 3) << "the switch-ons never went out";
}

// A program whose controller becomes slow in the middle of its seam,
// answering in 3.5 s, more than half weld_agent's request time: its
// start-up and its strike beside the quick controller, then its arc checks
// beside the slow one, then no welder call for longer than a request time,
// as a move between two seams takes in real time, then an arc check and
// the arc's off, while the installation screen reads current and voltage
// every 100 ms. weld_agent sends the controller nothing of its own
// meanwhile, nor the screen's readings (answered -1.0 at once), so each of
// the program's calls is answered in time (a call that waited for another
// request would not be), and the arc burns until the program switches it
// off. Before, the loop's checks began once the calls had paused for 5 s,
// and the call after the pause waited for one of them: -1, the run ended.
TEST_F(SlowController, AProgramSlowedMidSeamMeetsNoRequestOfWeldAgentsOwn)
{
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
    const auto served = [&] { return sim.admin().state()["sdk_requests"].get<int>(); };
    const auto answered = [&](const Call& c) {
        const auto [reply, took] = timedCall(c);
        EXPECT_LE(took.count(), kAnswerBound.count()) << c.method << ": milliseconds";
        return reply.value("result", json());
    };
    EXPECT_EQ(answered({"addAllModbusSignal", json::array()}), 0);
    EXPECT_EQ(answered({"setCurrent", {120}}), 0);
    EXPECT_EQ(answered({"setWeldingStatus", {1}}), 0);
    sim.admin().setResponseDelay(3500);
    EXPECT_EQ(answered({"getArcSuccessful", json::array()}), 1) << linesWith("failed");
    // The screen, its client asking again after 2 s.
    std::atomic<bool> reading{true};
    std::atomic<int> refusedReadings{0};
    std::thread screen([&] {
        while (reading) {
            for (const char* method : {"getCurrent", "getVoltage"}) {
                const json reply = timedCall({method, json::array()}, std::chrono::seconds(2)).first;
                refusedReadings += reply.value("result", 0.0) == -1.0 ? 1 : 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });
    EXPECT_EQ(answered({"getArcSuccessful", json::array()}), 1) << linesWith("failed");
    const int beforeTheMove = served();
    std::this_thread::sleep_for(std::chrono::seconds(12));
    EXPECT_EQ(served(), beforeTheMove) << "weld_agent asked the controller during the move";
    EXPECT_EQ(answered({"getArcSuccessful", json::array()}), 1) << linesWith("failed");
    EXPECT_EQ(welder()["coils"]["0"], true);
    EXPECT_EQ(answered({"setWeldingStatus", {2}}), 0) << linesWith("failed");
    reading = false;
    screen.join();
    EXPECT_GT(refusedReadings, 0);
    sim.admin().setResponseDelay(0);
    EXPECT_EQ(welder()["coils"]["0"], false);
}

// weld_agent started beside a controller that answers in 3.5 s from the
// start, with the welder's current and voltage read every 100 ms as the
// installation screen does, whose client asks again when weld_agent has not
// answered within 2 s: beside such a controller the readings pile up at
// weld_agent. A caller's request before weld_agent's login would only be
// refused after its whole answer time, so it is answered -1 at once, and
// the login has its turns: three answers. Then the loop looks at the
// signals at once and registers them ahead of the readings, so the first
// comes within the pendant's wait for it (20 s). Before, the readings'
// refused requests kept the controller busy, and weld_agent had not logged
// in after 30 s, for as long as the screen read.
class SlowControllerFromTheStart : public SlowController
{
protected:
    void beforeAgentStarts() override { sim.admin().setResponseDelay(3500); }
    void TearDown() override
    {
        sim.admin().setResponseDelay(0);
        SlowController::TearDown();
    }
};

TEST_F(SlowControllerFromTheStart, TheInstallationScreensReadingsLeaveTheLoginAndTheRegistrationTheirTurns)
{
    std::atomic<bool> reading{true};
    std::atomic<int> refused{0};
    std::thread screen([&] {
        while (reading) {
            for (const char* method : {"getCurrent", "getVoltage"}) {
                const json reply = timedCall({method, json::array()}, std::chrono::seconds(2)).first;
                refused += reply.value("result", 0.0) == -1.0 ? 1 : 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });
    const bool loggedIn
        = waitUntil([&] { return sim.admin().state()["sessions"]["active"] == 1; }, std::chrono::seconds(30));
    const bool registering = loggedIn && waitUntil([&] { return !signals().empty(); }, std::chrono::seconds(20));
    reading = false;
    screen.join();
    EXPECT_TRUE(loggedIn) << sim.admin().state()["sessions"].dump() << "\n" << linesWith("connectHost");
    EXPECT_TRUE(registering) << "no signal within 20 s of the login\n" << linesWith("failed");
    EXPECT_GT(refused, 0);
    EXPECT_EQ(sim.admin().state()["sessions"]["accepted_logins"], 1);
}

// weld_agent starts beside a controller that answers in 3.5 s: it
// registers the fourteen signals, or moves those an earlier weld_agent left
// at another address (switching the welder there off first), in one
// request after its login, so that all fourteen name its welder within
// 30 s of its start, whether or not the installation screen reads current
// and voltage meanwhile. Before, they were registered one or two requests
// at a time: after 60 s they were not all there.
TEST_F(SlowController, AtItsStartAllFourteenSignalsNameItsWelderWithin30s)
{
    constexpr const char* kEarlierWelder = "192.168.0.9,502";
    struct Case
    {
        const char* what;
        bool signalsLeftElsewhere; // by an earlier weld_agent, killed with the arc on
        bool screenReading;
    };
    const Case cases[] = {
        {"a controller that holds none", false, false},
        {"a controller that holds none, the installation screen reading", false, true},
        {"signals left at another address, the arc on there", true, false},
    };
    const auto allNameTheWelder = [&] {
        const json registered = signals();
        std::size_t named = 0;
        for (const auto& signal : registered)
            named += signal["device"] == kWelderKey;
        return registered.size() == 14 && named == 14;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        if (c.signalsLeftElsewhere) {
            ASSERT_TRUE(waitForSignals(14));
            ASSERT_TRUE(waitUntil([&] { return result("setDeviceIpPort", {"192.168.0.9", 502}) == 0; }));
            ASSERT_EQ(result("setWeldingStatus", {1}), 0);
        }
        agent->kill();
        if (!c.signalsLeftElsewhere)
            sim.admin().call("clearModbus");
        sim.admin().setResponseDelay(3500);
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
        const auto started = std::chrono::steady_clock::now();
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        std::atomic<bool> reading{c.screenReading};
        std::thread screen([&] {
            while (reading) {
                for (const char* method : {"getCurrent", "getVoltage"}) {
                    timedCall({method, json::array()}, std::chrono::seconds(2));
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
        });
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            started + std::chrono::seconds(30) - std::chrono::steady_clock::now());
        const bool named = waitUntil(allNameTheWelder, left);
        reading = false;
        screen.join();
        EXPECT_TRUE(named) << signals().dump() << "\n" << agent->output();
        sim.admin().setResponseDelay(0);
        if (c.signalsLeftElsewhere) {
            EXPECT_FALSE(welder(kEarlierWelder)["coils"].value("0", false))
                << "the welder the signals named was left burning";
        }
        // The commands are carried out.
        EXPECT_TRUE(waitUntil([&] { return result("setWeldingStatus", {1}) == 0; }));
        EXPECT_EQ(welder()["coils"]["0"], true);
        EXPECT_EQ(result("setWeldingStatus", {2}), 0);
    }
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
