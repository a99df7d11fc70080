/*
 * Checks the Lua arguments of the script's motion functions and turns each move into a target
 * pose, joint angles, a sampled path for the timeline and a duration. The four moves end in
 * perform, which records the move, updates the run's Motion state, drives the robot and makes the
 * script wait. That state links the calls: a move starts at the target the last one left,
 * weaveStart changes how later moves are sampled and recorded, and setTcpOffset shifts the target
 * without moving a joint. A move therefore has to work out its path and time before perform
 * overwrites the start.
 */
#include "motion_builtins.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "jsonrpccxx/request_limits.h"
#include "lua_args.h"
#include "lua_guard.h"
#include "motion_geometry.h"
#include "script_run.h"
#include "simulated_robot.h"
#include "tool_path.h"
#include "velk_sdk/math.h"

namespace controller_sim {

namespace {

using Pose = std::vector<double>;
using Point = MotionGeometry::Point;
using nlohmann::json;

constexpr double kPi = 3.141592653589793;
// A turn on the spot takes time too: at most one radian a second.
constexpr double kTurnSpeed = 1.0;
// Weave parameters are a few hundred characters; parsed, a text takes many
// times its length, outside the script's memory.
constexpr std::size_t kMaxWeaveParameters = 64 << 10;

struct MoveArgs
{
    double acceleration = 0.0;
    double speed = 0.0;
    double blend = 0.0;
    // Zero leaves the duration to length, speed and acceleration; above zero it replaces that
    // result altogether.
    double time = 0.0;
};

// Reads four consecutive arguments from index `first`, in the order acceleration, speed, blend
// radius, time. moveLine and moveJoint have them at 2 to 5, moveCircle, with two poses in front,
// at 3 to 6.
MoveArgs moveArgs(lua_State* L, int first, const char* builtin)
{
    MoveArgs m;
    m.acceleration = LuaArgs::atLeast(L, first, builtin, "acceleration", 0.0, true);
    m.speed = LuaArgs::atLeast(L, first + 1, builtin, "speed", 0.0, true);
    m.blend = LuaArgs::atLeast(L, first + 2, builtin, "blend radius", 0.0);
    m.time = LuaArgs::atLeast(L, first + 3, builtin, "time", 0.0);
    return m;
}

// Solves the joint angles for a pose with the current tool offset, seeding the solver with the
// joints held in the Motion state. The result is dereferenced right after the check, so this
// relies on LuaArgs::fail not coming back. The moves call it before perform, so an unreachable
// pose ends them with nothing recorded.
Pose reach(lua_State* L, const Pose& pose, const char* builtin)
{
    ScriptRun& run = ScriptRun::of(L);
    const auto joints = run.robot().kinematics().inverse(run.motion().joints, pose, run.motion().tcpOffset);
    if (!joints)
        LuaArgs::fail("%s: the pose %s is out of reach", builtin, LuaArgs::format(pose).c_str());
    return *joints;
}

// Adds up the straight pieces between neighbouring points, so a sampled arc comes out slightly
// shorter than the true one; fewer than two points give 0.
double pathLength(const std::vector<Point>& path)
{
    double length = 0.0;
    for (size_t i = 1; i < path.size(); ++i)
        length += MotionGeometry::distance(path[i - 1], path[i]);
    return length;
}

// Spacing of the path samples. A weave gets at least sixteen per period to keep its shape: a
// wavelength of 0.01 gives 0.000625, while 0.016 and longer stay at 0.001. The samplers' cap of
// 2000 points can still widen the spacing on a long move.
double sampleStep(const ScriptRun::Motion& m)
{
    return m.weaving ? std::min(0.001, m.weaveWavelength / 16.0) : 0.005;
}

// Records the move, moves the robot and suspends the script for its time.
// The arm carries the tool along `way`, or moves in joint space when it is
// empty.
int perform(lua_State* L, const char* type, const Pose& target, const Pose& joints, std::vector<Point> path,
    double duration, ToolPath way, json extra = json::object())
{
    ScriptRun& run = ScriptRun::of(L);
    ScriptRun::Motion& m = run.motion();
    if (m.weaving) {
        // The length is taken before the path is woven, so the weave's phase advances by the
        // distance along the seam and not by the longer woven line. With a wavelength of 0.01, a
        // first move of 0.025 makes the next one start two and a half periods in, so the weave
        // runs on across the join.
        const double length = pathLength(path);
        path = MotionGeometry::weave(path, m.weaveAmplitude, m.weaveWavelength, m.weaveDistance);
        m.weaveDistance += length;
    }
    // Five decimals keep the recorded path compact: 0.1234567 becomes 0.12346.
    json points = json::array();
    for (const Point& p : path)
        points.push_back({std::round(p[0] * 1e5) / 1e5, std::round(p[1] * 1e5) / 1e5, std::round(p[2] * 1e5) / 1e5});
    extra["type"] = type;
    extra["target"] = target;
    extra["joints"] = joints;
    extra["duration"] = duration;
    // Copied before the next line moves `points` away; in the other order the Motion state would
    // get a moved-from value.
    m.path = points;
    extra["path"] = std::move(points);
    extra["arc"] = run.arcOn();
    extra["weave"] = m.weaving;
    run.record(L, "move",
        std::string(type) + " to " + LuaArgs::format(target) + " in " + LuaArgs::format(duration) + " s",
        std::move(extra));

    SimulatedRobot& robot = run.robot();
    // Has to be read before the robot is told to move, as m.begin needs the joints the move starts
    // from.
    const Pose from = robot.joints();
    m.target = target;
    m.joints = joints;
    // Start and end are on the run's clock; wallTimeOf below turns them into real time for the
    // robot.
    m.begin(from, std::move(way), run.now(), run.now() + duration);
    std::string why;
    // The arm travels only if the run keeps real time and there are both time and joint distance
    // to cover.
    if (run.options().realTime && duration > 0.0 && from != joints) {
        // The arm ends its move when the run's clock does, however long the
        // way took to work out.
        robot.followPath(m.jointPath(robot.kinematics()), 0.0, run.wallTimeOf(m.start), run.wallTimeOf(m.end), why);
    } else {
        // Without travel the joints take their end values at once, while the script still waits
        // for the full duration.
        robot.setJoints(joints, why);
    }
    return run.wait(duration);
}

// A time given by the script wins, even over the turn. Otherwise the slower of travel and turn
// decides: at speed 0.5 and acceleration 1, a line of length 1 takes 2.5 s and a turn of 2 rad
// takes 2 s, so together they last 2.5 s. The same turn on the spot lasts 2 s, where the length
// alone would give 0.
double lineTime(const ScriptRun::Motion& m, const Pose& target, const MoveArgs& args)
{
    if (args.time > 0.0)
        return args.time;
    const double length
        = MotionGeometry::distance(MotionGeometry::position(m.target), MotionGeometry::position(target));
    const double turn = MotionGeometry::rotationAngle(m.target, target);
    return std::max(MotionGeometry::travelTime(length, args.speed, args.acceleration), turn / kTurnSpeed);
}

int moveLine(lua_State* L)
{
    LuaArgs::expectCount(L, "moveLine", 5);
    const Pose target = LuaArgs::six(L, 1, "moveLine", "pose");
    const MoveArgs args = moveArgs(L, 2, "moveLine");
    const Pose joints = reach(L, target, "moveLine");
    const ScriptRun::Motion& m = ScriptRun::of(L).motion();
    // The start is the stored target and not a reading from the robot, so consecutive lines join
    // exactly. The sampled points go to the record and `way` to the arm; both are built from
    // m.target before perform replaces it.
    const auto path = MotionGeometry::sampleLine(
        MotionGeometry::position(m.target), MotionGeometry::position(target), sampleStep(m));
    ToolPath way;
    way.addLine(m.target, target);
    return perform(L, "moveLine", target, joints, path, lineTime(m, target, args), std::move(way));
}

int moveJoint(lua_State* L)
{
    LuaArgs::expectCount(L, "moveJoint", 5);
    const Pose joints = LuaArgs::six(L, 1, "moveJoint", "joint angles");
    const MoveArgs args = moveArgs(L, 2, "moveJoint");
    ScriptRun& run = ScriptRun::of(L);
    const ScriptRun::Motion& m = run.motion();
    // The joint with the furthest to go sets the time; speed and acceleration are joint values
    // here.
    double longest = 0.0;
    for (size_t i = 0; i < 6; ++i)
        longest = std::max(longest, std::abs(joints[i] - m.joints[i]));
    const double duration
        = args.time > 0.0 ? args.time : MotionGeometry::travelTime(longest, args.speed, args.acceleration);
    // One step for each 0.02 rad of the longest joint travel: 0.03 rad gives ceil(1.5) + 1 = 3
    // samples. At least two, because the loop divides by samples - 1; at most 400, as every sample
    // costs a forward kinematics calculation.
    const int samples = std::clamp(static_cast<int>(std::ceil(longest / 0.02)) + 1, 2, 400);
    std::vector<Point> path;
    for (int i = 0; i < samples; ++i) {
        Pose q(6);
        for (size_t j = 0; j < 6; ++j)
            q[j] = m.joints[j] + (joints[j] - m.joints[j]) * i / (samples - 1);
        path.push_back(MotionGeometry::position(run.robot().kinematics().forward(q, m.tcpOffset)));
    }
    // The pose of the end joints becomes the new target, so a following moveLine starts where this
    // move left the tool. The empty ToolPath makes perform move in joint space.
    const Pose target = run.robot().kinematics().forward(joints, m.tcpOffset);
    return perform(L, "moveJoint", target, joints, path, duration, ToolPath());
}

int moveCircle(lua_State* L)
{
    LuaArgs::expectCount(L, "moveCircle", 6);
    const Pose via = LuaArgs::six(L, 1, "moveCircle", "via pose");
    const Pose target = LuaArgs::six(L, 2, "moveCircle", "target pose");
    const MoveArgs args = moveArgs(L, 3, "moveCircle");
    const ScriptRun::Motion& m = ScriptRun::of(L).motion();
    // A target at the start position is refused too, so a full circle takes two calls.
    const auto circle = MotionGeometry::circleThrough(
        MotionGeometry::position(m.target), MotionGeometry::position(via), MotionGeometry::position(target));
    if (!circle)
        return LuaArgs::fail("moveCircle: the start, via and target points lie on one line or coincide");
    const Pose joints = reach(L, target, "moveCircle");
    // Arc length is radius times angle: a half circle of radius 0.1 is about 0.314 long.
    const double length = circle->radius * circle->endAngle;
    const double duration
        = args.time > 0.0 ? args.time : MotionGeometry::travelTime(length, args.speed, args.acceleration);
    ToolPath way;
    way.addArc(m.target, target, *circle, circle->endAngle);
    return perform(L, "moveCircle", target, joints, MotionGeometry::sampleArc(*circle, circle->endAngle, sampleStep(m)),
        duration, std::move(way), {{"via", via}, {"path_mode", m.circlePathMode}});
}

int moveIntersection(lua_State* L)
{
    LuaArgs::expectCount(L, "moveIntersection", 7);
    if (lua_type(L, 1) != LUA_TTABLE || lua_rawlen(L, 1) != 3)
        return LuaArgs::fail("moveIntersection: the first argument must be a list of three poses");
    std::vector<Pose> poses;
    for (int i = 1; i <= 3; ++i) {
        // Each entry is pushed, read at -1 and popped again, which keeps the stack level over the
        // loop.
        lua_rawgeti(L, 1, i);
        poses.push_back(LuaArgs::six(L, -1, "moveIntersection", "waypoint"));
        lua_pop(L, 1);
    }
    const double acceleration = LuaArgs::atLeast(L, 2, "moveIntersection", "acceleration", 0.0, true);
    const double speed = LuaArgs::atLeast(L, 3, "moveIntersection", "speed", 0.0, true);
    const double mainRadius = LuaArgs::atLeast(L, 4, "moveIntersection", "main pipe radius", 0.0, true);
    const double branchRadius = LuaArgs::atLeast(L, 5, "moveIntersection", "branch pipe radius", 0.0, true);
    const double axisDistance = LuaArgs::atLeast(L, 6, "moveIntersection", "distance between the pipe axes", 0.0);
    const double axisAngle = LuaArgs::number(L, 7, "moveIntersection", "angle between the pipe axes");
    if (branchRadius > mainRadius)
        return LuaArgs::fail("moveIntersection: the branch pipe (radius %g) is wider than the main pipe (radius %g)",
            branchRadius, mainRadius);
    // All three waypoints are tried before anything is recorded, so one out of reach stops the
    // call with the robot still in place.
    for (const Pose& p : poses)
        reach(L, p, "moveIntersection");
    const ScriptRun::Motion& m = ScriptRun::of(L).motion();
    // The seam through the three waypoints; the way to the first is straight.
    std::vector<Point> path = MotionGeometry::sampleLine(
        MotionGeometry::position(m.target), MotionGeometry::position(poses[0]), sampleStep(m));
    // The seam's shape comes from the waypoints alone; the pipe dimensions go into the record.
    const auto circle = MotionGeometry::circleThrough(
        MotionGeometry::position(poses[0]), MotionGeometry::position(poses[1]), MotionGeometry::position(poses[2]));
    ToolPath way;
    way.addLine(m.target, poses[0]);
    std::vector<Point> seam;
    if (circle) {
        seam = MotionGeometry::sampleArc(*circle, circle->endAngle, sampleStep(m));
        way.addArc(poses[0], poses[2], *circle, circle->endAngle);
    } else {
        // Waypoints on one line, which moveCircle refuses, become two straight pieces here.
        seam = MotionGeometry::sampleLine(
            MotionGeometry::position(poses[0]), MotionGeometry::position(poses[1]), sampleStep(m));
        const auto rest = MotionGeometry::sampleLine(
            MotionGeometry::position(poses[1]), MotionGeometry::position(poses[2]), sampleStep(m));
        // The first point of `rest` repeats the last of `seam` and is skipped, as is the seam's
        // first point below. A repeated point has no direction, so MotionGeometry::weave would
        // leave it unshifted on the centre line, a spike in the weave.
        seam.insert(seam.end(), rest.begin() + 1, rest.end());
        way.addLine(poses[0], poses[1]);
        way.addLine(poses[1], poses[2]);
    }
    path.insert(path.end(), seam.begin() + 1, seam.end());
    // One ramp up and one ramp down for the whole way, approach included; no stop is counted at
    // the first waypoint.
    const double duration = MotionGeometry::travelTime(pathLength(path), speed, acceleration);
    const Pose joints = reach(L, poses[2], "moveIntersection");
    return perform(L, "moveIntersection", poses[2], joints, path, duration, std::move(way),
        {{"waypoints", poses}, {"main_radius", mainRadius}, {"branch_radius", branchRadius},
            {"axis_distance", axisDistance}, {"axis_angle", axisAngle}});
}

int setCirclePathMode(lua_State* L)
{
    LuaArgs::expectCount(L, "setCirclePathMode", 1);
    const long long mode = LuaArgs::integer(L, 1, "setCirclePathMode", "mode");
    if (mode != 0 && mode != 1)
        return LuaArgs::fail("setCirclePathMode: the mode must be 0 or 1, not %d", static_cast<int>(mode));
    // Stays in force for later moves; moveCircle adds it to its record as path_mode.
    ScriptRun::of(L).motion().circlePathMode = static_cast<int>(mode);
    return 0;
}

int getTargetTcpPose(lua_State* L)
{
    LuaArgs::expectCount(L, "getTargetTcpPose", 0);
    // The commanded pose, as left by the last move or setTcpOffset, and not a reading from the
    // robot.
    LuaArgs::pushList(L, ScriptRun::of(L).motion().target);
    return 1;
}

int calculateCircleFourthPoint(lua_State* L)
{
    LuaArgs::expectCount(L, "calculateCircleFourthPoint", 4);
    const Pose first = LuaArgs::six(L, 1, "calculateCircleFourthPoint", "first pose");
    const Pose via = LuaArgs::six(L, 2, "calculateCircleFourthPoint", "via pose");
    const Pose end = LuaArgs::six(L, 3, "calculateCircleFourthPoint", "end pose");
    LuaArgs::integer(L, 4, "calculateCircleFourthPoint", "mode");
    const auto circle = MotionGeometry::circleThrough(
        MotionGeometry::position(first), MotionGeometry::position(via), MotionGeometry::position(end));
    if (!circle)
        return LuaArgs::fail("calculateCircleFourthPoint: the three points lie on one line or coincide");
    // Halfway along the part of the circle from the end back to the first point.
    const Point p = MotionGeometry::pointOnCircle(*circle, (circle->endAngle + 2.0 * kPi) / 2.0);
    // For the points (1,0,0), (0,1,0) and (-1,0,0) the end lies at pi, so the angle is 3 pi / 2
    // and the result (0,-1,0). The orientation is the first pose's.
    LuaArgs::pushList(L, {p[0], p[1], p[2], first[3], first[4], first[5]});
    return 1;
}

int setTcpOffset(lua_State* L)
{
    LuaArgs::expectCount(L, "setTcpOffset", 1);
    const Pose offset = LuaArgs::six(L, 1, "setTcpOffset", "tool offset");
    ScriptRun& run = ScriptRun::of(L);
    ScriptRun::Motion& m = run.motion();
    if (offset != m.tcpOffset) {
        run.robot().setTcpOffset(offset);
        m.tcpOffset = offset;
        // The joints stay put while the tool tip shifts, so the target has to be worked out again;
        // otherwise the next line or arc would start at the old tip.
        m.target = run.robot().kinematics().forward(m.joints, offset);
        run.record(L, "tool", "tool offset " + LuaArgs::format(offset), {{"tcp_offset", offset}});
    }
    return 0;
}

int speedFractionCritical(lua_State* L)
{
    LuaArgs::expectCount(L, "speedFractionCritical", 1);
    const bool critical = LuaArgs::flag(L, 1, "speedFractionCritical", "flag");
    ScriptRun& run = ScriptRun::of(L);
    // Only a change is put on the timeline; setting the same value again leaves no entry.
    if (run.motion().speedFractionCritical != critical)
        run.record(
            L, "tool", std::string("speed fraction critical ") + (critical ? "on" : "off"), {{"critical", critical}});
    run.motion().speedFractionCritical = critical;
    return 0;
}

int isSpeedFractionCritical(lua_State* L)
{
    LuaArgs::expectCount(L, "isSpeedFractionCritical", 0);
    lua_pushboolean(L, ScriptRun::of(L).motion().speedFractionCritical);
    return 1;
}

int inverseKinematics(lua_State* L)
{
    LuaArgs::expectCount(L, "inverseKinematics", 2);
    const Pose seed = LuaArgs::six(L, 1, "inverseKinematics", "seed joint angles");
    const Pose pose = LuaArgs::six(L, 2, "inverseKinematics", "pose");
    ScriptRun& run = ScriptRun::of(L);
    // Seeded by the script's own angles, not the Motion state's, but with the tool offset now in
    // force. Nothing moves and no state changes.
    const auto joints = run.robot().kinematics().inverse(seed, pose, run.motion().tcpOffset);
    if (!joints)
        return LuaArgs::fail("inverseKinematics: no joint angles reach the pose %s", LuaArgs::format(pose).c_str());
    LuaArgs::pushList(L, *joints);
    return 1;
}

int poseTrans(lua_State* L)
{
    LuaArgs::expectCount(L, "poseTrans", 2);
    const Pose from = LuaArgs::six(L, 1, "poseTrans", "first pose");
    const Pose to = LuaArgs::six(L, 2, "poseTrans", "second pose");
    LuaArgs::pushList(L, tesk::common_interface::Math().poseTrans(from, to));
    return 1;
}

int poseInverse(lua_State* L)
{
    LuaArgs::expectCount(L, "poseInverse", 1);
    const Pose pose = LuaArgs::six(L, 1, "poseInverse", "pose");
    LuaArgs::pushList(L, tesk::common_interface::Math().poseInverse(pose));
    return 1;
}

int weaveStart(lua_State* L)
{
    LuaArgs::expectCount(L, "weaveStart", 1);
    const std::string_view view = LuaArgs::textView(L, 1, "weaveStart", "weave parameters");
    // Checked on the view, before the text is copied and parsed, so that an oversized one costs
    // neither.
    if (view.size() > kMaxWeaveParameters)
        return LuaArgs::fail(
            "weaveStart: weave parameters of %zu characters; at most %zu are taken", view.size(), kMaxWeaveParameters);
    const std::string text(view);
    // Stays null when parsing throws, so malformed text and JSON of another kind end in the same
    // error below.
    json parameters;
    try {
        // Nested at most as deep as a request to a service: the timeline
        // keeps them.
        parameters = jsonrpccxx::ParseRequestBody(text, kMaxWeaveParameters);
    } catch (const std::exception&) { }
    if (!parameters.is_object())
        return LuaArgs::fail("weaveStart: the weave parameters are no JSON object: %s", text.c_str());
    const json type = parameters.value("type", json());
    if (!type.is_string())
        return LuaArgs::fail("weaveStart: the weave parameters name no type");
    // A number, or a list whose first entry counts: [0.003, 0.002] gives 0.003. An empty list
    // stays a list and is refused as not a number; a missing amplitude is 0, which leaves the path
    // unwoven.
    json amplitude = parameters.value("amplitude", json(0.0));
    if (amplitude.is_array() && !amplitude.empty())
        amplitude = amplitude[0];
    const json step = parameters.value("step", json(0.0));
    if (!amplitude.is_number() || !step.is_number())
        return LuaArgs::fail("weaveStart: the amplitude and the step must be numbers");
    ScriptRun& run = ScriptRun::of(L);
    ScriptRun::Motion& m = run.motion();
    // The state changes only after every check has passed, so a refused call leaves a running
    // weave as it was.
    m.weaving = true;
    m.weaveType = type.get<std::string>();
    m.weaveAmplitude = amplitude.get<double>();
    // The step is one period of the weave along the seam.
    m.weaveWavelength = step.get<double>() > 0.0 ? step.get<double>() : 0.01;
    // Phase zero puts the first point of the next move on the centre line; perform then carries
    // the distance on from move to move.
    m.weaveDistance = 0.0;
    run.record(L, "weave", "weave " + m.weaveType + " on", {{"parameters", parameters}});
    return 0;
}

int weaveEnd(lua_State* L)
{
    LuaArgs::expectCount(L, "weaveEnd", 0);
    ScriptRun& run = ScriptRun::of(L);
    // Recorded before the flag is cleared, as the text depends on it. Ending a weave that is not
    // running is noted, not refused.
    run.record(
        L, "weave", run.motion().weaving ? "weave " + run.motion().weaveType + " off" : "weaveEnd without a weave");
    run.motion().weaving = false;
    return 0;
}

} // namespace

void MotionBuiltins::install(lua_State* L)
{
    // Each function goes through LuaGuard::wrap, and a new built-in needs its entry here too. The
    // null pair ends the list for luaL_setfuncs.
    const luaL_Reg functions[] = {{"moveLine", LuaGuard::wrap<moveLine>}, {"moveJoint", LuaGuard::wrap<moveJoint>},
        {"moveCircle", LuaGuard::wrap<moveCircle>}, {"moveIntersection", LuaGuard::wrap<moveIntersection>},
        {"setCirclePathMode", LuaGuard::wrap<setCirclePathMode>},
        {"getTargetTcpPose", LuaGuard::wrap<getTargetTcpPose>},
        {"calculateCircleFourthPoint", LuaGuard::wrap<calculateCircleFourthPoint>},
        {"setTcpOffset", LuaGuard::wrap<setTcpOffset>},
        {"speedFractionCritical", LuaGuard::wrap<speedFractionCritical>},
        {"isSpeedFractionCritical", LuaGuard::wrap<isSpeedFractionCritical>},
        {"inverseKinematics", LuaGuard::wrap<inverseKinematics>}, {"poseTrans", LuaGuard::wrap<poseTrans>},
        {"poseInverse", LuaGuard::wrap<poseInverse>}, {"weaveStart", LuaGuard::wrap<weaveStart>},
        {"weaveEnd", LuaGuard::wrap<weaveEnd>}, {nullptr, nullptr}};
    // The functions become globals of the script; popping the table leaves the stack as it was.
    lua_pushglobaltable(L);
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

} // namespace controller_sim
