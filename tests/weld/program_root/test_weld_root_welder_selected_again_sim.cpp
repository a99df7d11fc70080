// A weld program run on the simulated controller through a weld_agent of
// its own, whose welder another client selects mid-seam and selects back,
// or selects again: weld_agent names the same welder as at the run's start,
// but switched it off (or, the direct driver's, made it anew with its arc
// off) in between. The run sees every such selection at its next command,
// a switch-off included, and ends there saying that the welder was changed
// mid-seam, with every welder off and nothing of the run's sent to a welder
// it did not begin with; it never reports the seam finished. A change the
// run does not use (the welder behind the controller's signals, under a
// run on the direct driver that reads nothing from it) leaves it welding.
// Judged on the controllers' coils, set-points and coil writes and on the
// direct driver's trace.

#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <powersource/welding_machine.h>

#include "root_run_fixture.h"

using namespace root_test;

namespace {

const char* const kSetCurrent = "weld_rpc_service.setCurrent(150)";
const char* const kArcOff = "weld_rpc_service.setWeldingStatus(2)";
const char* const kGasOff = "weld_rpc_service.setGasStatus(2)";
// What of the run's would switch the direct driver's welder on or give it
// the run's set-point, as its trace holds it.
const char* const kRunsDriverCalls[] = {"startWelding", "startGas", "givenCurrent(150)"};

// The calls the direct driver's welder heard from `sinceMs` on.
std::vector<std::string> driverCallsSince(const std::string& trace, long long sinceMs)
{
    std::vector<std::string> calls;
    std::ifstream in(trace);
    long long stamp = 0;
    std::string call;
    while (in >> stamp >> call) {
        if (stamp >= sinceMs)
            calls.push_back(call);
    }
    return calls;
}

// What another client tells weld_agent while the seam burns.
using Call = std::pair<const char*, nlohmann::json>;

struct Selection
{
    const char* what;
    // The installation drives the direct driver's welder ("AOTAI").
    bool directDriver;
    std::vector<Call> calls;
    // The run's controller answers weld_agent in this many milliseconds
    // from the arc's strike on.
    int answerMs;
    // The seam's burning before its end, in which the calls are made.
    const char* seam;
    // What the seam does after it: its set-point and its switch-off, or its
    // switch-off alone.
    std::vector<const char*> end;
    // The line the run ends on (nullptr: it welds to its end), and what it
    // says there.
    const char* endsAt;
    const char* says;
};

void PrintTo(const Selection& c, std::ostream* out)
{
    *out << c.what;
}

class WelderSelectedUnderTheRun : public HooksWithoutWeldAgent, public ::testing::WithParamInterface<Selection>
{
protected:
    ControllerSimProcess otherController{otherControllerOptions()};
};

TEST_P(WelderSelectedUnderTheRun, TheRunSeesEverySelectionItUses)
{
    const Selection& c = GetParam();
    fixture->install()->communicationTypeIndex = 1;
    if (c.directDriver)
        fixture->install()->selectWeldingMachineName = std::string("AOTAI");
    std::string why;
    ASSERT_TRUE(otherController.start(&why)) << why;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string trace = scratch.filePath(QStringLiteral("driver_trace")).toStdString();
    ChildProcess agent({"weld_agent", {"30303"}, {{"POWERSOURCE_SIM_TRACE", trace}}, ""});
    std::vector<std::string> after = {"weld_rpc_service.setGasStatus(1)", "weld_rpc_service.setWeldingStatus(1)",
        std::string("sleep(") + c.seam + ")"};
    after.insert(after.end(), c.end.begin(), c.end.end());
    // The installation selects the direct driver in weld_agent as it starts.
    const auto selectTheDirectDriver = [&] {
        if (c.directDriver) {
            EXPECT_EQ(askWeldAgent("setVendorName", {"AOTAI"}), 0);
        }
    };
    const std::vector<std::string> lines = playUntilRun(agent, after, selectTheDirectDriver, "sleep(0.5)");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim.admin().call("getRun")["state"], "running");
    if (c.directDriver) {
        ASSERT_TRUE(WeldingMachine::stateFromTrace(trace, WeldingMachine::clockMs()).welding)
            << "the run did not strike the direct driver's arc";
    } else {
        ASSERT_TRUE(sim.admin().modbus()["devices"]["192.168.0.2,502"]["coils"].value("0", false))
            << "the run did not strike the arc";
    }
    sim.admin().setResponseDelay(c.answerMs);
    const long long changed = WeldingMachine::clockMs();
    for (const Call& call : c.calls)
        ASSERT_FALSE(askWeldAgent(call.first, call.second).is_null()) << call.first << " was not answered";

    const auto run = waitForEnd(60);
    const int seam = lineOf(lines, std::string("sleep(") + c.seam + ")");
    if (!c.endsAt) {
        EXPECT_EQ(run["state"], "finished") << run.dump();
        const auto calls = driverCallsSince(trace, changed);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "givenCurrent(150)"), calls.end())
            << "the run's set-point after the change did not reach the direct driver's welder";
    } else {
        EXPECT_EQ(run["state"], "error") << run.dump();
        EXPECT_EQ(run.value("line", 0), lineOf(lines, c.endsAt, seam)) << run.dump();
        EXPECT_EQ(run.value("error", std::string()), c.says);
        // Nothing of the run's went to the welder selected since: the
        // direct driver's made anew heard none of its switch-ons and
        // set-points, nor did a Modbus welder (below).
        for (const std::string& call : driverCallsSince(trace, changed))
            for (const char* command : kRunsDriverCalls)
                EXPECT_NE(call.rfind(command, 0), 0u) << "the run's " << call << " reached the direct driver's welder";
        const nlohmann::json devices = sim.admin().modbus()["devices"];
        for (const auto& [device, state] : devices.items()) {
            // Register 2 is the current's set-point.
            EXPECT_EQ(state.value("holding_registers", nlohmann::json::object()).value("2", 0), 0)
                << device << " was given the run's set-point";
        }
    }
    registeredWeldersAllOff();
    const auto driver = WeldingMachine::stateFromTrace(trace, WeldingMachine::clockMs());
    EXPECT_FALSE(driver.welding) << "the direct driver's arc is left on";
    EXPECT_FALSE(driver.gas) << "the direct driver's gas is left on";
    for (const auto& write : otherController.admin().modbus().value("coil_writes", nlohmann::json::array()))
        EXPECT_FALSE(write.value("on", false)) << write.dump() << ": the run switched the other controller's welder on";
    sim.admin().setResponseDelay(0);
    agent.stop();
}

const std::vector<const char*> kSetPointAndOffs = {kSetCurrent, kArcOff, kGasOff};

// In the texts weld_agent's own selection at its start is the first; the
// direct driver's, as the installation makes it, the second.
INSTANTIATE_TEST_SUITE_P(Selections, WelderSelectedUnderTheRun,
    ::testing::Values(
        Selection{"theDirectDriverAndBack", false, {{"setVendorName", {"AOTAI"}}, {"setVendorName", {"ArtenPlus350"}}},
            0, "4", kSetPointAndOffs, kSetCurrent,
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder "
            "the run began with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
            "selection 1): it drives ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
            "selection 3"},
        Selection{"theProtocolAgain", false, {{"setVendorName", {"ArtenPlus350"}}}, 0, "4", kSetPointAndOffs,
            kSetCurrent,
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder "
            "the run began with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
            "selection 1): it drives ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
            "selection 2"},
        Selection{"anotherControllerAndBack", false,
            {{"setHost", {"127.0.0.1", 30014}}, {"setHost", {"127.0.0.1", 30004}}}, 0, "4", kSetPointAndOffs,
            kSetCurrent,
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder "
            "the run began with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
            "selection 1): it drives ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
            "selection 3"},
        // Each of the two changes waits for the slow controller's turn, and
        // the first for it to take the welder's offs.
        Selection{"anotherControllerAndBackBesideASlowOne", false,
            {{"setHost", {"127.0.0.1", 30014}}, {"setHost", {"127.0.0.1", 30004}}}, 1200, "12", kSetPointAndOffs,
            kSetCurrent,
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder "
            "the run began with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
            "selection 1): it drives ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
            "selection 3"},
        Selection{"theDirectDriverAgain", true, {{"setVendorName", {"AOTAI"}}}, 0, "4", kSetPointAndOffs, kSetCurrent,
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder "
            "the run began with (the direct driver's welder AOTAI at 192.168.1.2:502 since selection 2, its readings "
            "from ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 2): it "
            "drives the direct driver's welder AOTAI at 192.168.1.2:502 since selection 3, its readings from "
            "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 2"},
        Selection{"awayFromTheDirectDriverAndBack", true,
            {{"setVendorName", {"ArtenPlus350"}}, {"setVendorName", {"AOTAI"}}}, 0, "4", kSetPointAndOffs, kSetCurrent,
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder "
            "the run began with (the direct driver's welder AOTAI at 192.168.1.2:502 since selection 2, its readings "
            "from ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 2): it "
            "drives the direct driver's welder AOTAI at 192.168.1.2:502 since selection 4, its readings from "
            "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 4"},
        // The seam's switch-off goes out, to the Modbus welder selected,
        // and is compared after.
        Selection{"aModbusWelderBeforeTheSeamsSwitchOffAlone", true, {{"setVendorName", {"ArtenPlus350"}}}, 0, "4",
            {kArcOff, kGasOff}, kArcOff,
            "the welder was changed mid-seam: setWeldingStatus(2) went to another welder: weld_agent no longer "
            "drives the welder the run began with (the direct driver's welder AOTAI at 192.168.1.2:502 since "
            "selection 2, its readings from ArtenPlus350 at 192.168.0.2:502 behind the controller at "
            "127.0.0.1:30004 since selection 2): it drives ArtenPlus350 at 192.168.0.2:502 behind the controller at "
            "127.0.0.1:30004 since selection 3"},
        // The run on the direct driver reads nothing from the welder behind
        // the controller's signals (its machine reports no arc): a new
        // address or controller of that one leaves it welding.
        Selection{"aNewAddressOfTheWelderItDoesNotUse", true, {{"setDeviceIpPort", {"192.168.0.3", 502}}}, 0, "4",
            kSetPointAndOffs, nullptr, ""},
        Selection{"anotherControllerForTheWelderItDoesNotUse", true, {{"setHost", {"127.0.0.1", 30014}}}, 0, "4",
            kSetPointAndOffs, nullptr, ""}),
    [](const ::testing::TestParamInfo<Selection>& info) { return std::string(info.param.what); });

// A Modbus welder whose arc the run watches, and another controller given
// to weld_agent mid-seam, which it has not logged into yet: the arc reading
// that cannot be answered there ends the run naming the change, on the
// reading's line, with the welder the run began with off. Before, the run
// ended saying only that weld_agent could not tell whether the arc burns,
// as beside a controller that does not answer.
TEST_F(HooksWithoutWeldAgent, AnArcReadingAfterAChangeOfControllerNamesTheChange)
{
    fixture->install()->communicationTypeIndex = 1;
    ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
    const char* const reading = "if weld_rpc_service.getArcSuccessful() ~= 1 then abort() end";
    const std::vector<std::string> lines = playUntilRun(agent,
        {"weld_rpc_service.setGasStatus(1)", "weld_rpc_service.setWeldingStatus(1)", "sleep(0.5)", "while true do",
            reading, "sleep(0.05)", "end"});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim.admin().call("getRun")["state"], "running");
    ASSERT_FALSE(askWeldAgent("setHost", {"127.0.0.1", 9}).is_null());

    const auto run = waitForEnd(30);
    EXPECT_EQ(run["state"], "error") << run.dump();
    EXPECT_EQ(run.value("line", 0), lineOf(lines, reading, lineOf(lines, "while true do"))) << run.dump();
    const std::string error = run.value("error", std::string());
    EXPECT_EQ(error.rfind("the welder was changed mid-seam: weld_agent no longer drives the welder the run began "
                          "with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since "
                          "selection 1): it drives ArtenPlus350 at 192.168.0.2:502 behind the controller at "
                          "127.0.0.1:9 since selection 2; its arc reading getArcSuccessful() answered ",
                  0),
        0u)
        << error;
    EXPECT_EQ(error.find("cannot tell whether the arc burns"), std::string::npos) << error;
    registeredWeldersAllOff();
    agent.stop();
}

} // namespace
