// A weld program (root, safe point, weld pattern with its taught points) run
// on the simulated controller's script runtime: it runs to its end, and a
// stop while the arc and the gas are on runs the root's stop hook, which
// switches them off.

#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <powersource/welding_machine.h>
#include <velk_scope/script_text_writer.h>

#include "program_root/weld/checked_welder_proxy_script.h"
#include "root_run_fixture.h"

using namespace root_test;

TEST_F(RootRun, TaughtProgramRunsToItsEndInTheArcAndTheLaserForm)
{
    for (int weldType : {0, 1}) {
        SCOPED_TRACE(weldType == 0 ? "arc welding" : "laser welding");
        fixture->install()->weldTypeIndex = weldType;
        const std::string script = fixture->host.generateScript();
        const auto loaded = sim.admin().call("loadScript", {script});
        ASSERT_TRUE(loaded.value("loaded", false)) << loaded.dump() << "\n" << script;
        sim.admin().call("playScript");
        const auto run = waitForEnd(60);
        EXPECT_EQ(run["state"], "finished") << run.dump() << "\n" << script;
    }
}

TEST_F(RootRun, StopHookSwitchesArcAndGasOff)
{
    std::vector<std::string> lines = fixture->runScript();
    // After the program, the arc and the gas on and a long wait to stop in.
    lines.insert(lines.end(),
        {"setStandardDigitalOutput(arc_port, true)", "setStandardDigitalOutput(gas_port, true)", "sleep(100)"});
    std::ostringstream script;
    for (const auto& line : lines)
        script << line << "\n";
    const int hook = lineOf(lines, "function app:call_after_stop(name)");
    ASSERT_GT(hook, 0);
    const int arcOff = lineOf(lines, "setStandardDigitalOutput(arc_port, false)", hook);
    const int gasOff = lineOf(lines, "setStandardDigitalOutput(gas_port,false)", hook);
    ASSERT_GT(arcOff, hook);
    ASSERT_GT(gasOff, hook);

    sim.admin().call("setRunOptions", {{{"real_time", true}}});
    const auto loaded = sim.admin().call("loadScript", {script.str()});
    ASSERT_TRUE(loaded.value("loaded", false)) << loaded.dump();
    sim.admin().call("playScript");
    // Wait until the gas is on, then stop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool gasOn = false;
    while (!gasOn && std::chrono::steady_clock::now() < until) {
        for (const auto& event : sim.admin().call("getTimeline", {0}))
            if (event.value("line", 0) == int(lines.size()) - 1)
                gasOn = true;
        QThread::msleep(20);
    }
    ASSERT_TRUE(gasOn) << sim.admin().call("getRun").dump();
    sim.admin().call("stopScript");
    const auto run = waitForEnd(10);
    EXPECT_EQ(run["state"], "stopped") << run.dump();

    std::vector<int> hookLines;
    for (const auto& event : sim.admin().call("getTimeline", {0}))
        if (event.value("kind", std::string()) == "output")
            hookLines.push_back(event.value("line", 0));
    EXPECT_NE(std::find(hookLines.begin(), hookLines.end(), arcOff), hookLines.end())
        << "the stop hook did not switch the arc off";
    EXPECT_NE(std::find(hookLines.begin(), hookLines.end(), gasOff), hookLines.end())
        << "the stop hook did not switch the gas off";
}

// A laser installation with weld_agent selected: the stop hook switches the
// laser off through the controller before it asks weld_agent, which is gone
// and fails the hook.
TEST_F(HooksWithoutWeldAgent, LaserGoesOffFirst)
{
    fixture->install()->weldTypeIndex = 1;
    fixture->install()->communicationTypeIndex = 1;
    const auto lines = stopWithWeldAgentGone({"setStandardDigitalOutput(laser_arc_start_output_io,true)"});
    if (HasFailure())
        return;
    const int hook = lineOf(lines, "function app:call_after_stop(name)");
    const int laserOff = lineOf(lines, "setStandardDigitalOutput(laser_arc_start_output_io, false)", hook);
    ASSERT_GT(laserOff, hook);
    bool switchedByTheHook = false;
    for (const auto& event : sim.admin().call("getTimeline", {0}))
        switchedByTheHook = switchedByTheHook
            || (event.value("kind", std::string()) == "output" && event.value("line", 0) == laserOff
                && !event.value("end_of_run", false));
    EXPECT_TRUE(switchedByTheHook) << "the laser was left for the controller's own switch-off; hook error: "
                                   << hookError();
}

// A Modbus welder behind weld_agent: with weld_agent gone, the stop hook
// switches its arc and gas signals off through the controller.
TEST_F(HooksWithoutWeldAgent, ModbusWelderGoesOffThroughTheController)
{
    fixture->install()->communicationTypeIndex = 1;
    const auto lines
        = stopWithWeldAgentGone({"weld_rpc_service.setGasStatus(1)", "weld_rpc_service.setWeldingStatus(1)"});
    if (HasFailure())
        return;
    const std::string error = hookError();
    const auto devices = sim.admin().call("getModbus").value("devices", nlohmann::json::object());
    ASSERT_FALSE(devices.empty()) << "weld_agent registered no welder";
    for (const auto& [device, state] : devices.items()) {
        const auto coils = state.value("coils", nlohmann::json::object());
        EXPECT_FALSE(coils.value("0", false)) << device << ": the arc is left on; hook error: " << error;
        EXPECT_FALSE(coils.value("8", false)) << device << ": the gas is left on; hook error: " << error;
    }
}

// A Modbus welder whose weld_agent stops following the run mid-weld (arc,
// gas and wire inching on): the run ends at the first welder command that
// finds it, on that command's line, naming the command and why, with arc,
// gas and wire off on every welder the controller drives, and the stop
// hook's off calls made to whichever welder weld_agent drives last. A
// command other than a switch-off is not sent to a welder the run did not
// begin with. Before, a new address or the direct driver's "AOTAI" took the
// rest of the run's commands, answered them with 0, and the run finished
// with the Modbus welder it began with still burning.
TEST_F(HooksWithoutWeldAgent, ARunWhoseWelderStopsFollowingItEndsThereWithEveryWelderOff)
{
    struct Case
    {
        const char* what;
        const char* method; // what weld_agent is told meanwhile
        nlohmann::json params;
        // The line the run ends on, and what it says there.
        std::vector<const char*> endsAt;
        const char* says;
    };
    const char* const setCurrent = "weld_rpc_service.setCurrent(150)";
    const char* const arcOff = "weld_rpc_service.setWeldingStatus(2)";
    const char* const gasOn = "weld_rpc_service.setGasStatus(1)";
    const Case cases[] = {
        {"a machine weld_agent knows no welder for", "setVendorName", {"OTC DM 350"}, {setCurrent},
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder the "
            "run began with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection "
            "1): it drives no welder"},
        {"a new welder address", "setDeviceIpPort", {"192.168.0.3", 502}, {setCurrent},
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder the "
            "run began with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection "
            "1): it drives ArtenPlus350 at 192.168.0.3:502 behind the controller at 127.0.0.1:30004 since selection 2"},
        // The same protocol and address, its switches and set-points
        // carried out by another welder.
        {"the direct driver", "setVendorName", {"AOTAI"}, {setCurrent},
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder the "
            "run began with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection "
            "1): it drives the direct driver's welder AOTAI at 192.168.1.2:502 since selection 2, its readings from "
            "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 2"},
        // Another controller is another welder, reached or not.
        {"a controller weld_agent does not reach", "setHost", {"127.0.0.1", 9}, {setCurrent},
            "the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives the welder the "
            "run began with (ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection "
            "1): it drives ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:9 since selection 2"},
    };
    fixture->install()->communicationTypeIndex = 1;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string trace = scratch.filePath(QString::fromUtf8(c.what)).toStdString();
        ChildProcess agent({"weld_agent", {"30303"}, {{"POWERSOURCE_SIM_TRACE", trace}}, ""});
        const std::vector<std::string> lines = playUntilRun(agent,
            {"weld_rpc_service.setGasStatus(1)", "weld_rpc_service.setWeldingStatus(1)",
                "weld_rpc_service.setInchingWireFeed(1)", "sleep(3)", setCurrent, arcOff, gasOn});
        ASSERT_EQ(sim.admin().call("getRun")["state"], "running");
        ASSERT_FALSE(askWeldAgent(c.method, c.params).is_null());

        const auto run = waitForEnd(20);
        EXPECT_EQ(run["state"], "error") << run.dump();
        // The lines appended, after the hooks' lines of the same text.
        const int appended = lineOf(lines, "sleep(3)");
        std::vector<int> endLines;
        for (const char* line : c.endsAt)
            endLines.push_back(lineOf(lines, line, appended));
        EXPECT_NE(std::find(endLines.begin(), endLines.end(), run.value("line", 0)), endLines.end()) << run.dump();
        EXPECT_NE(run.value("error", std::string()).find(c.says), std::string::npos) << run.dump();
        const auto devices = registeredWeldersAllOff();
        ASSERT_FALSE(devices.empty()) << "weld_agent registered no welder";
        for (const auto& [device, state] : devices.items()) {
            // Register 2 is the current's set-point.
            if (device != "192.168.0.2,502") {
                EXPECT_EQ(state.value("holding_registers", nlohmann::json::object()).value("2", 0), 0)
                    << device << " was given the run's set-point";
            }
        }
        // The hook's off calls, the gas's after the arc's whatever it answered.
        const int hook = lineOf(lines, "function app:call_after_stop(name)");
        std::vector<std::string> hookCalls;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            if (event.value("kind", std::string()) == "device" && event.value("line", 0) > hook
                && event.value("line", 0) < hook + 10 && !event.value("end_of_run", false))
                hookCalls.push_back(event.value("method", std::string()));
        }
        EXPECT_EQ(hookCalls, (std::vector<std::string>{"setWeldingStatus", "setGasStatus"}));
        if (std::string(c.params[0]) == "AOTAI") {
            const auto driver = WeldingMachine::stateFromTrace(trace, WeldingMachine::clockMs());
            EXPECT_FALSE(driver.welding) << "the direct driver's arc is left on";
            EXPECT_FALSE(driver.gas) << "the direct driver's gas is left on";
            for (const std::string& call : driverCallsOfTheLastSelection(trace))
                for (const char* command :
                    {"startWelding", "startGas", "startWireFeed", "givenCurrent", "givenVoltage"})
                    EXPECT_NE(call.rfind(command, 0), 0u) << call << " of the run reached the direct driver's welder";
        }
        agent.stop();
    }
}

// The installation's direct driver ("AOTAI") behind weld_agent, and another
// client that selects a Modbus welder mid-weld: the run's next command other
// than a switch-off is not sent to the welder selected after it; the run
// ends there saying so, with the direct driver's welder off (weld_agent's
// change) and nothing of the run's on the Modbus welder. Before, the run's
// set-points and switch-ons went on to the Modbus welder.
TEST_F(HooksWithoutWeldAgent, ARunOnTheDirectDriverSendsNothingToAWelderSelectedAfterIt)
{
    fixture->install()->communicationTypeIndex = 1;
    fixture->install()->selectWeldingMachineName = std::string("AOTAI");
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string trace = scratch.filePath("driver").toStdString();
    ChildProcess agent({"weld_agent", {"30303"}, {{"POWERSOURCE_SIM_TRACE", trace}}, ""});
    const char* const setCurrent = "weld_rpc_service.setCurrent(150)";
    const std::vector<std::string> lines = playUntilRun(agent,
        {"weld_rpc_service.setGasStatus(1)", "weld_rpc_service.setWeldingStatus(1)", "sleep(3)", setCurrent,
            "weld_rpc_service.setGasStatus(1)", "weld_rpc_service.setWeldingStatus(1)"},
        [] { EXPECT_EQ(askWeldAgent("setVendorName", {"AOTAI"}), 0); });
    ASSERT_EQ(sim.admin().call("getRun")["state"], "running");
    ASSERT_TRUE(WeldingMachine::stateFromTrace(trace, WeldingMachine::clockMs()).welding)
        << "the run did not strike the direct driver's arc";
    ASSERT_EQ(askWeldAgent("setVendorName", {"ArtenPlus350"}), 0);

    const auto run = waitForEnd(20);
    EXPECT_EQ(run["state"], "error") << run.dump();
    EXPECT_EQ(run.value("line", 0), lineOf(lines, setCurrent, lineOf(lines, "sleep(3)"))) << run.dump();
    EXPECT_NE(run.value("error", std::string())
                  .find("the welder was changed mid-seam: setCurrent(150) was not sent: weld_agent no longer drives "
                        "the welder the run began with (the direct driver's welder AOTAI at 192.168.1.2:502 since "
                        "selection 2, its readings from ArtenPlus350 at 192.168.0.2:502 behind the controller at "
                        "127.0.0.1:30004 since selection 2): it drives ArtenPlus350 at 192.168.0.2:502 behind the "
                        "controller at 127.0.0.1:30004 since selection 3"),
        std::string::npos)
        << run.dump();
    const auto driver = WeldingMachine::stateFromTrace(trace, WeldingMachine::clockMs());
    EXPECT_FALSE(driver.welding) << "the direct driver's arc is left on";
    EXPECT_FALSE(driver.gas) << "the direct driver's gas is left on";
    const auto devices = registeredWeldersAllOff();
    ASSERT_FALSE(devices.empty()) << "weld_agent registered no welder";
    for (const auto& [device, state] : devices.items()) {
        EXPECT_EQ(state.value("holding_registers", nlohmann::json::object()).value("2", 0), 0)
            << device << " was given the run's set-point";
    }
    agent.stop();
}

// Another client changes the welder while the run's commands keep coming,
// one of them perhaps waiting at weld_agent as the change is made: none of
// the run's commands reaches another welder than the one it began with,
// and the run ends at the first that finds the change, on its line, saying
// that the welder changed, with the welder it began with off. Another
// controller: it holds the welder's signals from weld_agent's earlier
// visit, and the run's commands come 1.5 s apart, so that the next may
// come once weld_agent has logged in there. The direct driver: its
// connection takes 1.5 s, and a command of the run, 20 ms apart, waits
// for it. Before, the run compared protocol and address only: its next
// command went to the welder behind the new controller (the gas there
// switched on), or it ended on "-1 (it did not reach the controller)"; and
// the command that waited for the direct driver's connection was carried
// out by the direct driver's welder.
struct RacingChange
{
    const char* what;
    const char* method;
    nlohmann::json params;
    bool directDriver;
    const char* pause; // between two rounds of the run's commands
    const char* says;
};

void PrintTo(const RacingChange& c, std::ostream* out)
{
    *out << c.what;
}

class WelderChangedUnderTheRun : public HooksWithoutWeldAgent, public ::testing::WithParamInterface<RacingChange>
{
protected:
    ControllerSimProcess otherController{otherControllerOptions()};
};

TEST_P(WelderChangedUnderTheRun, NoCommandOfTheRunReachesAnotherWelder)
{
    const RacingChange& c = GetParam();
    fixture->install()->communicationTypeIndex = 1;
    std::string why;
    ASSERT_TRUE(otherController.start(&why)) << why;
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::string trace = scratch.filePath(QStringLiteral("driver_trace")).toStdString();
    std::map<std::string, std::string> env;
    if (c.directDriver)
        env = {{"POWERSOURCE_SIM_TRACE", trace}, {"POWERSOURCE_SIM_CONNECT_MS", "1500"}};
    ChildProcess agent({"weld_agent", {"30303"}, env, ""});
    const auto visitTheOtherController = [&] {
        if (c.directDriver)
            return;
        ASSERT_FALSE(askWeldAgent("setHost", {"127.0.0.1", 30014}).is_null());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (otherController.admin().modbus()["signals"].size() < 14 && std::chrono::steady_clock::now() < until)
            QThread::msleep(50);
        ASSERT_EQ(otherController.admin().modbus()["signals"].size(), 14u);
        ASSERT_FALSE(askWeldAgent("setHost", {"127.0.0.1", 30004}).is_null());
        ASSERT_TRUE(deviceServiceAnswers(std::chrono::seconds(20)));
    };
    const std::vector<std::string> lines = playUntilRun(agent,
        {"weld_rpc_service.setGasStatus(1)", "weld_rpc_service.setWeldingStatus(1)", "sleep(1)", "while true do",
            "weld_rpc_service.setGasStatus(1)", "weld_rpc_service.setCurrent(150)",
            std::string("sleep(") + c.pause + ")", "end"},
        visitTheOtherController);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim.admin().call("getRun")["state"], "running");
    ASSERT_FALSE(askWeldAgent(c.method, c.params).is_null());

    const auto run = waitForEnd(20);
    EXPECT_EQ(run["state"], "error") << run.dump();
    const int loop = lineOf(lines, "while true do");
    const std::vector<int> commandLines = {lineOf(lines, "weld_rpc_service.setGasStatus(1)", loop),
        lineOf(lines, "weld_rpc_service.setCurrent(150)", loop)};
    EXPECT_NE(std::find(commandLines.begin(), commandLines.end(), run.value("line", 0)), commandLines.end())
        << run.dump();
    EXPECT_NE(run.value("error", std::string()).find(c.says), std::string::npos) << run.dump();
    const auto coils
        = sim.admin().call("getModbus")["devices"]["192.168.0.2,502"].value("coils", nlohmann::json::object());
    for (const char* coil : {"0", "8", "9"})
        EXPECT_FALSE(coils.value(coil, false)) << "coil " << coil << " of the welder the run began with is left on";

    if (c.directDriver) {
        for (const std::string& call : driverCallsOfTheLastSelection(trace))
            for (const char* command : {"startWelding", "startGas", "startWireFeed", "givenCurrent", "givenVoltage"})
                EXPECT_NE(call.rfind(command, 0), 0u) << call << " of the run reached the direct driver's welder";
    } else {
        const auto other = otherController.admin().modbus();
        for (const auto& write : other.value("coil_writes", nlohmann::json::array()))
            EXPECT_FALSE(write.value("on", false)) << write.dump() << ": the run switched the other welder on";
        for (const auto& command : other.value("custom_commands", nlohmann::json::array()))
            ADD_FAILURE() << command.dump() << ": the run gave the other welder a set-point";
    }
    agent.stop();
}

INSTANTIATE_TEST_SUITE_P(Changes, WelderChangedUnderTheRun,
    ::testing::Values(
        RacingChange{"anotherController", "setHost", {"127.0.0.1", 30014}, false, "1.5",
            "weld_agent no longer drives the welder the run began with (ArtenPlus350 at 192.168.0.2:502 behind the "
            "controller at 127.0.0.1:30004 since selection 3): it drives ArtenPlus350 at 192.168.0.2:502 behind the "
            "controller at 127.0.0.1:30014 since selection 4"},
        RacingChange{"theDirectDriver", "setVendorName", {"AOTAI"}, true, "0.02",
            "weld_agent answered -2 (it drives another welder than when it was asked)"}),
    [](const ::testing::TestParamInfo<RacingChange>& info) { return std::string(info.param.what); });

// weld_agent drives no welder when the run starts, which the pendant's
// question before the run can miss (another client gave it a machine it
// knows no welder for meanwhile): the start-up's welder commands are held
// to weld_agent's answer as every other, and the run ends at the first of
// them, before the robot moves. Before, they went unchecked and the robot
// made its approach moves before the run ended on the weld start's
// set-point.
TEST_F(HooksWithoutWeldAgent, AWelderTheStartUpDoesNotReachEndsTheRunBeforeAnythingMoves)
{
    fixture->install()->communicationTypeIndex = 1;
    ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
    std::string why;
    ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
    ASSERT_TRUE(agent.start(&why)) << why;
    ASSERT_TRUE(deviceServiceAnswers(std::chrono::seconds(20))) << agent.output();
    ASSERT_FALSE(askWeldAgent("setVendorName", {"OTC DM 350"}).is_null());
    const std::vector<std::string> lines = fixture->runScript();
    std::ostringstream script;
    for (const auto& line : lines)
        script << line << "\n";
    const auto loaded = sim.admin().call("loadScript", {script.str()});
    ASSERT_TRUE(loaded.value("loaded", false)) << loaded.dump();
    sim.admin().call("playScript");

    const auto run = waitForEnd(30);
    EXPECT_EQ(run["state"], "error") << run.dump();
    EXPECT_EQ(run.value("line", 0), lineOf(lines, "weld_rpc_service.resetAddrToZero(2)")) << run.dump();
    EXPECT_EQ(run.value("error", std::string()),
        "the welder did not carry out resetAddrToZero(2): weld_agent answered 1 (it drives no welder)");
    for (const auto& event : sim.admin().call("getTimeline", {0}))
        EXPECT_NE(event.value("kind", std::string()), "move") << event.dump();
    agent.stop();
}

// What an answer of weld_agent that is not "done" means is told with it, for
// a welder command and for the arc reading alike: 1 no welder, -1 the
// controller not reached, -2 no longer the welder it was asked of (the
// welder changed while the call waited its turn, or weld_agent drives none
// since). Before, -2 came without its reason.
TEST(CheckedWelderProxy, TellsWhatEachAnswerOfWeldAgentMeans)
{
    ControllerSimProcess::Options options;
    options.binDir = ChildProcess::binDir();
    ControllerSimProcess sim{options};
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    // In weld_agent's place, answering every call with `answer`.
    std::atomic<int> answer{0};
    httplib::Server service;
    service.Post("/jsonrpc", [&answer](const httplib::Request& request, httplib::Response& response) {
        const auto call = nlohmann::json::parse(request.body);
        response.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", answer.load()}}.dump(),
            "application/json");
    });
    const int port = service.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&service] { service.listen_after_bind(); });
    struct Case
    {
        const char* call;
        int answer;
        const char* error;
    };
    const Case cases[] = {
        {"setWeldingStatus(1)", 1,
            "the welder did not carry out setWeldingStatus(1): weld_agent answered 1 (it drives "
            "no welder)"},
        {"setWeldingStatus(1)", -1,
            "the welder did not carry out setWeldingStatus(1): weld_agent answered -1 (it did "
            "not reach the controller)"},
        {"setWeldingStatus(1)", -2,
            "the welder did not carry out setWeldingStatus(1): weld_agent answered -2 (it drives "
            "another welder than when it was asked)"},
        {"getArcSuccessful()", -1,
            "weld_agent cannot tell whether the arc burns: it answered getArcSuccessful() with "
            "-1 (it did not reach the controller)"},
        {"getArcSuccessful()", -2,
            "weld_agent cannot tell whether the arc burns: it answered getArcSuccessful() with "
            "-2 (it drives no welder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " answered " + std::to_string(c.answer));
        answer = c.answer;
        const auto writer = std::make_shared<tesk::velk_scope::ScriptTextWriter>();
        writer->appendLine(
            "local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:" + std::to_string(port) + "/jsonrpc')");
        CheckedWelderProxyScript::write(*writer);
        writer->appendLine(std::string("weld_rpc_service.") + c.call);
        const auto loaded = sim.admin().call("loadScript", {writer->script()});
        ASSERT_TRUE(loaded.value("loaded", false)) << loaded.dump();
        sim.admin().call("playScript");
        nlohmann::json run;
        for (int i = 0; i < 500; ++i) {
            run = sim.admin().call("getRun");
            const std::string state = run["state"];
            if (state != "loaded" && state != "running")
                break;
            QThread::msleep(20);
        }
        EXPECT_EQ(run["state"], "error") << run.dump();
        EXPECT_EQ(run.value("error", std::string()), c.error);
    }
    service.stop();
    serving.join();
}
