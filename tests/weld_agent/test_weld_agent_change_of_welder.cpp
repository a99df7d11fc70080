// Whatever changes the welder weld_agent drives switches the one it drove
// off first: once weld_agent drives another, nothing of it reaches the old
// one, which keeps what it was last told. Judged on the simulated welders
// themselves: the Modbus welder's coils on the simulated controller, the
// direct driver's welder by its trace.

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <powersource/welding_machine.h>
#include <signal.h>

#include "agent_with_controller.h"
#include "device/device_operation_model.h"

using namespace agent_test;

namespace {

class ChangeOfWelder : public AgentBesideTwoControllers
{ };

// An output switched on before the change, as a script in the middle of a
// seam or a technician's manual test leaves it.
struct Output
{
    const char* what;
    const char* method;
    int coil;
    bool WeldingMachine::State::*driverState;
};

const Output kOutputs[] = {
    {"arc", "setWeldingStatus", 0, &WeldingMachine::State::welding},
    {"gas", "setGasStatus", 8, &WeldingMachine::State::gas},
    {"wire", "setInchingWireFeed", 9, &WeldingMachine::State::wireFeed},
};

struct Change
{
    const char* what;
    const char* method;
    json params;
    int answer;
};

// Before, the Modbus welder kept its output on after each of these but the
// address (another controller: for good, the end switching off at the new
// controller only), and so did the direct driver's welder (until its own
// heartbeat watch ended arc and gas a second later).
TEST_F(ChangeOfWelder, TheWelderDrivenBeforeIsSwitchedOffFirst)
{
    ASSERT_TRUE(waitForSignals(14));
    const Change modbusChanges[] = {
        {"a machine weld_agent does not know", "setVendorName", {"OTC DM 350"}, -1},
        {"the direct driver", "setVendorName", {"AOTAI"}, 0},
        {"another welder address", "setDeviceIpPort", {"192.168.0.9", 502}, 0},
        {"another controller", "setHost", {"127.0.0.1", kOtherControllerPort}, 0},
    };
    const Change driverChanges[] = {
        {"back to the protocol", "setVendorName", {"ArtenPlus350"}, 0},
        {"a machine weld_agent does not know", "setVendorName", {"OTC DM 350"}, -1},
    };
    const auto restore = [&] {
        ASSERT_EQ(result("setHost", {"127.0.0.1", 30004}), 0);
        ASSERT_EQ(result("setVendorName", {"ArtenPlus350"}), 0);
        ASSERT_EQ(result("setDeviceIpPort", {"192.168.0.2", 502}), 0);
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
    };
    for (const Output& output : kOutputs) {
        for (const Change& change : modbusChanges) {
            SCOPED_TRACE(std::string("Modbus welder's ") + output.what + ", then " + change.what);
            ASSERT_GE(result(output.method, {1}), 0);
            ASSERT_EQ(welder()["coils"][std::to_string(output.coil)], true);
            EXPECT_EQ(result(change.method, change.params), change.answer);
            EXPECT_EQ(welder()["coils"][std::to_string(output.coil)], false) << "left on at the welder driven before";
            restore();
        }
        for (const Change& change : driverChanges) {
            SCOPED_TRACE(std::string("direct driver's ") + output.what + ", then " + change.what);
            ASSERT_EQ(result("setVendorName", {"AOTAI"}), 0);
            ASSERT_EQ(result(output.method, {1}), 0);
            ASSERT_TRUE(WeldingMachine::stateFromTrace(trace.path).*output.driverState);
            EXPECT_EQ(result(change.method, change.params), change.answer);
            // As the driver's calls left it, before the silent heartbeat
            // could end anything.
            EXPECT_FALSE(WeldingMachine::stateFromTrace(trace.path, trace.lastStamp()).*output.driverState)
                << "left on at the welder driven before";
            restore();
        }
    }
}

// The four switching outputs of the welder, as its coils.
const Output kSwitchingOutputs[] = {
    {"arc", "setWeldingStatus", 0, &WeldingMachine::State::welding},
    {"gas", "setGasStatus", 8, &WeldingMachine::State::gas},
    {"wire", "setInchingWireFeed", 9, &WeldingMachine::State::wireFeed},
    {"retract", "setReverseWireFeed", 10, &WeldingMachine::State::wireFeedBack},
};

// The controller weld_agent leaves for another is handed its welder's
// switch-off and weld_agent's logout at once: however slow it is, or long it
// stands still (past setHost's wait), arc, gas, wire and retract go off and
// the session ends as soon as it takes requests again, also when weld_agent
// has ended meanwhile, and also for the offs a selection of no machine left
// due there before. Judged on that controller's welder and sessions. Before,
// beside 3.5 s the wire went off after 13 s and the retract never, beside
// 2.5 s the session stayed, and after a stop only the arc's off came (the
// others went to the new controller, or nowhere).
TEST_F(ChangeOfWelder, TheControllerLeftSwitchesItsWelderOffAndEndsTheSessionHoweverSlowOrStopped)
{
    struct Case
    {
        const char* what;
        int answerMs; // the controller's answer time
        bool stopped; // stopped (SIGSTOP) from before setHost until after its wait
        bool noMachineFirst; // a selection of no machine, beside the stopped controller, first
        bool endedMeanwhile; // weld_agent ended (SIGTERM) while setHost waits
        std::optional<int> answer;
    };
    const Case cases[] = {
        {"controller answering in 2.5 s", 2500, false, false, false, 0},
        {"controller answering in 3.5 s", 3500, false, false, false, 0},
        {"controller stopped, no machine selected before", 0, true, true, false, -1},
        {"controller stopped, weld_agent ended meanwhile", 0, true, false, true, std::nullopt},
    };
    // weld_agent's bound from the signal to its exit.
    constexpr auto kEndBound = std::chrono::seconds(10);
    constexpr auto kSetHostWait = std::chrono::milliseconds(DeviceOperationModel::kLeaveTimeoutMs);
    const auto sessions = [&] { return sim.admin().state()["sessions"]["active"].get<int>(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitForSignals(14));
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
        for (const Output& output : kSwitchingOutputs) {
            ASSERT_GE(result(output.method, {1}), 0) << output.what;
            ASSERT_EQ(welder()["coils"][std::to_string(output.coil)], true) << output.what;
        }
        // weld_agent's, and any a case before left.
        const int sessionsBefore = sessions();
        sim.admin().setResponseDelay(c.answerMs);
        std::optional<StoppedController> stopped;
        if (c.stopped)
            stopped.emplace(sim.pid());
        const auto changed = std::chrono::steady_clock::now();
        if (c.noMachineFirst) {
            EXPECT_EQ(result("setVendorName", {""}, std::chrono::seconds(30)), -1);
        }
        json answer;
        std::thread change([&] {
            try {
                answer = result("setHost", {"127.0.0.1", kOtherControllerPort}, std::chrono::seconds(30));
            } catch (const std::exception& e) {
                answer = e.what(); // weld_agent ended before it answered
            }
        });
        if (c.endedMeanwhile) {
            // Past a request of the loop under way (its time-out): setHost
            // has its turn and waits for the answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(DeviceOperationModel::kRequestTimeoutMs + 1000));
            ASSERT_EQ(0, ::kill(agent->pid(), SIGTERM));
            EXPECT_TRUE(waitUntil([&] { return !agent->running(); }, kEndBound)) << agent->output();
        }
        change.join();
        if (c.answer) {
            EXPECT_EQ(answer, *c.answer) << linesWith("controller");
        }
        std::optional<std::chrono::steady_clock::time_point> continued;
        if (stopped) {
            std::this_thread::sleep_until(
                std::max(std::chrono::steady_clock::now(), changed + kSetHostWait) + std::chrono::milliseconds(500));
            stopped.reset();
            continued = std::chrono::steady_clock::now();
        }
        // The request under way, then the whole switch-off and the logout
        // in one; or, after a stop, a moment after it goes on.
        const auto bound = continued ? *continued + std::chrono::seconds(3)
                                     : changed + std::chrono::milliseconds(2 * c.answerMs + 1500);
        const auto offAndLoggedOut = [&] {
            const json coils = welder()["coils"];
            for (const Output& output : kSwitchingOutputs)
                if (coils.value(std::to_string(output.coil), true))
                    return false;
            return sessions() == sessionsBefore - 1;
        };
        EXPECT_TRUE(waitUntil(offAndLoggedOut, std::chrono::seconds(20)))
            << welder().dump() << "\n"
            << sim.admin().state()["sessions"].dump() << "\n"
            << agent->output();
        sim.admin().setResponseDelay(0);
        const json modbus = sim.admin().modbus();
        std::optional<std::chrono::steady_clock::time_point> before = changed;
        for (const Output& output : kSwitchingOutputs) {
            SCOPED_TRACE(output.what);
            const auto off = firstWrite(coilWrites(modbus, kWelderKey, output.coil), false, changed);
            if (!off) {
                ADD_FAILURE() << "never switched off";
                continue;
            }
            EXPECT_LE(*off, bound) << millisecondsBetween(changed, *off) << " ms after the change";
            // In one request, arc first.
            EXPECT_LE(*before, *off);
            before = off;
        }
        if (c.endedMeanwhile) {
            std::string why;
            ASSERT_TRUE(agent->start(&why)) << why;
            ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
        } else {
            ASSERT_EQ(result("setHost", {"127.0.0.1", 30004}, std::chrono::seconds(20)), 0);
            ASSERT_EQ(result("setVendorName", {"ArtenPlus350"}), 0);
        }
    }
}

// An address written with leading zeros (as some welders' panels show
// theirs) is the address it spells: held, named and compared in its plain
// form. The welder's own address, or the controller driven, so written
// changes nothing on the welder, which keeps its arc on; another one moves
// the signals to the plain address, as it would written plain. Before,
// "192.168.000.002" was kept as written: the signals moved to
// "192.168.000.002,502", switching the welder off, and getDrivenWelder
// named another welder than the installation's, which refused its runs.
TEST_F(ChangeOfWelder, AnAddressWithLeadingZerosIsTheAddressItSpells)
{
    struct Case
    {
        const char* what;
        const char* method;
        const char* written;
        int port;
        const char* plain;
        bool sameWelder;
    };
    const Case cases[] = {
        {"the welder's own address", "setDeviceIpPort", "192.168.000.002", 502, "192.168.0.2", true},
        {"the controller driven", "setHost", "127.000.000.001", 30004, "127.0.0.1", true},
        {"another welder address", "setDeviceIpPort", "192.168.000.009", 502, "192.168.0.9", false},
    };
    const auto signalsAt = [&](const std::string& key) {
        const json registered = signals();
        return registered.size() == 14
            && std::all_of(registered.begin(), registered.end(), [&](const json& s) { return s["device"] == key; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitUntil([&] { return signalsAt(kWelderKey); })) << signals().dump();
        ASSERT_TRUE(waitUntil([&] { return result("isHostAccesible") == true; }));
        ASSERT_EQ(result("setWeldingStatus", {1}), 0);
        const std::string driven = result("getDrivenWelder");
        ASSERT_EQ(result(c.method, {c.written, c.port}, std::chrono::seconds(20)), 0);
        const bool hostChanged = std::string(c.method) == "setHost";
        EXPECT_EQ(result(hostChanged ? "getHostIP" : "getDeviceIP"), c.plain);
        const std::string welderKey = std::string(c.sameWelder ? "192.168.0.2" : c.plain) + ",502";
        EXPECT_TRUE(waitUntil([&] { return signalsAt(welderKey); })) << signals().dump();
        EXPECT_EQ(welder(kWelderKey)["coils"]["0"], c.sameWelder) << "the arc of the welder driven";
        const std::string named = result("getDrivenWelder");
        const std::string place = std::string(" at ") + (c.sameWelder ? "192.168.0.2" : c.plain)
            + ":502 behind the controller at 127.0.0.1:30004 since selection ";
        EXPECT_EQ(named.find(place), std::string("ArtenPlus350").size()) << named;
        EXPECT_NE(named, driven) << "a selection all the same";
        EXPECT_EQ(agent->output().find(c.written), std::string::npos) << linesWith(c.written);
        ASSERT_EQ(result("setWeldingStatus", {2}), 0);
        ASSERT_EQ(result("setDeviceIpPort", {"192.168.0.2", 502}, std::chrono::seconds(20)), 0);
    }
}

} // namespace
