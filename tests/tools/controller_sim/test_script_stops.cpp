// Every way a run ends leaves the welder off: a stop or a pause takes
// effect whatever the script does (hooks that never end, a device call to
// a hung service), a pause hook that fails ends the run as a stop, an error
// or abort() calls the stop hook, and a pause mid-move is taken where the
// arm is.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "fake_device_service.h"
#include "loopback_services.h"
#include "script_runtime_fixture.h"

using controller_sim_tests::FakeDeviceService;
using controller_sim_tests::SilentService;
using controller_sim_tests::unusedLoopbackPort;
using nlohmann::json;

namespace {

class ScriptStop : public ScriptRuntimeTest
{
protected:
    void start(const std::string& script)
    {
        std::string why, compileError;
        ASSERT_TRUE(runtime.load(script, why, compileError)) << why;
        ASSERT_TRUE(compileError.empty()) << compileError;
        ASSERT_TRUE(runtime.play(why)) << why;
    }

    // Waits until the script has switched the output on: on a loaded
    // machine, building a script's 64 MiB string alone may take seconds.
    void waitForOutput(int port)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!output(port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(output(port)) << runtime.status().dump();
    }

    // Where a line of the timeline comes, or -1.
    long indexOf(const std::string& text) const
    {
        const json all = runtime.timeline().events();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]["text"].get<std::string>().find(text) != std::string::npos)
                return static_cast<long>(i);
        return -1;
    }

    // Waits until the run reads `state`; false at the time-out.
    bool waitForState(const std::string& state, std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (runtime.status()["state"] != state) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    long firstEndOfRun() const
    {
        const json all = runtime.timeline().events();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].value("end_of_run", false))
                return static_cast<long>(i);
        return -1;
    }
};

// The program strikes the arc and welds on; a hook that never ends once
// kept a stop or a pause from ever taking effect: simulated time stands
// still in a loop on sleep(0), a burst of work just under the cycle budget
// is never interrupted inside a hook, and each call to a hung service takes
// its full read time-out.
TEST_F(ScriptStop, HooksThatNeverEndAreCutAndTheRunEnds)
{
    SilentService hung;
    struct Case
    {
        const char* name;
        const char* hook; // "stop", "pause" or "resume": what calls it
        const char* body;
    };
    const Case cases[] = {
        {"stop hook waiting for nothing", "stop", "while true do sleep(0) end"},
        {"stop hook in long bursts", "stop",
            "while true do\nlocal x = 0\nfor i = 1, 9000000 do x = x + i end\nsync()\nend"},
        {"stop hook calling a hung service", "stop", "while true do hung.getArcSuccessful() end"},
        {"pause hook waiting for nothing", "pause", "while true do sleep(0) end"},
        {"pause hook in long bursts", "pause",
            "while true do\nlocal x = 0\nfor i = 1, 9000000 do x = x + i end\nsync()\nend"},
        {"pause hook calling a hung service", "pause", "while true do hung.getArcSuccessful() end"},
        // A stop cuts a resume hook at once.
        {"resume hook waiting for nothing", "resume", "while true do sleep(0) end"},
        {"resume hook in long bursts", "resume",
            "while true do\nlocal x = 0\nfor i = 1, 9000000 do x = x + i end\nsync()\nend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hung service's proxy only where it is called: the end-of-run
        // switch-off would wait for it too.
        const bool callsService = std::string(c.body).find("hung.") != std::string::npos;
        const std::string hook
            = std::string(c.hook) == "resume" ? "call_before_resume" : "call_after_" + std::string(c.hook);
        start((callsService ? "local hung = sched.jsonrpc.proxy('" + hung.url() + "')\n" : std::string())
            + "function app:" + hook + "(name)\n" + c.body
            + "\nend\nsetStandardDigitalOutput(1, true)\nsetStandardDigitalOutput(0, true)\n"
              "while true do sync() end\n");
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        if (std::string(c.hook) == "resume") {
            runtime.pause();
            for (int i = 0; i < 1000 && runtime.status()["state"] != "paused"; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(runtime.status()["state"], "paused");
            std::string why;
            ASSERT_TRUE(runtime.play(why)) << why;
            // The stop is to find the resume hook running.
            for (int i = 0; i < 2000 && indexOf("app:call_before_resume") < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_GE(indexOf("app:call_before_resume"), 0) << runtime.timeline().events().dump();
        }
        if (std::string(c.hook) == "pause")
            runtime.pause();
        else
            runtime.stop();
        ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(30))) << "the run never ends";
        EXPECT_EQ(runtime.status()["state"], "stopped") << runtime.status().dump();
        EXPECT_FALSE(output(0)) << "arc left on";
        EXPECT_FALSE(output(1)) << "gas left on";
    }
}

// One instruction of these loops takes a tenth of a second or more (a
// library call or a concatenation on 64 MiB), so that a thousand of them
// once held a stop or a pause off for a minute with the arc on. Each is
// taken at the next instruction, however long one takes on this machine:
// told by the turns of the loop (each says so) after the request, not by a
// time. The pause stays a pause.
TEST_F(ScriptStop, AStopOrPauseIsTakenWhateverOneInstructionCosts)
{
    struct Case
    {
        const char* name;
        const char* loop;
    };
    const Case cases[] = {
        {"changing the case of 64 MiB", "while true do local t = s:upper() textmsg('turn') end"},
        {"repeating a character 64 Mi times", "while true do local t = string.rep('a', 1 << 26) textmsg('turn') end"},
        {"joining 64 MiB to itself", "while true do local t = s .. s textmsg('turn') end"},
    };
    // The turn under way as the request comes, and one begun as it was
    // read: a look every thousand instructions lets a hundred more go by.
    constexpr std::size_t kTurnsAfterTheRequest = 2;
    const auto turns = [this] { return events("message").size(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string("function app:call_after_pause(name)\nsetStandardDigitalOutput(0, false)\nend\n"
                          "function app:call_before_resume(name)\nsetStandardDigitalOutput(0, true)\nend\n"
                          "local s = string.rep('s', 64 << 20)\nsetStandardDigitalOutput(0, true)\n")
            + c.loop + "\n");
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        std::size_t before = turns();
        runtime.pause();
        ASSERT_TRUE(waitForState("paused", runEnds)) << runtime.status().dump();
        EXPECT_LE(turns() - before, kTurnsAfterTheRequest) << "the pause waited for more turns of the loop";
        EXPECT_FALSE(output(0)) << "arc left on";
        std::string why;
        ASSERT_TRUE(runtime.play(why)) << why;
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        EXPECT_EQ(runtime.status()["state"], "running") << "the loop goes on where it stood";
        before = turns();
        runtime.stop();
        ASSERT_TRUE(runtime.waitUntilIdle(runEnds)) << "the stop is not taken";
        EXPECT_LE(turns() - before, kTurnsAfterTheRequest) << "the stop waited for more turns of the loop";
        EXPECT_EQ(runtime.status()["state"], "stopped") << runtime.status().dump();
        EXPECT_FALSE(output(0)) << "arc left on";
    }
}

// In real time a hook's sleep (the resume hook's gas pre-flow) takes its
// time on the wall clock too; a stop cuts it.
TEST_F(ScriptStop, AHooksSleepTakesItsTimeInRealTime)
{
    std::string why;
    ASSERT_TRUE(runtime.setOptions({{"real_time", true}}, why)) << why;
    struct Case
    {
        const char* request; // what calls the hook
        const char* hook;
    };
    for (const Case& c :
        {Case{"stop", "call_after_stop"}, Case{"pause", "call_after_pause"}, Case{"resume", "call_before_resume"}}) {
        SCOPED_TRACE(c.hook);
        start(std::string("function app:") + c.hook
            + "(name)\nsleep(0.5)\nsetStandardDigitalOutput(5, true)\nend\n"
              "setStandardDigitalOutput(0, true)\nwhile true do sync() end\n");
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        if (std::string(c.request) == "resume") {
            runtime.pause();
            ASSERT_TRUE(waitForState("paused", std::chrono::seconds(10)));
        }
        const auto asked = std::chrono::steady_clock::now();
        if (std::string(c.request) == "stop")
            runtime.stop();
        else if (std::string(c.request) == "pause")
            runtime.pause();
        else
            ASSERT_TRUE(runtime.play(why)) << why;
        ASSERT_NO_FATAL_FAILURE(waitForOutput(5));
        const auto waited
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
        EXPECT_GE(waited.count(), 500) << "milliseconds from the request to the end of the hook's sleep";
        runtime.stop();
        ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
        robot.setDigital(controller_sim::SimulatedRobot::Bank::StandardDigitalOutput, 5, false);
    }

    // The resume hook waits for its long sleep no longer than the stop.
    start("function app:call_before_resume(name)\nsleep(50)\nend\n"
          "setStandardDigitalOutput(0, true)\nwhile true do sync() end\n");
    ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
    runtime.pause();
    ASSERT_TRUE(waitForState("paused", std::chrono::seconds(10)));
    ASSERT_TRUE(runtime.play(why)) << why;
    for (int i = 0; i < 2000 && indexOf("app:call_before_resume") < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    runtime.stop();
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(10))) << "the hook's sleep holds the stop off";
    EXPECT_EQ(runtime.status()["state"], "stopped");
    EXPECT_FALSE(output(0));
}

// A device call waits up to its read time-out for a hung service; a stop
// cuts it at once, and the run ends stopped, not in an error.
TEST_F(ScriptStop, AStopCutsADeviceCallInFlight)
{
    SilentService hung;
    start("local hung = sched.jsonrpc.proxy('" + hung.url()
        + "')\nsetStandardDigitalOutput(0, true)\nhung.getArcSuccessful()\n");
    ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    runtime.stop();
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(30)));
    const json status = runtime.status();
    EXPECT_EQ(status["state"], "stopped") << status.dump();
    EXPECT_FALSE(output(0));
}

// A pause hook that fails cannot have switched the welder off: the run
// ends as on a stop, with the stop hook and the end-of-run switch-off,
// instead of pausing with the arc on.
TEST_F(ScriptStop, APauseHookThatFailsEndsTheRunAsAStop)
{
    struct Case
    {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"error", "error('the welder does not answer')"},
        {"abort", "abort()"},
        {"undeclared name", "setStandardDigitalOutput(arc_port_typo, false)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string("function app:call_after_pause(name)\n") + c.body
            + "\nend\nfunction app:call_after_stop(name)\ntextmsg('stop hook')\nend\n"
              "setStandardDigitalOutput(1, true)\nsetStandardDigitalOutput(0, true)\nwhile true do sync() end\n");
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        runtime.pause();
        ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(30))) << runtime.status().dump();
        EXPECT_EQ(runtime.status()["state"], "stopped") << runtime.status().dump();
        EXPECT_FALSE(output(0)) << "arc left on";
        EXPECT_FALSE(output(1)) << "gas left on";
        EXPECT_GE(indexOf("stop hook"), 0) << runtime.timeline().events().dump();
    }
}

// A pause or resume hook that asks a service slower than the hook's 3 s of
// wall time allow (weld_agent beside a slow controller: 2 s an answer
// here, two calls a hook) waits for the answers as the program does: the
// run pauses with the welder switched off, and goes on after play with it
// on again. Before, each call had only what was left of the hook's 3 s:
// the second went unanswered, and the pause ended the run as a stop.
TEST_F(ScriptStop, APauseOrResumeHookWaitsForASlowServiceAsTheProgramDoes)
{
    FakeDeviceService slow("0", std::chrono::milliseconds(2000));
    start("local slow = sched.jsonrpc.proxy('" + slow.url()
        + "')\n"
          "function app:call_after_pause(name)\nslow.setWeldingStatus(2)\nslow.setGasStatus(2)\n"
          "setStandardDigitalOutput(0, false)\nend\n"
          "function app:call_before_resume(name)\nslow.setGasStatus(1)\nslow.setWeldingStatus(1)\n"
          "setStandardDigitalOutput(0, true)\nend\n"
          "setStandardDigitalOutput(0, true)\nwhile true do sync() end\n");
    ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
    runtime.pause();
    ASSERT_TRUE(waitForState("paused", std::chrono::seconds(30))) << runtime.status().dump();
    EXPECT_FALSE(output(0)) << "the hook did not get to its end";
    EXPECT_EQ(slow.calls(), 2);
    std::string why;
    ASSERT_TRUE(runtime.play(why)) << why;
    ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
    EXPECT_EQ(runtime.status()["state"], "running") << runtime.status().dump();
    EXPECT_EQ(slow.calls(), 4);
    runtime.stop();
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(runtime.status()["state"], "stopped") << runtime.status().dump();
}

// What such a hook waits for is not its own time, yet it stays bounded: a
// stop cuts it at once, and a hook that keeps calling a quick service,
// whose answers take none of the run's clock, is still ended by its wall
// time.
TEST_F(ScriptStop, APauseHooksWaitForAServiceIsCutByAStopAndBounded)
{
    FakeDeviceService slow("0", std::chrono::milliseconds(2000));
    FakeDeviceService quick("0");
    struct Case
    {
        const char* name;
        std::string hookBody;
        bool stopped; // by a stop while the hook waits, else by itself
        const char* said;
    };
    const Case cases[] = {
        {"a stop while the hook waits for a slow service", "while true do slow.getArcSuccessful() end", true,
            "the call_after_pause hook is cut by the stop"},
        {"a hook calling a quick service for ever", "while true do quick.getArcSuccessful() end", false,
            "the call_after_pause hook takes too long; it was ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("local slow = sched.jsonrpc.proxy('" + slow.url() + "')\nlocal quick = sched.jsonrpc.proxy('"
            + quick.url() + "')\nfunction app:call_after_pause(name)\n" + c.hookBody
            + "\nend\nsetStandardDigitalOutput(0, true)\nwhile true do sync() end\n");
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        runtime.pause();
        if (c.stopped) {
            for (int i = 0; i < 2000 && indexOf("app:call_after_pause") < 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            runtime.stop();
        }
        ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(30))) << "the run never ends";
        EXPECT_EQ(runtime.status()["state"], "stopped") << runtime.status().dump();
        EXPECT_GE(indexOf(c.said), 0) << runtime.timeline().events().dump();
        EXPECT_FALSE(output(0)) << "arc left on";
    }
}

// The stop hook's calls wait no longer than the hook has left: a service
// that answers after that (weld_agent beside a controller answering in
// 3.5 s a request) is said to have given no answer within the hook's time.
// The call went out and may still be carried out. Before, the timeline
// said "setWeldingStatus(2) failed: the device service at ... does not
// answer (Read)", as of a service that is gone.
TEST_F(ScriptStop, AStopHooksCallAnsweredAfterTheHooksTimeSaysWhatTookTooLong)
{
    FakeDeviceService slow("0", std::chrono::milliseconds(4000));
    start("local slow = sched.jsonrpc.proxy('" + slow.url()
        + "')\nfunction app:call_after_stop(name)\nslow.setWeldingStatus(2)\nend\n"
          "setStandardDigitalOutput(0, true)\nwhile true do sync() end\n");
    ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
    runtime.stop();
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(30))) << "the run never ends";
    EXPECT_EQ(runtime.status()["state"], "stopped") << runtime.status().dump();
    const std::string cut
        = "no answer from the device service at " + slow.url() + " within the call_after_stop hook's time (3 s in all)";
    json call = json::object();
    for (const json& event : runtime.timeline().events())
        if (event.value("kind", "") == "device" && !event.value("end_of_run", false))
            call = event;
    EXPECT_EQ(call.value("text", ""), "setWeldingStatus(2): arc off: " + cut) << call.dump();
    EXPECT_TRUE(call.value("unanswered", false)) << call.dump();
    EXPECT_FALSE(call.value("failed", false)) << call.dump();
    EXPECT_GE(indexOf("setWeldingStatus: " + cut), 0) << runtime.timeline().events().dump();
    EXPECT_LT(indexOf("does not answer"), 0) << runtime.timeline().events().dump();
}

// A pause that comes while the program computes between two syncs is a
// pause, not a stop: the program is suspended where it stands and goes on
// from there on play.
TEST_F(ScriptStop, APauseWhileTheProgramComputesIsAPause)
{
    start("function app:call_after_pause(name)\ntextmsg('pause hook')\nend\n"
          "setStandardDigitalOutput(0, true)\nlocal x = 0\n"
          "while true do\n  for i = 1, 3000000 do x = x + i end\n  sync()\nend\n");
    ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        runtime.pause();
        for (int i = 0; i < 2000 && runtime.status()["state"] == "running"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(runtime.status()["state"], "paused") << runtime.status().dump();
        std::string why;
        ASSERT_TRUE(runtime.play(why)) << why;
        for (int i = 0; i < 2000 && runtime.status()["state"] == "paused"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(runtime.status()["state"], "running") << runtime.status().dump();
    }
    runtime.stop();
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(runtime.status()["state"], "stopped");
}

// A pause that comes while a library function calls the program's own
// code, where Lua cannot suspend the program, is taken there all the same,
// as a stop is: the pause hook switches the arc off, play goes on where it
// stood. Before, with the instruction budget raised, a sort went on for
// minutes with the arc on.
TEST_F(ScriptStop, APauseInsideCodeALibraryFunctionCallsIsTakenThere)
{
    struct Case
    {
        const char* name;
        const char* call;
    };
    // Each takes minutes; its calls of the script's code are slow.
    const Case cases[] = {
        {"a table.sort comparator",
            "local t = {}\nfor i = 1, 2000 do t[i] = (i * 7919) % 2000 end\n"
            "table.sort(t, function(a, b) slow() return a < b end)\n"},
        {"an __index that table.concat meets",
            "local t = setmetatable({}, {__index = function() slow() return 'x' end})\n"
            "local s = table.concat(t, '', 1, 100000)\n"},
    };
    std::string why;
    ASSERT_TRUE(runtime.setOptions({{"cycle_budget", 1LL << 40}}, why)) << why;
    constexpr std::chrono::seconds kTaken{10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(std::string("function app:call_after_pause(name)\nsetStandardDigitalOutput(0, false)\nend\n"
                          "function app:call_before_resume(name)\nsetStandardDigitalOutput(0, true)\nend\n"
                          "function app:call_after_stop(name)\ntextmsg('stop hook')\nend\n"
                          "local function slow()\nlocal x = 0\nfor i = 1, 100000 do x = x + i end\nend\n"
                          "setStandardDigitalOutput(0, true)\n")
            + c.call);
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        runtime.pause();
        ASSERT_TRUE(waitForState("paused", kTaken)) << runtime.status().dump();
        EXPECT_FALSE(output(0)) << "arc left on";
        ASSERT_TRUE(runtime.play(why)) << why;
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        EXPECT_EQ(runtime.status()["state"], "running") << "the call goes on where it stood";
        // Paused there again, and stopped while it waits.
        runtime.pause();
        ASSERT_TRUE(waitForState("paused", kTaken)) << runtime.status().dump();
        runtime.stop();
        ASSERT_TRUE(runtime.waitUntilIdle(kTaken)) << "the stop is not taken";
        EXPECT_EQ(runtime.status()["state"], "stopped") << runtime.status().dump();
        EXPECT_FALSE(output(0)) << "arc left on";
        EXPECT_EQ(events("message").size(), 1u) << "the stop hook runs once";
    }
}

// A welder that breaks down while the run is paused has broken down when
// the resume hook strikes again.
TEST_F(ScriptStop, AWelderBrokenDuringAPauseFailsTheStrikeOnResume)
{
    const std::string script = R"(local arc_port = 0
local arc_detection_port = 0
function app:call_after_pause(name)
  setStandardDigitalOutput(arc_port, false)
end
function app:call_before_resume(name)
  setStandardDigitalOutput(arc_port, true)
  sleep(0.2)
  if not getStandardDigitalInput(arc_detection_port) then
    abort()
  end
end
setStandardDigitalOutput(arc_port, true)
while true do sync() end
)";
    for (const bool breaks : {false, true}) {
        SCOPED_TRACE(breaks ? "the arc fails" : "the arc strikes");
        std::string why;
        ASSERT_TRUE(runtime.setWelderFaults({{"arc_fails", false}}, why)) << why;
        start(script);
        ASSERT_NO_FATAL_FAILURE(waitForOutput(0));
        runtime.pause();
        for (int i = 0; i < 1000 && runtime.status()["state"] != "paused"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(runtime.status()["state"], "paused");
        ASSERT_TRUE(runtime.setWelderFaults({{"arc_fails", breaks}}, why)) << why;
        ASSERT_TRUE(runtime.play(why)) << why;
        if (breaks) {
            ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
            EXPECT_EQ(runtime.status()["state"], "aborted");
        } else {
            EXPECT_FALSE(runtime.waitUntilIdle(std::chrono::milliseconds(300)));
            runtime.stop();
            ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
            EXPECT_EQ(runtime.status()["state"], "stopped");
        }
        EXPECT_FALSE(output(0));
    }
    std::string why;
    runtime.setWelderFaults({{"arc_fails", false}}, why);
}

// When weld_agent dies mid-seam the program's next device call fails; the
// run ends in that error, and the program's stop hook, where it switches
// the welder off, runs before the runtime's own switch-off. A run that
// finishes does not call it; a stop hook that fails leaves the run's error
// as it was.
TEST_F(ScriptStop, ErrorsAndAbortCallTheStopHook)
{
    const std::string dead = "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/jsonrpc";
    struct Case
    {
        const char* name;
        std::string body; // from line 7
        const char* state;
        int line;
        bool hookCalled;
    };
    const Case cases[] = {
        {"error in the program", "local x = nothing_here\n", "error", 7, true},
        {"error in a thread", "local t = thread(function()\nsync()\nerror('lost')\nend, 'T')\nrun(t)\nsleep(1)\n",
            "error", 9, true},
        {"abort", "sleep(0.5)\nabort()\n", "aborted", 8, true},
        {"device service gone", "local w = sched.jsonrpc.proxy('" + dead + "')\nw.setWeldingStatus(1)\n", "error", 8,
            true},
        {"failing stop hook", "hook_fails = true\nlocal x = nothing_here\n", "error", 8, true},
        {"normal end", "sleep(0.5)\n", "finished", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json status
            = run("hook_fails = false\nfunction app:call_after_stop(name)\ntextmsg('stop hook')\n"
                  "if hook_fails then error('the hook fails') end\nend\nsetStandardDigitalOutput(0, true)\n"
                + c.body);
        EXPECT_EQ(status["state"], c.state) << status.dump();
        EXPECT_EQ(status.value("line", 0), c.line) << status.dump();
        EXPECT_EQ(status.value("error", std::string()).find("the hook fails"), std::string::npos);
        const long hook = indexOf("stop hook");
        EXPECT_EQ(hook >= 0, c.hookCalled) << runtime.timeline().events().dump();
        if (c.hookCalled) {
            EXPECT_GE(indexOf("app:call_after_stop(\"rob1\")"), 0);
            EXPECT_LT(hook, firstEndOfRun()) << "the hook comes before the runtime's switch-off";
        }
    }
}

// Real time: a pause that arrives mid-move is taken when it arrives, with
// the arm where it got to; after play the arm gets the rest of the move's
// time, not the whole of it again.
TEST_F(ScriptStop, APauseMidMoveIsTakenWhenItArrives)
{
    std::string why;
    ASSERT_TRUE(runtime.setOptions({{"real_time", true}}, why)) << why;
    const double startX = robot.tcpPose()[0];
    start("local p = getTargetTcpPose()\np[1] = p[1] + 0.1\nmoveLine(p, 10, 0.1, 0, 0)\n");
    ASSERT_NO_FATAL_FAILURE(pauseAfterMoving(startX, 0.03));
    const double share = (robot.tcpPose()[0] - startX) / 0.1;
    ASSERT_TRUE(runtime.play(why)) << why;
    ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
    ASSERT_EQ(runtime.status()["state"], "finished");

    const json moves = events("move");
    ASSERT_EQ(moves.size(), 2u) << moves.dump();
    const double whole = moves[0]["duration"].get<double>();
    double paused = -1.0;
    for (const auto& e : events("run"))
        if (e["text"] == "pause")
            paused = e["t"].get<double>();
    // The arm's share of the way and the clock's share of the move's time
    // differ only by the ramps.
    EXPECT_NEAR(paused / whole, share, 0.15) << "pause at " << paused << " of " << whole;
    EXPECT_NEAR(moves[1]["duration"].get<double>(), whole - paused, 1e-6);
    EXPECT_NEAR(runtime.status()["time"].get<double>(), whole, 1e-6);
}

// When weld_agent is gone, the program's stop hook still reaches the
// welder through the controller's own signals, which weld_agent registered
// by name.
TEST_F(ScriptStop, WithTheDeviceServiceGoneTheStopHookSwitchesTheWelderOffBySignal)
{
    const std::string welder = "192.168.0.2,502";
    auto& modbus = controller.modbus();
    ASSERT_EQ(modbus.addSignal(welder, 1, 0, 1, "STARTWELDING", false), 0);
    ASSERT_EQ(modbus.addSignal(welder, 1, 8, 1, "GASDETECTION", false), 0);
    // Arc and gas on, as weld_agent switched them before it died.
    ASSERT_EQ(modbus.setOutputSignal("STARTWELDING", 1), 0);
    ASSERT_EQ(modbus.setOutputSignal("GASDETECTION", 1), 0);
    const std::string dead = "http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/jsonrpc";
    const json status = run("local weld_rpc_service = sched.jsonrpc.proxy('" + dead
        + "')\nfunction app:call_after_stop(name)\nmodbusSetOutputSignal(\"STARTWELDING\", 0)\n"
          "modbusSetOutputSignal(\"GASDETECTION\", 0)\nweld_rpc_service.setWeldingStatus(2)\n"
          "weld_rpc_service.setGasStatus(2)\nend\nsleep(1)\nweld_rpc_service.getArcSuccessful()\n");
    EXPECT_EQ(status["state"], "error");
    EXPECT_EQ(status["line"], 9);
    const json coils = modbus.describe()["devices"][welder]["coils"];
    EXPECT_FALSE(coils.value("0", true)) << "arc left on";
    EXPECT_FALSE(coils.value("8", true)) << "gas left on";
    const json writes = events("modbus");
    ASSERT_EQ(writes.size(), 2u) << writes.dump();
    EXPECT_EQ(writes[0]["signal"], "STARTWELDING");
    EXPECT_EQ(writes[0]["value"], 0);
    EXPECT_EQ(writes[0]["result"], 0);
    EXPECT_EQ(writes[1]["signal"], "GASDETECTION");
    EXPECT_LT(indexOf("modbusSetOutputSignal(\"GASDETECTION\", 0)"), firstEndOfRun());
}

// A run option holds the run before the simulated clock passes a chosen
// time, the arm standing where the move has brought it; a stop or pause
// there is one in the middle of the move, at exactly that time, whatever
// the machine's speed; a release goes on as if nothing had happened.
TEST_F(ScriptStop, HoldAtGivesAStopOrPauseAtAChosenTimeMidMove)
{
    const std::string script = R"(function app:call_after_stop(name)
  textmsg('stop hook')
end
function app:call_after_pause(name)
  setStandardDigitalOutput(0, false)
end
function app:call_before_resume(name)
  setStandardDigitalOutput(0, true)
end
setStandardDigitalOutput(0, true)
local p = getTargetTcpPose()
p[1] = p[1] + 0.1
moveLine(p, 10, 0.1, 0, 0)
setStandardDigitalOutput(0, false)
)";
    const double startX = robot.tcpPose()[0];
    const auto home = robot.joints();
    const json plain = run(script);
    ASSERT_EQ(plain["state"], "finished");
    const json plainTimeline = runtime.timeline().events();
    const double whole = events("move").at(0)["duration"].get<double>();
    constexpr double kHoldAt = 0.5;

    for (const char* request : {"release", "stop", "pause"}) {
        SCOPED_TRACE(request);
        std::string why;
        ASSERT_TRUE(runtime.setOptions({{"hold_at", kHoldAt}}, why)) << why;
        robot.setJoints(home, why);
        start(script);
        ASSERT_TRUE(runtime.waitUntilHeld(std::chrono::seconds(10))) << runtime.status().dump();
        EXPECT_EQ(runtime.status()["state"], "running");
        EXPECT_TRUE(runtime.status()["held"].get<bool>());
        const double heldX = robot.tcpPose()[0] - startX;
        EXPECT_GT(heldX, 0.02) << "the arm stands mid-move";
        EXPECT_LT(heldX, 0.08) << "the arm stands mid-move";
        EXPECT_TRUE(output(0));

        if (std::string(request) == "release") {
            runtime.release();
            ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
            EXPECT_EQ(runtime.timeline().events(), plainTimeline) << "as if nothing had happened";
            EXPECT_NEAR(robot.tcpPose()[0] - startX, 0.1, 1e-6);
        } else if (std::string(request) == "stop") {
            runtime.stop();
            ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
            EXPECT_EQ(runtime.status()["state"], "stopped");
            EXPECT_GE(indexOf("stop hook"), 0);
            EXPECT_FALSE(output(0));
            EXPECT_DOUBLE_EQ(robot.tcpPose()[0] - startX, heldX) << "the arm halts where it stood";
        } else {
            runtime.pause();
            for (int i = 0; i < 1000 && runtime.status()["state"] != "paused"; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(runtime.status()["state"], "paused");
            EXPECT_FALSE(output(0));
            EXPECT_DOUBLE_EQ(robot.tcpPose()[0] - startX, heldX);
            ASSERT_TRUE(runtime.play(why)) << why;
            ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
            EXPECT_EQ(runtime.status()["state"], "finished");
            const json moves = events("move");
            ASSERT_EQ(moves.size(), 2u);
            EXPECT_DOUBLE_EQ(moves[1]["t"].get<double>(), kHoldAt);
            EXPECT_NEAR(moves[1]["duration"].get<double>(), whole - kHoldAt, 1e-9);
            EXPECT_NEAR(runtime.status()["time"].get<double>(), whole, 1e-9);
        }
        for (const auto& e : events("run")) {
            if (e["text"] == request) {
                EXPECT_DOUBLE_EQ(e["t"].get<double>(), kHoldAt);
            }
        }
    }
    // A hold after the end never comes.
    std::string why;
    ASSERT_TRUE(runtime.setOptions({{"hold_at", whole + 1.0}}, why));
    start(script);
    EXPECT_FALSE(runtime.waitUntilHeld(std::chrono::seconds(10)));
    EXPECT_EQ(runtime.status()["state"], "finished");
}

} // namespace
