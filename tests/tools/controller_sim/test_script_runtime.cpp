// The controller's script runtime, in process: built-ins, strict globals,
// threads, stop and pause hooks, errors with their lines, and the welder
// left switched off at the end of every run.

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "loopback_services.h"
#include "motion_geometry.h"
#include "script_runtime_fixture.h"

using controller_sim::MotionGeometry;
using controller_sim::ScriptRuntime;
using controller_sim::SimSettings;
using controller_sim::SimulatedController;
using controller_sim::SimulatedRobot;
using nlohmann::json;

namespace {

// The I/O-mode preamble as the installation writes it with its defaults.
const char* const kIoPreamble = R"(--wiring
local arc_port = 0
local given_current_port = 0
local given_voltage_port = 1
local gas_port = 1
local wire_port = 2
local snag_port = 3
local feed_current_port = 0
local feed_voltage_port = 1
local add_line = 0
local add_arc = 1
local arc_detection_port = 0
local on_arc_repeat_times=3
local on_arc_prepare_time=1
)";

// An empty text is a valid Lua chunk, so it must pass through load and play like any other script.
// The clock is still at 0.0 at the end, because neither the start nor the end of a run may add
// simulated time of its own.
TEST_F(ScriptRuntimeTest, AnEmptyScriptFinishes)
{
    const json status = run("");
    EXPECT_EQ(status["state"], "finished");
    EXPECT_DOUBLE_EQ(status["time"].get<double>(), 0.0);
}

// Every way a script can fail ends the run with the error and its line,
// and the arc and gas switched on before are off afterwards.
TEST_F(ScriptRuntimeTest, ErrorsEndTheRunWithTheirLineAndTheWelderOff)
{
    struct Case
    {
        const char* name;
        std::string body; // runs after the arc and gas are switched on (lines 1-2)
        int line;
        const char* error;
    };
    const std::string on = "setStandardDigitalOutput(1, true)\nsetStandardDigitalOutput(0, true)\n";
    const Case cases[] = {
        {"does not compile", "if true then\nsleep(1)\n", 5, "'end' expected"},
        {"undeclared name", "local x = 1\nsleep(undeclared_time)\n", 4, "undeclared name 'undeclared_time'"},
        {"undeclared function", "\nfoo()\n", 4, "undeclared name 'foo'"},
        {"too few arguments", "moveLine({0,0,0,0,0,0}, 1, 1, 0)\n", 3, "moveLine takes 5 arguments, not 4"},
        {"pose of five numbers", "moveLine({0.3,0,0.3,0,0}, 1, 1, 0, 0)\n", 3, "list of six numbers, not of 5"},
        {"pose with a text", "local p = getTargetTcpPose()\np[2] = 'x'\nmoveLine(p, 1, 1, 0, 0)\n", 5,
            "element 2 of the pose is not a finite number"},
        {"flag that is a number", "setStandardDigitalOutput(2, 1)\n", 3, "must be true or false"},
        {"port out of range", "setStandardDigitalOutput(16, true)\n", 3, "no port 16"},
        {"negative sleep", "sleep(-1)\n", 3, "sleep: the time must be at least 0"},
        {"runaway loop", "local n = 0\nwhile true do\nn = n + 1\nend\n", 5, "runaway loop"},
        {"unreachable pose", "moveLine({5,5,5,0,0,0}, 1, 1, 0, 0)\n", 3, "out of reach"},
        {"proxy to another host", "local w = sched.jsonrpc.proxy('http://192.0.2.1:30303/jsonrpc')\n", 3,
            "services on this machine only"},
        {"thread of no function", "local t = thread(1, 'T')\n", 3, "must be a function"},
        {"error in a thread",
            "local t = thread(function()\nsync()\nlocal y = nothing_here\nend, 'T')\nrun(t)\nsleep(1)\n", 5,
            "undeclared name 'nothing_here'"},
        // What the controller keeps for the script runs out as its Lua memory does.
        {"thread names past the memory limit",
            "local n = string.rep('n', 1 << 20)\nfor i = 1, 1000 do thread(function() end, n) end\n", 4,
            "not enough memory for a thread"},
        {"messages past the memory limit",
            "local s = string.rep('m', 8000)\nfor i = 1, 1000000 do textmsg(s) sync() end\n", 4,
            "not enough memory for the timeline"},
    };
    // Set once before the loop, since the cases share the fixture's runtime. The small cycle
    // budget lets "runaway loop" end quickly. The thread case asks for up to 1000 names of 1 MiB
    // each against a limit of 16 MiB, so it must fail long before its loop is through.
    std::string why;
    // The least memory limit: the cases past it end soon.
    ASSERT_TRUE(runtime.setOptions({{"cycle_budget", 200000}, {"memory_limit", 16 << 20}}, why)) << why;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json status = run(on + c.body);
        EXPECT_EQ(status["state"], "error");
        // Read with a default: a status without a line gives 0, which no case expects, so the
        // check fails with both numbers shown instead of throwing out of the loop.
        EXPECT_EQ(status.value("line", 0), c.line);
        EXPECT_NE(status.value("error", std::string()).find(c.error), std::string::npos) << status.dump();
        // A text that does not compile never runs, so its first two lines switch nothing on and
        // there is no switch-off to look for. In the other cases both outputs were on when the
        // error came.
        if (std::string(c.name) != "does not compile") {
            EXPECT_FALSE(output(0)) << "arc left on";
            EXPECT_FALSE(output(1)) << "gas left on";
            EXPECT_TRUE(timelineSays("end of run: arc off"));
        }
    }
}

// The runtime's own switch-off is marked, the program's arc-off is not: a
// program that leaves the arc on can be told from one that switched it off.
TEST_F(ScriptRuntimeTest, TheEndOfRunSwitchOffIsMarked)
{
    // The arc goes on, is switched off by the program after 0.2 s, and goes on again as the last
    // statement. Two arc-off events must follow: the program's own, and then the one the runtime
    // adds because the arc was left on.
    run(std::string(kIoPreamble)
        + "setStandardDigitalOutput(arc_port, true)\nsleep(0.2)\nsetStandardDigitalOutput(arc_port, false)\n"
          "setStandardDigitalOutput(arc_port, true)\n");
    // An event without the end_of_run key counts as unmarked. Comparing the whole vector checks
    // the number of switch-offs and their order as well as the marks: a third arc-off, or the two
    // swapped, would fail too.
    std::vector<bool> marks;
    for (const auto& e : events("output"))
        if (e["role"] == "arc" && e["value"] == false)
            marks.push_back(e.value("end_of_run", false));
    EXPECT_EQ(marks, (std::vector<bool>{false, true}));
}

// abort() has a state of its own, apart from "error" and "finished", and keeps the line of the
// call. The time of exactly 0.5 s shows that the sleep(1) after it never ran.
TEST_F(ScriptRuntimeTest, AbortEndsTheRunAsAborted)
{
    const json status = run("sleep(0.5)\nabort()\nsleep(1)\n");
    EXPECT_EQ(status["state"], "aborted");
    EXPECT_EQ(status["line"], 2);
    EXPECT_DOUBLE_EQ(status["time"].get<double>(), 0.5);
}

// Reading a name that was never assigned is an error here, so this covers the reads that must stay
// allowed: a global after its assignment, a local, and a built-in function used as a plain value.
// The function counts as true in Lua, so a goes from 1 to 2 and the loop runs twice.
TEST_F(ScriptRuntimeTest, AssignedGlobalsAndLocalsCanBeRead)
{
    EXPECT_EQ(run("initial_time = 0\nlocal a = initial_time + 1\nif isSpeedFractionCritical then a = a + 1 end\n"
                  "for i=1,a do sleep(0.1) end\n")["state"],
        "finished");
}

// sync(), sched.sync_program_point() and a sleep of sched.sync_time together take three scheduler
// cycles on top of the 1.5 s. The cycle's length is read from the options, so the test holds for
// whatever default is set.
TEST_F(ScriptRuntimeTest, SleepAndSyncAdvanceTheSimulatedClock)
{
    const json status = run("sleep(1.5)\nsync()\nsched.sync_program_point()\nsleep(sched.sync_time)\n");
    EXPECT_EQ(status["state"], "finished");
    EXPECT_NEAR(status["time"].get<double>(), 1.5 + 3 * runtime.options().syncTime, 1e-9);
}

TEST_F(ScriptRuntimeTest, MovesTakeTheTimeOfTheirLengthSpeedAndAcceleration)
{
    // 0.1 m at 0.1 m/s with 1 m/s2: 1 s at speed plus 0.1 s of ramps.
    const json status = run("local p = getTargetTcpPose()\np[1] = p[1] + 0.1\nmoveLine(p, 1, 0.1, 0, 0)\n"
                            "local q = getTargetTcpPose()\nq[2] = q[2] + 0.05\nmoveLine(q, 1, 0.1, 0, 2)\n");
    ASSERT_EQ(status["state"], "finished") << status.dump();
    // The second move gives a duration of 2 s as its last argument, and that overrides speed and
    // acceleration: by the rule of the first move, 0.05 m would take 0.5 s plus 0.1 s of ramps.
    // The sum is 3.1 s.
    EXPECT_NEAR(status["time"].get<double>(), 1.1 + 2.0, 1e-6);
    const json moves = events("move");
    ASSERT_EQ(moves.size(), 2u);
    // The robot is where the last move went.
    const auto pose = robot.tcpPose();
    const auto target = moves[1]["target"].get<std::vector<double>>();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(pose[i], target[i], 1e-6);
    // The tool path runs from the start to the target.
    const json path = moves[0]["path"];
    EXPECT_NEAR(path.back()[0].get<double>() - path.front()[0].get<double>(), 0.1, 1e-4);
}

// The script checks the pose arithmetic itself: a pose combined with its own inverse must give six
// numbers within 1e-9 of zero. Otherwise it calls abort(), and the state is no longer "finished".
// The C++ side then checks only the move.
TEST_F(ScriptRuntimeTest, JointMovesGoThroughInverseKinematics)
{
    const json status = run("local p = getTargetTcpPose()\np[3] = p[3] - 0.1\n"
                            "local q = inverseKinematics({0,-1.5708,1.5708,-1.5708,-1.5708,0}, p)\n"
                            "moveJoint(q, 1.4, 1.05, 0, 0)\n"
                            "local back = poseTrans(p, poseInverse(p))\n"
                            "for i=1,6 do if math.abs(back[i]) > 1e-9 then abort() end end\n");
    ASSERT_EQ(status["state"], "finished") << status.dump();
    const json moves = events("move");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_GT(moves[0]["duration"].get<double>(), 0.0);
    // moveJoint is given joint angles, yet the event's target is compared with the tool's
    // position: the timeline tells the target of a joint move as a tool pose. Index 2 is the
    // height, the one coordinate the script lowered, by 0.1 m.
    const auto target = moves[0]["target"].get<std::vector<double>>();
    EXPECT_NEAR(robot.tcpPose()[2], target[2], 1e-6);
}

// The start, p1 and p2 lie at (0, 0), (0.05, 0.05) and (0.10, 0) relative to the start, so the
// centre is at (0.05, 0) and the first move is a half circle. The second move goes on from p2
// through the computed fourth point and back to the start.
TEST_F(ScriptRuntimeTest, CircularMovesFollowTheCircleAndCloseAFullOne)
{
    // A full circle of radius 5 cm as the circular seam writes it.
    const json status = run(R"(local c = getTargetTcpPose()
local p1 = {c[1] + 0.05, c[2] + 0.05, c[3], c[4], c[5], c[6]}
local p2 = {c[1] + 0.10, c[2], c[3], c[4], c[5], c[6]}
setCirclePathMode(0)
local first = getTargetTcpPose()
local fourth = calculateCircleFourthPoint(first, p1, p2, 1)
moveCircle(p1, p2, 1.2, 0.1, 0, 0);
moveCircle(fourth, first, 1.2, 0.1, 0, 0)
)");
    ASSERT_EQ(status["state"], "finished") << status.dump();
    const json moves = events("move");
    ASSERT_EQ(moves.size(), 2u);
    // The start is computed from the joint angles, not read from the robot, which has moved by
    // now. This also keeps the check that the circle closes independent of where the robot ended.
    const auto start
        = robot.kinematics().forward({0.0, -M_PI / 2, M_PI / 2, -M_PI / 2, -M_PI / 2, 0.0}, robot.tcpOffset());
    const double cx = start[0] + 0.05, cy = start[1];
    for (const auto& move : moves)
        for (const auto& p : move["path"])
            EXPECT_NEAR(std::hypot(p[0].get<double>() - cx, p[1].get<double>() - cy), 0.05, 1e-4);
    // The second half ends where the first began.
    EXPECT_NEAR(moves[1]["path"].back()[0].get<double>(), start[0], 1e-5);
    EXPECT_NEAR(moves[1]["path"].back()[1].get<double>(), start[1], 1e-5);
    // Each half is half the circumference long.
    EXPECT_NEAR(moves[0]["duration"].get<double>(), MotionGeometry::travelTime(M_PI * 0.05, 0.1, 1.2), 1e-6);
}

// The start, a and b differ in x only, by 0, 0.01 and 0.02 m. No circle passes through three
// different points on one line, so the move must be refused on its own line, 4, and not worked out
// with an endless radius.
TEST_F(ScriptRuntimeTest, CircularMoveThroughALineIsAnError)
{
    const json status = run("local c = getTargetTcpPose()\nlocal a = {c[1]+0.01,c[2],c[3],c[4],c[5],c[6]}\n"
                            "local b = {c[1]+0.02,c[2],c[3],c[4],c[5],c[6]}\nmoveCircle(a, b, 1, 0.1, 0, 0)\n");
    EXPECT_EQ(status["state"], "error");
    EXPECT_EQ(status["line"], 4);
}

TEST_F(ScriptRuntimeTest, WeavingSwingsTheToolPathSideways)
{
    const json status = run(std::string(kIoPreamble)
        + R"(local weave_SINE_param = "{\"type\":\"SINE\",\"step\":0.01,\"amplitude\":[0.002,0.002],\"hold_distance\":[0,0],\"hold_time\":[0,0],\"angle\":0,\"direction\":0}"
local p = getTargetTcpPose()
p[1] = p[1] + 0.05
weaveStart(weave_SINE_param)
moveLine(p, 1.2, 0.01, 0, 0)
weaveEnd()
)");
    ASSERT_EQ(status["state"], "finished") << status.dump();
    const json move = events("move").at(0);
    EXPECT_TRUE(move["weave"].get<bool>());
    // The move runs along x, so the swing shows in y, measured from the path's first point. The
    // widest swing to either side must match the amplitude of 0.002 m. A path sampled too coarsely
    // to come near the peaks would fail as well as one that does not weave.
    double widest = 0.0;
    const double y0 = move["path"][0][1].get<double>();
    for (const auto& p : move["path"])
        widest = std::max(widest, std::abs(p[1].get<double>() - y0));
    EXPECT_NEAR(widest, 0.002, 1e-4);
    EXPECT_EQ(run("weaveStart('not json')\n")["state"], "error");
}

// The script reads the speed-fraction flag back after each setting and aborts on a wrong answer,
// so "finished" vouches for both values. The tool offset is read from the robot after the run: it
// is the robot's state and outlives the script that set it.
TEST_F(ScriptRuntimeTest, ToolOffsetSpeedFractionAndIntersection)
{
    const json status = run(R"(setTcpOffset({0,0,0.1,0,0,0})
speedFractionCritical(false)
if isSpeedFractionCritical() then abort() end
speedFractionCritical(true)
if not isSpeedFractionCritical() then abort() end
local c = getTargetTcpPose()
moveIntersection({{c[1]+0.02,c[2],c[3],c[4],c[5],c[6]},{c[1]+0.04,c[2]+0.02,c[3],c[4],c[5],c[6]},{c[1]+0.06,c[2],c[3],c[4],c[5],c[6]}},0.08,0.1,0.05,0.03,0.01,0.79)
)");
    ASSERT_EQ(status["state"], "finished") << status.dump();
    EXPECT_EQ(robot.tcpOffset(), (std::vector<double>{0, 0, 0.1, 0, 0, 0}));
    EXPECT_EQ(events("move").at(0)["type"], "moveIntersection");
    EXPECT_EQ(run("moveIntersection({}, 0.08, 0.1, 0.05, 0.03, 0.01, 0.79)\n")["state"], "error");
}

TEST_F(ScriptRuntimeTest, OutputsReachTheRobotAndInputsAreRead)
{
    // The inputs are set from outside before the run, since a script can only read them. 3.5 and
    // 4.25 are exact in binary, which is why the script may compare them with ~= and needs no
    // tolerance.
    robot.setDigital(SimulatedRobot::Bank::StandardDigitalInput, 5, true);
    robot.setAnalog(SimulatedRobot::AnalogBank::StandardInput, 1, 3.5);
    const json status = run(R"(setStandardDigitalOutput(7, true)
setStandardAnalogOutput(1, 4.25)
if not getStandardDigitalInput(5) then abort() end
if getStandardAnalogInput(1) ~= 3.5 then abort() end
if not getStandardDigitalOutput(7) or getStandardAnalogOutput(1) ~= 4.25 then abort() end
)");
    ASSERT_EQ(status["state"], "finished") << status.dump();
    EXPECT_TRUE(output(7));
    EXPECT_DOUBLE_EQ(robot.analog(SimulatedRobot::AnalogBank::StandardOutput, 1).value(), 4.25);
    // Just the two writes are told. Reading an output back adds no event, and neither does the end
    // of a run whose program never switched the arc or gas on.
    EXPECT_EQ(events("output").size(), 2u);
}

// The arc start of the weld start node with its arc-detection thread, in
// the I/O form: the welder answers, is faulty, or loses the arc.
TEST_F(ScriptRuntimeTest, ArcDetectionThreadWatchesTheWelder)
{
    // While no arc is detected, the thread strikes up to three times: 0.2 s off, then on, then up
    // to 1 s of waiting. If no try succeeds it aborts, which ends the whole run and not just the
    // thread. After a success the flag stays true, so a later loss skips the tries, falls through
    // to the last inner loop and aborts there after 0.4 s.
    const std::string script = std::string(kIoPreamble) + R"(setStandardDigitalOutput(gas_port,true)
sleep(0.5)
setStandardDigitalOutput(gas_port,false)
setStandardDigitalOutput(arc_port,true)
detection_arcing_thread=thread(function()
local arcing_successful_0 = false
initial_time = 0
  while true do
    sched.sync_program_point()
    if  not getStandardDigitalInput(arc_detection_port) then
      local count = 0
      while count < on_arc_repeat_times do
        count = count + 1
        if arcing_successful_0 == false then
          setStandardDigitalOutput(arc_port,false)
          sleep(0.2)
          setStandardDigitalOutput(arc_port,true)
          initial_time = 0
          while initial_time < on_arc_prepare_time do
            if getStandardDigitalInput(arc_detection_port) then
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
          setStandardDigitalOutput(arc_port,false)
        end
      end
      if arcing_successful_0 == false then
        setStandardDigitalOutput(arc_port,false)
        sleep(0.2)
        abort()
      end
    end
    while not getStandardDigitalInput(arc_detection_port) do
      sleep(0.2)
      setStandardDigitalOutput(arc_port,false)
      sleep(0.2)
      abort()
    end
  end
end,"Thread_0")
run(detection_arcing_thread)
sched.sync_program_point()
while getStandardDigitalInput(arc_detection_port) == false do
  sync()
end
sleep(3)
setStandardDigitalOutput(arc_port, false)
kill(detection_arcing_thread)
kill(detection_arcing_thread)
)";
    struct Case
    {
        const char* name;
        // Both faults are given in every case, so none depends on what the case before it set. A
        // null arc_lost_after means that the arc is not lost.
        json faults;
        const char* state;
    };
    const Case cases[] = {
        {"arc strikes", {{"arc_fails", false}, {"arc_lost_after", nullptr}}, "finished"},
        {"arc never strikes", {{"arc_fails", true}, {"arc_lost_after", nullptr}}, "aborted"},
        {"arc lost after one second", {{"arc_fails", false}, {"arc_lost_after", 1.0}}, "aborted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        ASSERT_TRUE(runtime.setWelderFaults(c.faults, why)) << why;
        // The first case must not see a detection input left over.
        robot.setDigital(SimulatedRobot::Bank::StandardDigitalInput, 0, false);
        const json status = run(script);
        EXPECT_EQ(status["state"], c.state) << status.dump();
        // Outputs 0 and 1 are the preamble's arc_port and gas_port. They must be off however the
        // run ended. In the finished case the program itself switched the arc off, in the aborted
        // ones the thread did.
        EXPECT_FALSE(output(0));
        EXPECT_FALSE(output(1));
        EXPECT_TRUE(timelineSays("thread Thread_0 started"));
    }
    // With the arc: killed once, the second kill is harmless. The thread's
    // first look comes before the strike delay is over, so it strikes
    // once more (0.2 s off, 0.1 s to strike) before the 3 s of welding.
    std::string why;
    ASSERT_TRUE(runtime.setWelderFaults({{"arc_fails", false}, {"arc_lost_after", nullptr}}, why));
    const json status = run(script);
    EXPECT_TRUE(timelineSays("thread Thread_0 killed"));
    EXPECT_TRUE(timelineSays("kill Thread_0: not running"));
    EXPECT_TRUE(timelineSays("arc established"));
    // The terms are the gas purge of 0.5 s, the thread's 0.2 s with the arc off, 0.1 s for the new
    // strike, and 3 s of welding: 3.8 s in all. The tolerance of 0.01 s leaves room for the
    // scheduler cycles spent polling the detection input.
    EXPECT_NEAR(status["time"].get<double>(), 0.5 + 0.2 + 0.1 + 3.0, 0.01);
}

// ticks is a global that the thread and the program share. The thread counts at 0, 0.1 and so on
// up to 1.0 s, which makes 11 by 1.05 s. The program wakes halfway between two ticks, so a
// rounding error in the summed sleeps cannot change the count.
TEST_F(ScriptRuntimeTest, ThreadsRunBesideTheProgramAndEndWithIt)
{
    const json status = run(R"(ticks = 0
local t = thread(function()
  while true do
    ticks = ticks + 1
    sleep(0.1)
  end
end, "Ticker")
run(t)
sleep(1.05)
if ticks ~= 11 then textmsg("ticks ", ticks) abort() end
local again = thread(function() sleep(0.1) end, "Short")
run(again)
sleep(0.5)
kill(again)
)");
    EXPECT_EQ(status["state"], "finished") << runtime.timeline().events().dump();
    EXPECT_TRUE(timelineSays("thread Short ended"));
    EXPECT_TRUE(timelineSays("kill Short: not running"));
    EXPECT_TRUE(timelineSays("thread Ticker ends with the program"));
    // A thread can be run only once while it is alive: the second run(t) comes while T still
    // sleeps, and must end the script with an error.
    EXPECT_EQ(run("local t = thread(function() sleep(1) end, 'T')\nrun(t)\nrun(t)\n")["state"], "error");
}

// Stop and pause call the script's hooks, which switch arc and gas off.
TEST_F(ScriptRuntimeTest, StopAndPauseCallTheHooks)
{
    const std::string script = std::string(kIoPreamble) + R"(function app:call_after_stop(name)
  if name == "rob1" then
    setStandardDigitalOutput(arc_port, false)
    setStandardDigitalOutput(gas_port,false)
    if isSpeedFractionCritical then
      speedFractionCritical(false)
    end
  end
end
function app:call_after_pause(name)
  if name == "rob1" then
    setStandardDigitalOutput(arc_port, false)
    setStandardDigitalOutput(gas_port,false)
  end
end
setStandardDigitalOutput(gas_port,true)
setStandardDigitalOutput(arc_port,true)
while true do
  sync()
end
)";
    std::string why, compileError;
    ASSERT_TRUE(runtime.setOptions({{"real_time", true}}, why));
    ASSERT_TRUE(runtime.load(script, why, compileError));
    ASSERT_TRUE(runtime.play(why));
    // Polls for at most 400 times 5 ms, about 2 s, and then asks once more, so the answer tells
    // the state itself and not merely that the loop ended. The state changes on the runtime's
    // side, so it cannot be expected right after play or pause returns.
    auto waitFor = [&](const char* state) {
        for (int i = 0; i < 400 && runtime.status()["state"] != state; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return runtime.status()["state"] == state;
    };
    ASSERT_TRUE(waitFor("running"));
    // "running" can be told before the script reaches its first output. Without this wait a pause
    // could come while the outputs are still off, and the checks on the hook would pass without
    // it. The gas is switched on before the arc, so an arc that is on means that the gas is on
    // too.
    for (int i = 0; i < 200 && !output(0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(output(0));

    runtime.pause();
    ASSERT_TRUE(waitFor("paused"));
    // The main loop only calls sync(), so the outputs can only have gone off through the pause
    // hook.
    EXPECT_FALSE(output(0));
    EXPECT_FALSE(output(1));
    EXPECT_TRUE(timelineSays("app:call_after_pause(\"rob1\")"));

    ASSERT_TRUE(runtime.play(why)); // goes on
    ASSERT_TRUE(waitFor("running"));
    runtime.stop();
    ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
    EXPECT_EQ(runtime.status()["state"], "stopped");
    EXPECT_TRUE(timelineSays("app:call_after_stop(\"rob1\")"));
}

// In real time the arm halts on a pause and finishes its move after it.
TEST_F(ScriptRuntimeTest, PauseHaltsTheArmAndPlayFinishesTheMove)
{
    std::string why, compileError;
    ASSERT_TRUE(runtime.setOptions({{"real_time", true}}, why));
    ASSERT_TRUE(runtime.load(
        "local p = getTargetTcpPose()\np[1] = p[1] + 0.1\nmoveLine(p, 10, 0.1, 0, 0)\n", why, compileError));
    const auto start = robot.tcpPose();
    ASSERT_TRUE(runtime.play(why));
    // A fatal failure inside a helper returns from the helper only. The macro passes it on, so
    // that the test does not go on to judge a pause that never happened.
    ASSERT_NO_FATAL_FAILURE(pauseAfterMoving(start[0], 0.02));
    // At 0.1 m/s an arm that had not halted would cover about 0.02 m in the 200 ms, so the
    // position must be exactly the same afterwards. The bounds of 0.01 and 0.09 m show that the
    // pause caught the 0.1 m move midway and not at either end.
    const double halted = robot.tcpPose()[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(robot.isSteady());
    EXPECT_DOUBLE_EQ(robot.tcpPose()[0], halted);
    EXPECT_GT(halted - start[0], 0.01);
    EXPECT_LT(halted - start[0], 0.09);

    ASSERT_TRUE(runtime.play(why));
    ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
    EXPECT_EQ(runtime.status()["state"], "finished");
    // The run may be told as finished before the arm reads as steady, so this waits for up to 1 s.
    // The distance is taken from the start of the whole move: going on covers what was left, not
    // another 0.1 m from where the arm halted.
    for (int i = 0; i < 100 && !robot.isSteady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NEAR(robot.tcpPose()[0] - start[0], 0.1, 1e-6);
}

// On play after a pause the resume hook runs with the arm standing; the rest
// of the interrupted move follows it, later by the hook's time, and is told
// in the timeline with the arc as it is then. A hook that aborts ends the
// run before the arm moves.
TEST_F(ScriptRuntimeTest, ResumeHookRunsBeforeTheArmGoesOn)
{
    const std::string hooks = std::string(kIoPreamble) + R"(function app:call_after_pause(name)
  setStandardDigitalOutput(arc_port, false)
end
function app:call_before_resume(name)
  sleep(0.5)
  setStandardDigitalOutput(arc_port, true)
  if give_up then
    abort()
  end
end
setStandardDigitalOutput(arc_port, true)
local p = getTargetTcpPose()
p[1] = p[1] + 0.1
moveLine(p, 10, 0.1, 0, 0)
setStandardDigitalOutput(arc_port, false)
)";
    struct Case
    {
        const char* name;
        const char* giveUp;
        const char* end;
    };
    for (const Case& c : {Case{"the hook strikes", "false", "finished"}, Case{"the hook aborts", "true", "aborted"}}) {
        SCOPED_TRACE(c.name);
        std::string why, compileError;
        ASSERT_TRUE(runtime.setOptions({{"real_time", true}}, why));
        // give_up is assigned in both cases, also as false, because the hook reads it as a global
        // and reading an undeclared one would end the run with an error.
        ASSERT_TRUE(runtime.load(std::string("give_up = ") + c.giveUp + "\n" + hooks, why, compileError))
            << compileError;
        const double startX = robot.tcpPose()[0];
        ASSERT_TRUE(runtime.play(why));
        ASSERT_NO_FATAL_FAILURE(pauseAfterMoving(startX, 0.02));
        ASSERT_TRUE(runtime.play(why));
        ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
        EXPECT_EQ(runtime.status()["state"], c.end);

        // A value of -1 stands for "not seen". The order of the branches matters: the resumed part
        // is caught before the plain move, so it cannot overwrite the planned end. An arc-on
        // counts only once the run has gone on, which leaves out the program's first strike. The
        // last arc-off wins, so the program's own replaces the pause hook's.
        double moveEnd = -1, hookStrike = -1, played = -1, lastArcOff = -1;
        std::vector<json> resumed;
        for (const auto& e : runtime.timeline().events()) {
            const std::string text = e["text"];
            if (text.find("going on after the pause") != std::string::npos)
                played = e["t"];
            else if (e["kind"] == "move" && e.value("resumed", false))
                resumed.push_back(e);
            else if (e["kind"] == "move")
                moveEnd = e["t"].get<double>() + e["duration"].get<double>();
            else if (e["kind"] == "output" && text.find("arc on") != std::string::npos && played >= 0)
                hookStrike = e["t"];
            else if (e["kind"] == "output" && text.find("arc off") != std::string::npos
                && !e.value("end_of_run", false))
                lastArcOff = e["t"];
        }
        ASSERT_GE(played, 0);
        EXPECT_NEAR(hookStrike - played, 0.5, 1e-6) << "the hook's own time";
        if (std::string(c.end) == "aborted") {
            EXPECT_TRUE(resumed.empty()) << "the arm did not go on";
            continue;
        }
        // The planned end is the start plus the duration told when the move began. With a start at
        // 0 s and 1.01 s for the move, the arc goes off at 1.51 s: the hook's 0.5 s is added,
        // while the time spent paused does not count on the simulated clock.
        ASSERT_EQ(resumed.size(), 1u);
        EXPECT_NEAR(resumed[0]["t"].get<double>(), hookStrike, 1e-6) << "the arm goes on after the hook";
        EXPECT_TRUE(resumed[0]["arc"].get<bool>());
        EXPECT_FALSE(resumed[0]["path"].empty());
        EXPECT_NEAR(lastArcOff, moveEnd + 0.5, 1e-6) << "the rest of the move takes the time it had left";
    }
}

TEST_F(ScriptRuntimeTest, StopInterruptsAScriptThatNeverWaits)
{
    std::string why, compileError;
    // The budget is made huge so that the check for runaway loops does not end the loop first.
    // That would give "error" instead of "stopped" and say nothing about whether a stop reaches a
    // script that never calls sync or sleep.
    ASSERT_TRUE(runtime.setOptions({{"cycle_budget", 2000000000}}, why));
    ASSERT_TRUE(runtime.load("setStandardDigitalOutput(0, true)\nwhile true do end\n", why, compileError));
    ASSERT_TRUE(runtime.play(why));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    runtime.stop();
    ASSERT_TRUE(runtime.waitUntilIdle(runEnds));
    EXPECT_EQ(runtime.status()["state"], "stopped");
    EXPECT_FALSE(output(0));
}

TEST_F(ScriptRuntimeTest, DeviceServiceThatIsDownEndsTheRun)
{
    const int port = controller_sim_tests::unusedLoopbackPort();
    const json status = run("local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:" + std::to_string(port)
        + "/jsonrpc')\nsleep(1)\nweld_rpc_service.setGasStatus(1)\n");
    EXPECT_EQ(status["state"], "error");
    EXPECT_EQ(status["line"], 3);
    EXPECT_NE(status["error"].get<std::string>().find("does not answer"), std::string::npos) << status.dump();
}

// The controller's own Modbus signals, by the names weld_agent registered:
// written and read as the SDK's calls of the same names answer, each write
// in the timeline; only arguments of the wrong kind are script errors.
TEST_F(ScriptRuntimeTest, ModbusSignalsAreWrittenAndReadByName)
{
    const std::string welder = "192.168.0.2,502";
    // The number before the name is the signal's kind, the one before that its address. Kinds have
    // separate address spaces, so STARTWELDING and ARCSUCCESSFUL can both sit at 0. As the script
    // uses them, kind 1 can be switched, kind 0 can only be read, and kind 3 holds a 16-bit
    // number.
    auto& modbus = controller.modbus();
    ASSERT_EQ(modbus.addSignal(welder, 1, 0, 1, "STARTWELDING", false), 0);
    ASSERT_EQ(modbus.addSignal(welder, 1, 8, 1, "GASDETECTION", false), 0);
    ASSERT_EQ(modbus.addSignal(welder, 1, 0, 0, "ARCSUCCESSFUL", false), 0);
    ASSERT_EQ(modbus.addSignal(welder, 1, 2, 3, "CURRENTSETPOINT", false), 0);
    // The detection signal reads 0 right after the arc is switched on and 1 after 0.2 s, once the
    // strike delay is over. 1 << 40 is tried because its low 32 bits are all zero: cut short
    // before the range check, it would pass as 0. 65535 is taken and reads back as -1, the same 16
    // bits with a sign.
    const json status = run(R"(assert(modbusSetOutputSignal("GASDETECTION", 1) == 0)
assert(modbusGetSignalStatus("GASDETECTION") == 1)
assert(modbusSetOutputSignal("STARTWELDING", true) == 0)
assert(modbusGetSignalStatus("ARCSUCCESSFUL") == 0)
sleep(0.2)
assert(modbusGetSignalStatus("ARCSUCCESSFUL") == 1)
assert(modbusSetOutputSignal("NOSUCHSIGNAL", 0) == -6)
assert(modbusSetOutputSignal("ARCSUCCESSFUL", 0) == -2)
assert(modbusSetOutputSignal("CURRENTSETPOINT", 70000) == -2)
assert(modbusSetOutputSignal("CURRENTSETPOINT", 1 << 40) == -2)
assert(modbusSetOutputSignal("CURRENTSETPOINT", 65535) == 0)
assert(modbusGetSignalStatus("CURRENTSETPOINT") == -1)
local value, code = modbusGetSignalStatus("NOSUCHSIGNAL")
assert(value == nil and code == -6)
local long = string.rep("N", (1 << 20) + 1)
assert(modbusSetOutputSignal(long, 1) == -6)
value, code = modbusGetSignalStatus(long)
assert(value == nil and code == -6)
local p = getTargetTcpPose()
p[1] = p[1] + 0.01
moveLine(p, 1, 0.1, 0, 0)
assert(modbusSetOutputSignal("GASDETECTION", false) == 0)
)");
    ASSERT_EQ(status["state"], "finished") << status.dump();
    const json writes = events("modbus");
    // The size is asserted first because the checks below index into the array. Refused writes are
    // told like the accepted ones, while reads are not, so index 2 is the unknown name and index 3
    // the attempt to write a signal that can only be read.
    ASSERT_GE(writes.size(), 8u) << writes.dump();
    EXPECT_EQ(writes[0]["signal"], "GASDETECTION");
    EXPECT_EQ(writes[0]["value"], 1);
    EXPECT_EQ(writes[0]["result"], 0);
    EXPECT_EQ(writes[2]["result"], -6);
    EXPECT_EQ(writes[3]["result"], -2);
    EXPECT_TRUE(events("move").at(0)["arc"].get<bool>()) << "the arc coil was switched on by name";
    EXPECT_TRUE(timelineSays("gas off (192.168.0.2,502)"));
    // The arc coil the program left on is switched off at the end of the run.
    EXPECT_TRUE(writes.back().value("end_of_run", false)) << writes.dump();
    EXPECT_EQ(writes.back()["signal"], "STARTWELDING");
    // The default is true, so a coil missing from the description fails the check instead of
    // passing as switched off.
    EXPECT_FALSE(modbus.describe()["devices"][welder]["coils"].value("0", true));

    struct Case
    {
        const char* call;
        const char* error;
    };
    const Case wrongKinds[] = {
        {"modbusSetOutputSignal(7, 0)", "signal name must be a text"},
        {"modbusSetOutputSignal('GASDETECTION', 'on')", "value must be a number"},
        {"modbusSetOutputSignal('GASDETECTION', 0.5)", "value must be a whole number"},
        {"modbusSetOutputSignal('GASDETECTION')", "takes 2 arguments"},
        {"modbusGetSignalStatus({})", "signal name must be a text"},
    };
    for (const Case& c : wrongKinds) {
        SCOPED_TRACE(c.call);
        const json failed = run(c.call);
        EXPECT_EQ(failed["state"], "error");
        EXPECT_EQ(failed["line"], 1);
        EXPECT_NE(failed.value("error", std::string()).find(c.error), std::string::npos) << failed.dump();
    }
}

TEST_F(ScriptRuntimeTest, BadRunOptionsAndWelderSettingsAreRefusedWhole)
{
    // Each entry must be refused for its type or its range: a number is no flag, true is no time,
    // and an array is no set of options. The entry with two settings pairs a good one with a bad
    // one, and the check on realTime after the loop shows that the good half was not applied.
    const json badOptions[] = {{{"sync_time", 0}}, {{"sync_time", "fast"}}, {{"real_time", 1}}, {{"cycle_budget", 10}},
        {{"speed", 2}}, json::array(), {{"real_time", true}, {"sync_time", -1}}, {{"hold_at", -0.5}},
        {{"hold_at", "soon"}}, {{"hold_at", true}}};
    for (const json& settings : badOptions) {
        std::string why;
        EXPECT_FALSE(runtime.setOptions(settings, why)) << settings.dump();
        EXPECT_FALSE(why.empty());
    }
    EXPECT_FALSE(runtime.options().realTime) << "a refused setting changed nothing";
    std::string held;
    ASSERT_TRUE(runtime.setOptions({{"hold_at", 2.5}}, held)) << held;
    EXPECT_EQ(runtime.options().toJson()["hold_at"], 2.5);
    // null clears the setting, which is different from leaving the key out: the hold time of 2.5 s
    // set just before must be gone.
    ASSERT_TRUE(runtime.setOptions({{"hold_at", nullptr}}, held)) << held;
    EXPECT_FALSE(runtime.options().holdAt.has_value());
    const json badWelder[] = {{{"strike_delay", -1}}, {{"strike_delay", 11}}, {{"arc_fails", "yes"}},
        {{"arc_lost_after", -0.5}}, {{"arc_lost_after", true}}};
    for (const json& settings : badWelder) {
        std::string why;
        EXPECT_FALSE(runtime.setWelderFaults(settings, why)) << settings.dump();
    }
    std::string why;
    // 0.2 is taken where -1 and 11 were refused above. The null that follows removes the time
    // after which the arc is lost, so the arc holds again.
    ASSERT_TRUE(runtime.setWelderFaults({{"arc_lost_after", 2.5}, {"strike_delay", 0.2}}, why)) << why;
    EXPECT_EQ(runtime.welderFaults().arcLostAfter, 2.5);
    ASSERT_TRUE(runtime.setWelderFaults({{"arc_lost_after", nullptr}}, why)) << why;
    EXPECT_FALSE(runtime.welderFaults().arcLostAfter.has_value());
}

TEST_F(ScriptRuntimeTest, NothingToPlayAndNoLoadWhileRunning)
{
    std::string why, compileError;
    EXPECT_FALSE(runtime.play(why));
    EXPECT_EQ(runtime.status()["state"], "idle");
    ASSERT_TRUE(runtime.load("sleep(0)", why, compileError));
    EXPECT_EQ(runtime.status()["state"], "loaded");
    // load returns true for a text that does not compile: the result tells that the script was
    // taken, and the compiler's complaint comes back apart from it. A caller that looks only at
    // the result would miss the error.
    ASSERT_TRUE(runtime.load("if", why, compileError));
    EXPECT_FALSE(compileError.empty());
}

// A script handed over is taken at once and compiled on a thread of its
// own: the run's state tells the compile ("compiling", then the compiler's
// complaint and its line); a play meanwhile runs the script once it is
// compiled, a stop meanwhile ends the run before anything ran, and a
// script handed over meanwhile is the one that runs.
TEST_F(ScriptRuntimeTest, AScriptIsCompiledOnceTakenAndTheRunTellsIt)
{
    std::string large = "local n = 0\n";
    int increments = 0;
    // Each line adds 10 bytes to the 12 of the first, so passing 8 MiB takes 838,860 increments.
    // The size makes the compile slow enough for the play, stop and load calls below to arrive
    // while it is still going on.
    for (; large.size() < (8u << 20); ++increments)
        large += "n = n + 1\n";
    // Waits for up to 60 s. A status without the "compiling" key counts as still compiling, so a
    // missing key makes the wait fail instead of ending it early.
    const auto compiled = [this] {
        for (int i = 0; i < 6000 && runtime.status().value("compiling", true); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !runtime.status().value("compiling", true);
    };
    std::string why;

    ASSERT_TRUE(runtime.load(std::string("local n = 0\nn n\n"), why)) << why;
    ASSERT_TRUE(compiled());
    json status = runtime.status();
    EXPECT_EQ(status["state"], "loaded");
    EXPECT_NE(status.value("compile_error", "").find("syntax error"), std::string::npos) << status.dump();
    EXPECT_EQ(status["line"], 2);
    ASSERT_TRUE(runtime.play(why)) << why;
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(runtime.status()["state"], "error");
    EXPECT_EQ(runtime.status()["line"], 2);

    ASSERT_TRUE(runtime.load(large + "textmsg(n)\n", why)) << why;
    // Nothing waits for the compile between load and play, so the run has to begin by itself
    // later. The message must equal the number of increments, which shows that the whole text was
    // compiled and run. The complaint about the earlier script must be gone from the status.
    ASSERT_TRUE(runtime.play(why)) << why;
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(60)));
    status = runtime.status();
    EXPECT_EQ(status["state"], "finished") << status.dump();
    EXPECT_FALSE(status.contains("compile_error"));
    ASSERT_EQ(events("message").size(), 1u);
    EXPECT_EQ(events("message")[0]["text"], std::to_string(increments));

    ASSERT_TRUE(runtime.load(large + "while true do sync() end\n", why)) << why;
    ASSERT_TRUE(runtime.play(why)) << why;
    // The script would loop for ever if it started, so reaching idle depends on the stop being
    // remembered through the compile. The wait is long because a compile already under way may
    // have to finish first.
    runtime.stop();
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(60)));
    EXPECT_EQ(runtime.status()["state"], "stopped");

    ASSERT_TRUE(runtime.load(std::string(large), why)) << why;
    // The second text replaces the first while that may still be compiling. The time tells which
    // one ran: sleep(1) gives exactly 1.0 s, while the increments take no simulated time and would
    // leave the clock at 0.
    ASSERT_TRUE(runtime.load(std::string("sleep(1)\n"), why)) << why;
    ASSERT_TRUE(compiled());
    ASSERT_TRUE(runtime.play(why)) << why;
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(20)));
    EXPECT_EQ(runtime.status()["state"], "finished");
    EXPECT_EQ(runtime.status()["time"], 1.0);
}

} // namespace
