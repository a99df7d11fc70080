// What weld_agent holds of a controller it has left, and finds when it
// comes to it (again): the welder address the signals name there, the
// offs the controller is still owed, answers it cannot read. A command
// weld_agent answers 0 is carried out by the welder it reports, and stays
// carried out until weld_agent itself undoes it. Judged on the simulated
// controllers' signals and coils.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <velk_sdk/register_control.h>
#include <velk_sdk/rpc_client.h>

#include "agent_with_controller.h"
#include "support/scripted_controller.h"

using namespace agent_test;

namespace {

constexpr const char* kMovedWelder = "192.168.0.7,1502";

// A controller weld_agent leaves that answers later than setHost waits for
// it, or stands still.
struct SlowOrStopped
{
    const char* what;
    bool stopped; // else slowed to 12 s
};
const SlowOrStopped kSlowOrStopped[] = {{"slowed to 12 s", false}, {"stopped", true}};

class ReturnToController : public AgentBesideTwoControllers
{
protected:
    json otherSignals() { return otherController.admin().modbus()["signals"]; }

    // Every signal the controller holds names `device`.
    static bool allName(const json& signals, const std::string& device)
    {
        if (signals.size() != 14)
            return false;
        for (const auto& [name, signal] : signals.items())
            if (signal.value("device", std::string()) != device)
                return false;
        return true;
    }

    // Arc and gas on at the welder behind this controller's signals.
    void arcAndGasOn()
    {
        ASSERT_TRUE(waitForSignals(14));
        ASSERT_TRUE(waitUntil([&] { return result("setWeldingStatus", {1}) == 0; }));
        ASSERT_EQ(result("setGasStatus", {1}), 0);
    }

    // This controller slowed or stopped, left for the other (setHost gives
    // it up: -1) and come back to (0); stopped for as long as what is
    // returned lives.
    std::unique_ptr<StoppedController> leaveAndComeBack(const SlowOrStopped& c)
    {
        std::unique_ptr<StoppedController> stopped = holdUp(c.stopped);
        EXPECT_EQ(result("setHost", {"127.0.0.1", kOtherControllerPort}, std::chrono::seconds(30)), -1);
        EXPECT_EQ(result("setHost", {"127.0.0.1", 30004}, std::chrono::seconds(30)), 0);
        return stopped;
    }

    // Asks for the arc until weld_agent answers 0, every other answer -1
    // (a command that writes nothing while the signals move): when it
    // does, every signal `signalsNow` shows names `welder`. False when it
    // never did.
    bool arcOnOnceTheSignalsName(const std::string& welder, const std::function<json()>& signalsNow)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            const json answer = result("setWeldingStatus", {1});
            if (answer == 0) {
                EXPECT_TRUE(allName(signalsNow(), welder)) << signalsNow().dump();
                return true;
            }
            EXPECT_EQ(answer, -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // What a move cut short leaves (the controller stood still while
    // weld_agent moved its signals, weld_agent was killed, the controller
    // went on): two inputs and the two readings registered anew at `device`
    // by a client of the test's own, the rest where they were.
    void splitTheSignalsTo(const std::string& device)
    {
        tesk::velk_sdk::RpcClient client;
        ASSERT_EQ(client.connect("127.0.0.1", 30004), 0);
        ASSERT_EQ(client.login("velk", kPassword), 0);
        const auto registers = client.getRegisterControl();
        for (const char* name : {"COMMUNICATIONREADY", "INWELDINGSTATUS", "GETCURRENTADDR", "GETVOLTAGEADDR"}) {
            const json signal = signals()[name];
            ASSERT_EQ(registers->modbusDeleteSignal(name), 0) << name;
            ASSERT_EQ(registers->modbusAddSignal(device, signal["slave"].get<int>(), signal["address"].get<int>(),
                          signal["type"].get<int>(), name, false),
                0)
                << name;
        }
        client.logout();
    }

    void restartAgent()
    {
        agent->kill();
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
    }
};

// The other controller holds the welder's signals at the welder's first
// address; weld_agent has moved them to another at this controller since,
// and then comes to the other one: there its signals move too before any
// welder command is carried out, and until then a switch-on answers -1 and
// lights nothing. Before, the switch-on answered 0 and lit the welder at
// the old address, which weld_agent no longer reported.
TEST_F(ReturnToController, TheSignalsThereMoveToTheWelderReportedBeforeAnyCommand)
{
    struct Case
    {
        const char* what;
        bool earlierAgent; // the signals there were left by a weld_agent killed since
    };
    const Case cases[] = {
        {"a controller weld_agent has left", false},
        {"a controller an earlier weld_agent left its signals on", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitForSignals(14));
        ASSERT_EQ(result("setHost", {"127.0.0.1", kOtherControllerPort}), 0);
        ASSERT_TRUE(waitUntil([&] { return allName(otherSignals(), kWelderKey); }, std::chrono::seconds(20)));
        // The arc on and off at the other controller's welder.
        ASSERT_TRUE(waitUntil([&] { return result("setWeldingStatus", {1}) == 0; }));
        ASSERT_EQ(result("setWeldingStatus", {2}), 0);
        if (c.earlierAgent)
            restartAgent();
        else
            ASSERT_EQ(result("setHost", {"127.0.0.1", 30004}), 0);
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
        ASSERT_EQ(result("setDeviceIpPort", {"192.168.0.7", 1502}), 0);
        ASSERT_TRUE(allName(signals(), kMovedWelder));

        const auto arrived = std::chrono::steady_clock::now();
        ASSERT_EQ(result("setHost", {"127.0.0.1", kOtherControllerPort}), 0);
        ASSERT_EQ(result("getDeviceIP"), "192.168.0.7");
        ASSERT_EQ(result("getDevicePort"), 1502);
        ASSERT_TRUE(arcOnOnceTheSignalsName(kMovedWelder, [&] { return otherSignals(); })) << agent->output();
        const json modbus = otherController.admin().modbus();
        EXPECT_EQ(modbus["devices"][kMovedWelder]["coils"]["0"], true);
        for (const CoilWrite& write : coilWrites(modbus, kWelderKey, 0))
            EXPECT_FALSE(write.on && write.at >= arrived) << "the welder weld_agent no longer reports was lit";
        EXPECT_EQ(result("setWeldingStatus", {2}), 0);

        // As the next case begins.
        ASSERT_EQ(result("setHost", {"127.0.0.1", 30004}), 0);
        ASSERT_TRUE(waitUntil([&] { return result("setDeviceIpPort", {"192.168.0.2", 502}) == 0; }));
        ASSERT_EQ(result("setHost", {"127.0.0.1", kOtherControllerPort}), 0);
        // A set-point waits for the signals' move, as every command but a
        // switch-off does.
        ASSERT_TRUE(waitUntil([&] { return result("setCurrent", {0}) == 0; }, std::chrono::seconds(30)));
        ASSERT_TRUE(allName(otherSignals(), kWelderKey));
        ASSERT_EQ(result("setHost", {"127.0.0.1", 30004}), 0);
    }
}

// A weld_agent that starts where an earlier one left the welder's signals
// cannot tell which welder address they name: it moves every one of them
// to the address it reports, switching off through them first the welder
// they name, before any command but a switch-off goes there. Before, it
// took them to name its start-up address: a switch-on answered 0 lit the
// welder at the address the earlier weld_agent had moved them to, while
// getDrivenWelder named the other, and setDeviceIpPort of the address it
// reported did nothing.
TEST_F(ReturnToController, AWeldAgentThatStartsWhereAnotherLeftTheSignalsMovesThemToTheWelderItReports)
{
    constexpr const char* kEarlierWelder = "192.168.0.9,502";
    struct Case
    {
        const char* what;
        bool killed; // else ended cleanly (SIGTERM)
        // A move cut short: some inputs at weld_agent's start-up address,
        // the outputs at the one the earlier weld_agent gave.
        bool split;
    };
    const Case cases[] = {
        {"after a weld_agent that moved them and ended cleanly", false, false},
        {"after a weld_agent that moved them and was killed, the arc on", true, false},
        {"split between two addresses by a move cut short, the arc on", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitForSignals(14));
        ASSERT_TRUE(waitUntil([&] { return result("setDeviceIpPort", {"192.168.0.9", 502}) == 0; }));
        ASSERT_TRUE(allName(signals(), kEarlierWelder));
        ASSERT_EQ(result("setWeldingStatus", {1}), 0);
        ASSERT_EQ(welder(kEarlierWelder)["coils"]["0"], true);
        if (c.killed) {
            agent->kill();
        } else {
            ASSERT_EQ(0, ::kill(agent->pid(), SIGTERM));
            ASSERT_TRUE(waitUntil([&] { return !agent->running(); }, std::chrono::seconds(15)));
        }
        if (c.split)
            splitTheSignalsTo(kWelderKey);
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
        const auto started = std::chrono::steady_clock::now();
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));

        EXPECT_EQ(result("getDrivenWelder"),
            "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 1");
        EXPECT_EQ(result("getDeviceIP"), "192.168.0.2");
        ASSERT_TRUE(arcOnOnceTheSignalsName(kWelderKey, [&] { return signals(); })) << agent->output();
        const json modbus = sim.admin().modbus();
        EXPECT_EQ(modbus["devices"][kWelderKey]["coils"]["0"], true) << "the welder reported was not lit";
        EXPECT_FALSE(modbus["devices"][kEarlierWelder]["coils"].value("0", false))
            << "the welder the signals named was left burning";
        for (const CoilWrite& write : coilWrites(modbus, kEarlierWelder, 0))
            EXPECT_FALSE(write.on && write.at >= started) << "the welder weld_agent does not report was lit";
        EXPECT_EQ(countInLog("The welder signals on the controller 127.0.0.1,30004 were not registered by this "
                             "weld_agent, so the welder address they name cannot be told: they move to "
                             "192.168.0.2,502 before any welder command goes there"),
            1u)
            << agent->output();
        EXPECT_EQ(result("setWeldingStatus", {2}), 0);
        EXPECT_FALSE(welder()["coils"].value("0", false));
    }
}

// weld_agent leaves a controller that takes 12 s to answer (setHost gives
// up after 10 s) and comes back to it at once: the switch-off handed to it
// when it was left comes there before anything weld_agent sends later, so
// a switch-on answered 0 after the return stays on. Before, the late
// switch-off came a second after the switch-on and undid it; with the
// controller stopped instead of slowed the order held by chance.
TEST_F(ReturnToController, OffsItIsStillOwedGoBeforeALaterSwitchOnThere)
{
    for (const SlowOrStopped& c : kSlowOrStopped) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(arcAndGasOn());
        const auto left = std::chrono::steady_clock::now();
        std::unique_ptr<StoppedController> stopped = leaveAndComeBack(c);
        if (c.stopped) {
            std::this_thread::sleep_until(left + std::chrono::seconds(12));
            stopped.reset();
        } else {
            sim.admin().setResponseDelay(0);
        }
        std::optional<std::chrono::steady_clock::time_point> lit;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!lit && std::chrono::steady_clock::now() < until) {
            if (result("setWeldingStatus", {1}) == 0)
                lit = std::chrono::steady_clock::now();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(lit) << agent->output();
        // Past the slow answer of the request handed over when it was left.
        std::this_thread::sleep_until(std::max(*lit, left + std::chrono::seconds(12)) + std::chrono::seconds(3));
        const json modbus = sim.admin().modbus();
        EXPECT_EQ(welder()["coils"]["0"], true) << "the switch-on answered 0 was undone\n" << linesWith("controller");
        // Every output owed an off was switched off before the arc went on.
        for (const int coil : {0, 8, 9, 10}) {
            SCOPED_TRACE(coil);
            EXPECT_TRUE(firstWrite(coilWrites(modbus, kWelderKey, coil), false, left)) << "never switched off";
        }
        const auto writes = coilWrites(modbus, kWelderKey, 0);
        ASSERT_FALSE(writes.empty());
        EXPECT_TRUE(writes.back().on);
        ASSERT_EQ(result("setWeldingStatus", {2}), 0);
    }
}

// A controller left answers the switch-off handed to it with errors whose
// code is no number: an answer that cannot be read takes nothing off the
// debt. setHost answers -1, not a JSON-RPC error, the switch-off goes again
// until the controller takes it, and the end logs no JSON error. Before,
// setHost answered -32603 with the JSON library's text and the switch-off
// was sent once, never again.
TEST_F(ReturnToController, AnAnswerThatCannotBeReadLeavesTheSwitchOffOwed)
{
    constexpr int kScriptedPort = 30024;
    test_support::ScriptedController scripted;
    ASSERT_TRUE(scripted.start(kScriptedPort));
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_EQ(result("setHost", {"127.0.0.1", kScriptedPort}), 0);
    ASSERT_TRUE(waitUntil([&] { return result("setWeldingStatus", {1}) == 0; }, std::chrono::seconds(20)));

    using Script = test_support::ScriptedController;
    scripted.setScript([](const std::string& method, const json& params, bool inBatch) {
        if (inBatch && method != "hello" && method != "login")
            return json{{"error", {{"code", "unreadable"}, {"message", "no"}}}};
        return Script::takesEverything(method, params, inBatch);
    });
    const json answer = result("setHost", {"127.0.0.1", 30004}, std::chrono::seconds(30));
    EXPECT_EQ(answer, -1) << answer.dump();
    EXPECT_NE(countInLog("its answer did not say that it took the switch-off"), 0u) << linesWith("controller");
    EXPECT_TRUE(waitUntil([&] { return scripted.batchesWith("modbusSetOutputSignal") >= 3; }, std::chrono::seconds(10)))
        << "the switch-off was not sent again";

    // Once it takes it, it is taken, and no more goes there.
    scripted.setScript(Script::takesEverything);
    EXPECT_TRUE(waitUntil(
        [&] {
            return countInLog("The controller 127.0.0.1,30024 left has answered its switch-off (arc off, gas off, "
                              "wire off, retract off), logged out")
                == 1;
        },
        std::chrono::seconds(10)))
        << linesWith("controller");
    const std::size_t sent = scripted.batchesWith("modbusSetOutputSignal");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(scripted.batchesWith("modbusSetOutputSignal"), sent);
    EXPECT_EQ(countInLog("json.exception"), 0u) << agent->output();
}

// Offs asked at a controller weld_agent never reached, where it switched
// nothing on, are tried with the change away from it and given up when it
// cannot be reached: setHost answers 0 and nothing goes there once it
// comes up. Before, they were tried once a second for as long as weld_agent
// ran. Offs a controller is still owed from an earlier stay are not given
// up that way: back at it, and away again before it was reached, they go
// once it answers.
TEST_F(ReturnToController, OffsAskedWhereNothingWasSwitchedOnAreGivenUpWhenItIsLeftUnreached)
{
    constexpr int kAbsentPort = 30034;
    ASSERT_TRUE(waitForSignals(14));
    ASSERT_TRUE(waitUntil([&] { return result("setWeldingStatus", {1}) == 0; }, std::chrono::seconds(20)));
    sim.kill();
    EXPECT_EQ(result("setHost", {"127.0.0.1", kOtherControllerPort}, std::chrono::seconds(30)), -1);
    EXPECT_EQ(result("setHost", {"127.0.0.1", 30004}, std::chrono::seconds(30)), 0);
    EXPECT_EQ(result("setHost", {"127.0.0.1", kOtherControllerPort}, std::chrono::seconds(30)), -1)
        << linesWith("controller");
    test_support::ScriptedController backAtTheFirst;
    ASSERT_TRUE(backAtTheFirst.start(30004));
    EXPECT_TRUE(
        waitUntil([&] { return backAtTheFirst.batchesWith("modbusSetOutputSignal") > 0; }, std::chrono::seconds(15)))
        << "the offs owed from the earlier stay were lost\n"
        << linesWith("controller");

    ASSERT_EQ(result("setHost", {"127.0.0.1", kAbsentPort}, std::chrono::seconds(30)), 0);
    EXPECT_EQ(result("setGasStatus", {2}), -1);
    EXPECT_EQ(result("setWeldingStatus", {1}), -1);
    EXPECT_EQ(result("setHost", {"127.0.0.1", kOtherControllerPort}, std::chrono::seconds(30)), 0);
    EXPECT_EQ(countInLog("The offs asked at the controller 127.0.0.1,30034 are given up"), 1u)
        << linesWith("controller");
    test_support::ScriptedController nowThere;
    ASSERT_TRUE(nowThere.start(kAbsentPort));
    // Three of the once-a-second tries it had before.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(nowThere.received().empty()) << nowThere.received().front().dump();
}

} // namespace
