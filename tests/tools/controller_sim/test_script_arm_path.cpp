// Where the arm is during a script's moves: a straight move carries the
// tool along its line and a circular move along its arc, as a controller
// does, also when the move is stopped, paused or held half-way; a joint
// move goes in joint space. Watched on the arm itself, as the teach dialog
// and the SDK read it.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fake_device_service.h"
#include "script_runtime_fixture.h"

using nlohmann::json;

namespace {

using Point = std::array<double, 3>;

Point minus(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double dot(const Point& a, const Point& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double norm(const Point& a)
{
    return std::sqrt(dot(a, a));
}

Point positionOf(const std::vector<double>& pose)
{
    return {pose[0], pose[1], pose[2]};
}

// How far p lies from the segment a-b.
double offSegment(const Point& p, const Point& a, const Point& b)
{
    const Point ab = minus(b, a);
    const double t = std::clamp(dot(minus(p, a), ab) / dot(ab, ab), 0.0, 1.0);
    return norm(minus(p, {a[0] + ab[0] * t, a[1] + ab[1] * t, a[2] + ab[2] * t}));
}

// How far p lies from the circle through a, b and c.
double offCircle(const Point& p, const Point& a, const Point& b, const Point& c)
{
    const Point u = minus(b, a), v = minus(c, a);
    const Point n = cross(u, v);
    const double n2 = dot(n, n);
    const Point t1 = cross(n, u), t2 = cross(v, n);
    Point centre{};
    for (int i = 0; i < 3; ++i)
        centre[i] = a[i] + (t1[i] * dot(v, v) + t2[i] * dot(u, u)) / (2.0 * n2);
    const double radius = norm(minus(a, centre));
    const Point unitNormal = {n[0] / std::sqrt(n2), n[1] / std::sqrt(n2), n[2] / std::sqrt(n2)};
    const Point d = minus(p, centre);
    const double height = dot(d, unitNormal);
    const Point inPlane = {d[0] - unitNormal[0] * height, d[1] - unitNormal[1] * height, d[2] - unitNormal[2] * height};
    return std::hypot(height, norm(inPlane) - radius);
}

// A tool pose `offset` away from the start in position, turned by `turn`
// about z: text of a Lua list built from the start pose s.
std::string poseFromStart(const Point& offset, double turn = 0.0)
{
    return "{s[1] + " + std::to_string(offset[0]) + ", s[2] + " + std::to_string(offset[1]) + ", s[3] + "
        + std::to_string(offset[2]) + ", s[4], s[5], s[6] + " + std::to_string(turn) + "}";
}

// Within this the tool is on its way; joint-space interpolation leaves a
// line like those below by a millimetre or more.
constexpr double kOnTheWay = 5e-5;

class ArmPath : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(runtime.setOptions({{"real_time", true}}, why)) << why;
        start = positionOf(robot.tcpPose());
    }

    void startScript(const std::string& body)
    {
        std::string why, compileError;
        ASSERT_TRUE(runtime.load("local s = getTargetTcpPose()\n" + body, why, compileError)) << why;
        ASSERT_TRUE(compileError.empty()) << compileError;
        ASSERT_TRUE(runtime.play(why)) << why;
    }

    // The tool's positions, read every millisecond until the run ends.
    std::vector<Point> watchUntilTheEnd()
    {
        std::vector<Point> seen;
        while (!runtime.waitUntilIdle(std::chrono::milliseconds(1)))
            seen.push_back(positionOf(robot.tcpPose()));
        return seen;
    }

    Point at(const Point& offset) const { return {start[0] + offset[0], start[1] + offset[1], start[2] + offset[2]}; }

    Point start{};
};

TEST_F(ArmPath, StraightAndCircularMovesKeepTheToolOnTheirWayAndJointMovesGoInJointSpace)
{
    const Point lineEnd{0.25, 0.15, -0.1};
    const Point via{0.1, 0.1, 0.0};
    const Point arcEnd{0.2, 0.0, 0.05};
    struct Case
    {
        const char* name;
        std::string script;
        bool cartesian;
    };
    const Case cases[] = {
        {"moveLine", "moveLine(" + poseFromStart(lineEnd, 0.5) + ", 10, 0.5, 0, 0)\n", true},
        {"moveCircle", "moveCircle(" + poseFromStart(via) + ", " + poseFromStart(arcEnd) + ", 10, 0.5, 0, 0)\n", true},
        {"moveJoint to the line's end",
            "moveJoint(inverseKinematics({0,-1.5708,1.5708,-1.5708,-1.5708,0}, " + poseFromStart(lineEnd, 0.5)
                + "), 10, 1, 0, 0)\n",
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        ASSERT_TRUE(robot.setJoints({0.0, -M_PI / 2, M_PI / 2, -M_PI / 2, -M_PI / 2, 0.0}, why));
        ASSERT_NO_FATAL_FAILURE(startScript(c.script));
        const std::vector<Point> seen = watchUntilTheEnd();
        ASSERT_EQ(runtime.status()["state"], "finished") << runtime.status().dump();
        ASSERT_GT(seen.size(), 20u) << "the arm is watched as it moves";
        const bool circular = std::string(c.name) == "moveCircle";
        double farthest = 0.0;
        for (const Point& p : seen)
            farthest = std::max(
                farthest, circular ? offCircle(p, start, at(via), at(arcEnd)) : offSegment(p, start, at(lineEnd)));
        if (c.cartesian)
            EXPECT_LT(farthest, kOnTheWay) << "metres off the way";
        else
            EXPECT_GT(farthest, 1e-3) << "a joint move leaves the straight line";
        const Point end = positionOf(robot.tcpPose());
        EXPECT_LT(norm(minus(end, at(circular ? arcEnd : lineEnd))), 1e-6);
    }
}

// After a stop mid-seam the teach dialog shows where the arm stands: on
// the seam. The same after a pause, where the arm then goes on along the
// rest of the seam, and at a hold of a run that is not in real time.
TEST_F(ArmPath, AnArmHaltedMidSeamStandsOnTheSeam)
{
    const Point seamEnd{0.3, -0.15, 0.1};
    const std::string seam = "moveLine(" + poseFromStart(seamEnd, -0.4) + ", 10, 0.3, 0, 0)\n";
    for (const char* halt : {"stop", "pause", "hold"}) {
        SCOPED_TRACE(halt);
        std::string why;
        ASSERT_TRUE(robot.setJoints({0.0, -M_PI / 2, M_PI / 2, -M_PI / 2, -M_PI / 2, 0.0}, why));
        const bool held = std::string(halt) == "hold";
        ASSERT_TRUE(runtime.setOptions({{"real_time", !held}, {"hold_at", held ? json(0.5) : json()}}, why)) << why;
        ASSERT_NO_FATAL_FAILURE(startScript(seam));
        if (held) {
            ASSERT_TRUE(runtime.waitUntilHeld(std::chrono::seconds(10)));
        } else {
            // Halted once the arm is a sixth of the way along.
            for (int i = 0; i < 2000 && norm(minus(positionOf(robot.tcpPose()), start)) < 0.06; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (std::string(halt) == "stop")
                runtime.stop();
            else
                runtime.pause();
            for (int i = 0; i < 2000 && runtime.status()["state"] == "running"; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const Point halted = positionOf(robot.tcpPose());
        EXPECT_GT(norm(minus(halted, start)), 0.03) << "halted mid-seam";
        EXPECT_LT(norm(minus(halted, at(seamEnd))), 0.3) << "halted mid-seam";
        EXPECT_LT(offSegment(halted, start, at(seamEnd)), kOnTheWay) << "metres off the seam";

        if (std::string(halt) == "stop") {
            ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(10)));
            continue;
        }
        if (held)
            runtime.release();
        else
            ASSERT_TRUE(runtime.play(why)) << why;
        const std::vector<Point> rest = watchUntilTheEnd();
        EXPECT_EQ(runtime.status()["state"], "finished");
        for (const Point& p : rest)
            EXPECT_LT(offSegment(p, start, at(seamEnd)), kOnTheWay) << "metres off the seam on the rest of it";
        EXPECT_LT(norm(minus(positionOf(robot.tcpPose()), at(seamEnd))), 1e-6);
    }
    std::string why;
    runtime.setOptions({{"hold_at", nullptr}}, why);
}

// A pause hook that takes the run's clock on (its off calls to a service
// beside a slow controller, 2 s each here, past the rest of the seam's
// time) keeps the arm standing: after play it goes on along the rest of
// the seam in the time that rest has. Before, the hook's time was taken
// off the move's, and the arm was put at the seam's end at once.
TEST_F(ArmPath, AfterAPauseHookThatTookItsTimeTheArmGoesOnAlongTheRestOfTheSeam)
{
    controller_sim_tests::FakeDeviceService slow("0", std::chrono::milliseconds(2000));
    const Point seamEnd{0.3, -0.15, 0.1};
    std::string why;
    ASSERT_TRUE(robot.setJoints({0.0, -M_PI / 2, M_PI / 2, -M_PI / 2, -M_PI / 2, 0.0}, why));
    // Some 3.5 s of seam.
    ASSERT_NO_FATAL_FAILURE(startScript("local slow = sched.jsonrpc.proxy('" + slow.url()
        + "')\nfunction app:call_after_pause(name)\nslow.setWeldingStatus(2)\nslow.setGasStatus(2)\nend\n"
          "moveLine("
        + poseFromStart(seamEnd, -0.4) + ", 10, 0.1, 0, 0)\n"));
    for (int i = 0; i < 5000 && norm(minus(positionOf(robot.tcpPose()), start)) < 0.06; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runtime.pause();
    for (int i = 0; i < 20000 && runtime.status()["state"] != "paused"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(runtime.status()["state"], "paused") << runtime.status().dump();
    const Point halted = positionOf(robot.tcpPose());
    ASSERT_GT(norm(minus(at(seamEnd), halted)), 0.2) << "the arm is to have most of the seam ahead";

    ASSERT_TRUE(runtime.play(why)) << why;
    const auto resumed = std::chrono::steady_clock::now();
    // Until the arm is at the seam's end (the run's end-of-run switch-off
    // then asks the slow service again).
    std::vector<Point> rest;
    const auto deadline = resumed + std::chrono::seconds(30);
    while (
        norm(minus(positionOf(robot.tcpPose()), at(seamEnd))) > 1e-6 && std::chrono::steady_clock::now() < deadline) {
        rest.push_back(positionOf(robot.tcpPose()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count();
    // The rest, some 2.5 s of it at 0.1 m/s.
    EXPECT_GT(took, 2.0) << "seconds the rest of the seam took";
    ASSERT_FALSE(rest.empty());
    EXPECT_LT(norm(minus(rest.front(), halted)), 0.02) << "metres the arm went at once";
    for (const Point& p : rest)
        EXPECT_LT(offSegment(p, start, at(seamEnd)), kOnTheWay) << "metres off the seam on the rest of it";
    ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(30)));
    EXPECT_EQ(runtime.status()["state"], "finished") << runtime.status().dump();
    EXPECT_LT(norm(minus(positionOf(robot.tcpPose()), at(seamEnd))), 1e-6);
}

// A move of a real run ends when the arm has arrived: held at the move's
// end, the run stands with the arm at its target, also on the rest of a
// move a pause interrupted. Before, the arm set off on that rest only once
// the run had recorded it, and came to its target that much after the
// run's clock (a millisecond for a woven seam's thousands of tool path
// points, more on a loaded machine), which could end the run with the arm
// short of the seam's end.
TEST_F(ArmPath, TheRunsClockReachesAMovesEndWithTheArmThere)
{
    const Point seamEnd{0.3, -0.15, 0.1};
    const std::string script = "weaveStart('{\"type\":\"SINE\",\"amplitude\":[0.001],\"step\":0.0001}')\n"
                               "moveLine("
        + poseFromStart(seamEnd, -0.4) + ", 10, 0.3, 0, 2)\nsleep(1)\n";
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "the rest of a move after a pause" : "a whole move");
        std::string why;
        ASSERT_TRUE(robot.setJoints({0.0, -M_PI / 2, M_PI / 2, -M_PI / 2, -M_PI / 2, 0.0}, why));
        ASSERT_TRUE(runtime.setOptions({{"hold_at", 2.0}}, why)) << why;
        ASSERT_NO_FATAL_FAILURE(startScript(script));
        if (paused) {
            for (int i = 0; i < 5000 && norm(minus(positionOf(robot.tcpPose()), start)) < 0.06; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            runtime.pause();
            for (int i = 0; i < 5000 && runtime.status()["state"] != "paused"; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(runtime.status()["state"], "paused");
            ASSERT_TRUE(runtime.play(why)) << why;
        }
        // Looked at without a pause in between: the arm is read as soon
        // as the run holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!runtime.waitUntilHeld(std::chrono::milliseconds(0)) && std::chrono::steady_clock::now() < deadline) { }
        const Point arm = positionOf(robot.tcpPose());
        ASSERT_EQ(runtime.status()["held"], true) << runtime.status().dump();
        EXPECT_LT(norm(minus(arm, at(seamEnd))), 1e-6) << "metres short of the target";
        runtime.release();
        ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(20)));
        EXPECT_EQ(runtime.status()["state"], "finished");
    }
    std::string why;
    runtime.setOptions({{"hold_at", nullptr}}, why);
}

} // namespace
