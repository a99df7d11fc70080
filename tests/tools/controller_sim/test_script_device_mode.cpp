// A script in device mode on the simulator as a process: handed over on
// the admin port, played through the text command port, its proxy reaching
// the real weld_agent, which switches the simulated welder through Modbus.

#include <thread>

#include <arpa/inet.h>
#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/wait_support.h"

using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;
using nlohmann::json;

namespace {

constexpr int kAgentPort = 30303;
constexpr const char* kWelder = "192.168.0.2,502";

// What the weld program root writes in device mode, then an arc start and
// end of the weld start and a seam, with the arc-detection thread.
const char* const kDeviceScript = R"(--起弧参数初始值 ：
local on_arc_repeat_times=3
local on_arc_prepare_time=1
local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')
weld_rpc_service.addAllModbusSignal()
sleep(2)
weld_rpc_service.resetAddrToZero(2)
weld_rpc_service.robotReady(1)
weld_rpc_service.errReset(1)
sleep(2)
function app:call_after_stop(name)
  if name == "rob1" then
    weld_rpc_service.setWeldingStatus(2)
    weld_rpc_service.setGasStatus(2)
    if isSpeedFractionCritical then
      speedFractionCritical(false)
    end
  end
end
function app:call_after_pause(name)
  if name == "rob1" then
    weld_rpc_service.setWeldingStatus(2)
    weld_rpc_service.setGasStatus(2)
  end
end
weld_rpc_service.setCurrent(CURRENT)
weld_rpc_service.setVoltageSeparationModel(20)
weld_rpc_service.setGasStatus(1)
sleep(0.5)
weld_rpc_service.setGasStatus(2)
weld_rpc_service.setWeldingStatus(1)
detection_arcing_thread=thread(function()
local arcing_successful_0 = false
initial_time = 0
  while true do
    sched.sync_program_point()
    if weld_rpc_service.getArcSuccessful() == 0 then
      local count = 0
      while count < on_arc_repeat_times do
        count = count + 1
        if arcing_successful_0 == false then
          weld_rpc_service.setWeldingStatus(2)
          sleep(0.2)
          weld_rpc_service.setWeldingStatus(1)
          initial_time = 0
          while initial_time < on_arc_prepare_time do
            if weld_rpc_service.getArcSuccessful() == 1 then
              arcing_successful_0 = true
              break
            else
              initial_time = initial_time + sched.sync_time 
              sync()
            end
          end
          if arcing_successful_0 == true then
            break
          end
          weld_rpc_service.setWeldingStatus(2)
        end
      end
      if arcing_successful_0 == false then
        weld_rpc_service.setWeldingStatus(2)
        sleep(0.2)
        abort()
      end
    end
    while weld_rpc_service.getArcSuccessful() == 0 do
      sleep(0.2)
      weld_rpc_service.setWeldingStatus(2)
      sleep(0.2)
      abort()
    end
  end
end,"Thread_0")
run(detection_arcing_thread)
sched.sync_program_point()
while weld_rpc_service.getArcSuccessful() == 0 do
  sync()
end
sleep(1)
weld_rpc_service.setWeldingStatus(2)
kill(detection_arcing_thread)
)";

class ScriptDeviceMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        ASSERT_TRUE(ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
        agent = std::make_unique<ChildProcess>(ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
        // weld_agent has logged in once it has registered the welder's signals.
        ASSERT_TRUE(test_support::waitUntil(
            [&] { return sim.admin().modbus()["signals"].size() == 14; }, std::chrono::seconds(60)))
            << agent->output();
    }

    void TearDown() override
    {
        if (agent)
            agent->kill();
        sim.stop();
    }

    // The word on the text command port, as the installation screen sends it.
    static void sendWord(const char* word)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(29999);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, word, std::strlen(word), 0), static_cast<ssize_t>(std::strlen(word)));
        ::close(fd);
    }

    json runToEnd(const std::string& script)
    {
        const json loaded = sim.admin().call("loadScript", {script});
        EXPECT_FALSE(loaded.contains("compile_error")) << loaded.dump();
        sendWord("play");
        json status;
        for (int i = 0; i < 600; ++i) {
            status = sim.admin().call("getRun");
            if (status["state"] != "running" && status["state"] != "loaded")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return status;
    }

    std::string timelineText()
    {
        std::string text;
        for (const auto& e : sim.admin().call("getTimeline", {0}))
            text += e["text"].get<std::string>() + "\n";
        return text;
    }

    json welder() { return sim.admin().modbus()["devices"][kWelder]; }

    ControllerSimProcess sim;
    std::unique_ptr<ChildProcess> agent;
};

std::string withCurrent(int amperes)
{
    std::string script = kDeviceScript;
    script.replace(script.find("CURRENT"), 7, std::to_string(amperes));
    return script;
}

TEST_F(ScriptDeviceMode, TheProxyReachesWeldAgentAndTheWelderFollows)
{
    const json status = runToEnd(withCurrent(180));
    ASSERT_EQ(status["state"], "finished") << status.dump() << "\n" << timelineText();
    const std::string timeline = timelineText();
    for (const char* said : {"setCurrent(180) -> 0", "setGasStatus(1): gas on -> 0", "gas on (192.168.0.2,502)",
             "gas off (192.168.0.2,502)", "setWeldingStatus(1): arc on -> 0", "arc on (192.168.0.2,502)",
             "arc established (192.168.0.2,502)", "current set-point", "thread Thread_0 killed",
             "end of run: setWeldingStatus(2) arc off"})
        EXPECT_NE(timeline.find(said), std::string::npos) << said << "\n" << timeline;
    // The first strike finds no arc, the second strikes it.
    std::size_t strikes = 0;
    for (std::size_t at = timeline.find("setWeldingStatus(1): arc on"); at != std::string::npos;
         at = timeline.find("setWeldingStatus(1): arc on", at + 1))
        ++strikes;
    EXPECT_EQ(strikes, 2u) << timeline;
    // 4 s of start-up, 0.5 s of gas, a second strike, 1 s of welding. A
    // device call that takes the loaded machine more than a tenth of a
    // second goes on the run's clock as well (a slow service's does).
    const double expected = 4.5 + 0.2 + 0.1 + 1.0;
    EXPECT_GE(status["time"].get<double>(), expected - 0.05);
    EXPECT_LT(status["time"].get<double>(), expected + 1.0);
    const json w = welder();
    EXPECT_FALSE(w["coils"].value("0", true)) << "arc left on";
    EXPECT_FALSE(w["coils"].value("8", true)) << "gas left on";
    EXPECT_FALSE(w["arc_fails"].get<bool>()) << "the strike delay was not released";
}

// A run that finishes beside a controller slowed to 3.5 s a request: the
// runtime's own switch-off at its end asks weld_agent for the arc's off
// (3.5 s) and the gas's, whose answer the 5 s the switch-off takes in all
// cut short. That off did not fail: weld_agent carries it out, and the
// welder's gas is off. Before, the timeline said "end of run:
// setGasStatus(2) failed: the device service ... does not answer (Read)".
TEST_F(ScriptDeviceMode, AnOffWhoseAnswerTheSwitchOffTimeCutsIsNotToldAsFailed)
{
    const char* const script = R"(local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')
weld_rpc_service.setGasStatus(1)
weld_rpc_service.setWeldingStatus(1)
sleep(1)
weld_rpc_service.setWeldingStatus(2)
weld_rpc_service.setGasStatus(2)
sleep(1)
)";
    // Held after the program's own offs, the controller slowed, then on to
    // its end.
    ASSERT_EQ(sim.admin().call("setRunOptions", {{{"hold_at", 1.5}}}), 0);
    ASSERT_FALSE(sim.admin().call("loadScript", {script}).contains("compile_error"));
    sendWord("play");
    json status = json::object();
    for (int i = 0; i < 200 && !status.value("held", false); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = sim.admin().call("getRun");
    }
    ASSERT_TRUE(status.value("held", false)) << status.dump() << "\n" << timelineText();
    const auto gasOffs = [this] {
        int offs = 0;
        for (const auto& write : sim.admin().modbus().value("coil_writes", json::array()))
            offs += write["device"] == kWelder && write["address"] == 8 && !write["on"].get<bool>();
        return offs;
    };
    const int gasOffsBefore = gasOffs();
    sim.admin().setResponseDelay(3500);
    sim.admin().call("releaseScript");
    for (int i = 0; i < 400; ++i) {
        status = sim.admin().call("getRun");
        if (status["state"] != "running")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(status["state"], "finished") << status.dump();
    json gasOff = json::object();
    for (const auto& e : sim.admin().call("getTimeline", {0}))
        if (e.value("end_of_run", false) && e.value("method", "") == "setGasStatus")
            gasOff = e;
    EXPECT_FALSE(gasOff.value("failed", false)) << gasOff.dump();
    EXPECT_TRUE(gasOff.value("unanswered", false)) << gasOff.dump() << "\n" << timelineText();
    EXPECT_EQ(gasOff.value("text", ""),
        "end of run: setGasStatus(2) gas off: no answer within the switch-off time (5 s in all)");
    // weld_agent writes the gas's off once the slow controller takes it.
    bool written = false;
    for (int i = 0; i < 200 && !written; ++i) {
        written = gasOffs() > gasOffsBefore;
        if (!written)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(written) << "weld_agent did not switch the gas off";
    EXPECT_FALSE(welder()["coils"].value("8", true)) << "gas left on";
    sim.admin().setResponseDelay(0);
}

TEST_F(ScriptDeviceMode, AnErrorAnswerEndsTheRunWithTheWelderOff)
{
    // 600 A is refused by weld_agent (-32602); the gas was never on, but the
    // arc and gas are switched off all the same.
    const json status = runToEnd(withCurrent(600));
    EXPECT_EQ(status["state"], "error");
    EXPECT_EQ(status["line"], 26);
    EXPECT_NE(status["error"].get<std::string>().find("setCurrent"), std::string::npos) << status.dump();
    EXPECT_NE(timelineText().find("end of run: setGasStatus(2) gas off"), std::string::npos);
    int marked = 0;
    for (const auto& e : sim.admin().call("getTimeline", {0}))
        marked += e.value("end_of_run", false) && e["kind"] == "device";
    EXPECT_EQ(marked, 2) << "setWeldingStatus(2) and setGasStatus(2) are the runtime's own";
    // The controller keeps serving: a good script runs next.
    EXPECT_EQ(runToEnd(withCurrent(150))["state"], "finished");
}

TEST_F(ScriptDeviceMode, AWelderThatNeverStrikesAbortsTheProgram)
{
    ASSERT_EQ(sim.admin().call("setScriptWelder", {{{"arc_fails", true}}}), 0);
    const json status = runToEnd(withCurrent(180));
    EXPECT_EQ(status["state"], "aborted") << timelineText();
    EXPECT_FALSE(welder()["coils"].value("0", true));
}

TEST_F(ScriptDeviceMode, StopOnTheTextPortCallsTheStopHook)
{
    // Without the start-up waits, so that the hooks are defined soon.
    std::string script = withCurrent(180);
    for (size_t at; (at = script.find("sleep(2)")) != std::string::npos;)
        script.replace(at, 8, "sleep(0)");
    ASSERT_EQ(sim.admin().call("setRunOptions", {{{"real_time", true}}}), 0);
    sim.admin().call("loadScript", {script});
    sendWord("play");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    sendWord("stop");
    json status;
    for (int i = 0; i < 100; ++i) {
        status = sim.admin().call("getRun");
        if (status["state"] != "running")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status["state"], "stopped");
    const std::string timeline = timelineText();
    EXPECT_NE(timeline.find("app:call_after_stop(\"rob1\")"), std::string::npos) << timeline;
    EXPECT_NE(timeline.find("setWeldingStatus(2): arc off -> 0"), std::string::npos) << timeline;
}

// weld_agent dies mid-seam: the program's next device call fails and the
// run ends in that error; its stop hook, called then too, switches the
// welder off through the controller's own signals.
TEST_F(ScriptDeviceMode, WhenWeldAgentDiesTheStopHookSwitchesTheWelderOff)
{
    const char* const script = R"(local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')
weld_rpc_service.addAllModbusSignal()
weld_rpc_service.robotReady(1)
function app:call_after_stop(name)
  if name == "rob1" then
    modbusSetOutputSignal("STARTWELDING", 0)
    modbusSetOutputSignal("GASDETECTION", 0)
    weld_rpc_service.setWeldingStatus(2)
    weld_rpc_service.setGasStatus(2)
  end
end
weld_rpc_service.setGasStatus(1)
weld_rpc_service.setWeldingStatus(1)
while true do
  weld_rpc_service.getArcSuccessful()
  sync()
end
)";
    sim.admin().call("loadScript", {script});
    sendWord("play");
    bool welding = false;
    for (int i = 0; i < 200 && !welding; ++i) {
        const json coils = welder()["coils"];
        welding = coils.value("0", false) && coils.value("8", false);
        if (!welding)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(welding) << timelineText();
    agent->kill();
    json status;
    for (int i = 0; i < 600; ++i) {
        status = sim.admin().call("getRun");
        if (status["state"] != "running")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status["state"], "error") << status.dump();
    EXPECT_EQ(status["line"], 15);
    const json coils = welder()["coils"];
    EXPECT_FALSE(coils.value("0", true)) << "arc left on";
    EXPECT_FALSE(coils.value("8", true)) << "gas left on";
    const std::string timeline = timelineText();
    for (const char* said : {"stop: the program failed", "app:call_after_stop(\"rob1\")",
             "modbusSetOutputSignal(\"STARTWELDING\", 0) -> 0", "modbusSetOutputSignal(\"GASDETECTION\", 0) -> 0",
             "arc off (192.168.0.2,502)", "gas off (192.168.0.2,502)"})
        EXPECT_NE(timeline.find(said), std::string::npos) << said << "\n" << timeline;
}

// The run's moves count the arc the welder took: an arc switch that
// weld_agent does not carry out (it drives no welder, after a machine name it
// does not know) leaves the moves after it without the arc. Before, every
// move after "arc on" was drawn as welded, whatever weld_agent answered.
TEST_F(ScriptDeviceMode, TheMovesCountOnlyAnArcTheWelderTook)
{
    struct Case
    {
        const char* what;
        const char* before; // lines ahead of the seam
        bool arc;
    };
    const Case cases[] = {
        {"weld_agent drives the welder", "", true},
        {"weld_agent drives no welder", "weld_rpc_service.setVendorName(\"OTC DM 350\")\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script
            = std::string("local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\n") + c.before
            + R"(local p = getTargetTcpPose()
weld_rpc_service.setWeldingStatus(1)
moveLine({p[1] + 0.01, p[2], p[3], p[4], p[5], p[6]}, 1.2, 0.25, 0, 0)
weld_rpc_service.setWeldingStatus(2)
)";
        const json status = runToEnd(script);
        ASSERT_EQ(status["state"], "finished") << status.dump() << "\n" << timelineText();
        std::vector<bool> arcs;
        for (const auto& e : sim.admin().call("getTimeline", {0}))
            if (e["kind"] == "move")
                arcs.push_back(e.value("arc", false));
        EXPECT_EQ(arcs, std::vector<bool>{c.arc}) << timelineText();
    }
}

} // namespace
