// The rules the generated programs are held to, on small hand-written
// timelines: a checker that misses a burning arc would let every generated
// program pass.

#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "strike_values.h"
#include "timeline_rules.h"

using namespace generated_programs;
using nlohmann::json;

namespace {

// Builds an on/off event: value is a JSON boolean and text repeats role and state in words, so
// output(0.5, "arc", true) carries "arc on" at t 0.5.
json output(double t, const char* role, bool on)
{
    return {{"t", t}, {"kind", "output"}, {"role", role}, {"value", on},
        {"text", std::string(role) + (on ? " on" : " off")}};
}
// A weld_agent call that carries its meaning in text alone, such as "setWeldingStatus(1): arc on
// -> 0". It has no method or params, so a case that needs the number sent uses agentCall instead.
json device(double t, const std::string& call)
{
    return {{"t", t}, {"kind", "device"}, {"text", call + " -> 0"}};
}
// The arc flag is set by hand in each case and is not derived from the output events before it, so
// a new case must keep the two in agreement.
json move(double t, const char* type, std::vector<double> target, bool arc)
{
    return {{"t", t}, {"kind", "move"}, {"type", type}, {"target", target}, {"arc", arc}, {"text", std::string(type)}};
}
json run(double t, const char* text)
{
    return {{"t", t}, {"kind", "run"}, {"text", text}};
}
// The switch-off made by the runtime and not by the program, told apart from output(t, "arc",
// false) by end_of_run. It names the arc even in the cases where gas or a laser was left on, and
// kWelderOff is expected there as well.
json endOfRun(double t)
{
    return {{"t", t}, {"kind", "output"}, {"role", "arc"}, {"value", false},
        {"text", "end of run: arc off (digital output 0)"}, {"end_of_run", true}};
}

// The first test lists this pose in travelPoses, which is what makes a moveLine to it with the arc
// on a fault. A moveCircle to the same pose is expected to pass as seam.
const std::vector<double> kSafe{0.5, 0.1, 0.3, 0, 0, 0};
// Listed in seamEnds by the first test, so a moveJoint here with the arc on is accepted, while the
// same move to kAlongSeam breaks kNoTravelWithArc.
const std::vector<double> kSeamEnd{0.4, 0.2, 0.3, 0, 0, 0};
// Stands in neither travelPoses nor seamEnds, so a case that moves here is judged on the kind of
// move and the arc alone.
const std::vector<double> kAlongSeam{0.45, 0.15, 0.3, 0, 0, 0};

struct Case
{
    const char* name;
    json events;
    // How many seam groups the program has to weld. With 0 a single strike already breaks
    // kStrikes; with 2, two strikes that have a move between them are fine.
    int seamGroups;
    // The complete set of rules the checker must report; an empty set means the timeline has to
    // pass.
    std::set<std::string> broken;
    // Comes last with a default so that only the cases about a run ending in "error" or "aborted"
    // need to spell it out.
    std::string state = "finished";
};

} // namespace

// Runs each hand-written timeline through TimelineRules::check and compares the set of rules
// reported with the set expected. The comparison is exact, so a missed fault fails the test and so
// does a second rule raised by the same fault.
TEST(TimelineRules, EachRuleCatchesItsFaultAndNothingElse)
{
    using R = TimelineRules;
    // Many cases differ from a neighbour in one respect, and that difference fixes the rule's
    // limit. Two strikes in one seam group break kNoRestrike when no move lies between them and
    // kStrikes when the torch travelled in between. A strike after play passes if the pause put
    // the arc out, but counts as a further strike if the arc was already off. An aborted run with
    // a burning arc breaks kRunEnds only, not kWelderOff too.
    const std::vector<Case> cases{
        {"a seam welded and ended",
            {output(0, "gas", true), output(0.5, "arc", true), move(0.5, "moveLine", kAlongSeam, true),
                output(2, "arc", false), output(2.5, "gas", false), move(2.5, "moveJoint", kSafe, false)},
            1, {}},
        {"the runtime's switch-off ends a burning arc",
            {output(0.5, "arc", true), move(0.5, "moveLine", kAlongSeam, true), endOfRun(3)}, 1, {R::kWelderOff}},
        {"the gas left flowing",
            {output(0, "gas", true), output(0.5, "arc", true), output(2, "arc", false), endOfRun(3)}, 1,
            {R::kWelderOff}},
        {"a joint move with the arc on",
            {output(0.5, "arc", true), move(0.5, "moveJoint", kAlongSeam, true), output(2, "arc", false)}, 1,
            {R::kNoTravelWithArc}},
        {"a move to the safe point with the arc on",
            {output(0.5, "arc", true), move(0.5, "moveLine", kSafe, true), output(2, "arc", false)}, 1,
            {R::kNoTravelWithArc}},
        {"a circle back to a travel point is seam",
            {output(0.5, "arc", true), move(0.5, "moveCircle", kSafe, true), output(2, "arc", false)}, 1, {}},
        {"the move to the first bind point ends the seam",
            {output(0.5, "arc", true), move(0.5, "moveJoint", kSeamEnd, true), output(2, "arc", false)}, 1, {}},
        {"an arc switched off and struck again in place",
            {output(0.5, "arc", true), output(0.504, "arc", false), output(0.704, "arc", true),
                move(0.8, "moveLine", kAlongSeam, true), output(2, "arc", false)},
            1, {R::kNoRestrike}},
        {"a second seam group struck after a move",
            {output(0.5, "arc", true), output(2, "arc", false), move(2, "moveLine", kAlongSeam, false),
                output(2.1, "arc", true), output(3, "arc", false)},
            2, {}},
        {"a lone bind point only ends the arc: struck again where it stands is a second strike",
            {output(0.5, "arc", true), move(0.5, "moveLine", kSeamEnd, true), output(2, "arc", false),
                output(2, "arc", true), move(2, "moveLine", kAlongSeam, true), output(3, "arc", false)},
            1, {R::kNoRestrike}},
        {"a strike with nothing to weld", {output(0.5, "arc", true), output(2, "arc", false)}, 0, {R::kStrikes}},
        {"through weld_agent",
            {device(0, "setGasStatus(1): gas on"), device(0.5, "setWeldingStatus(1): arc on"),
                move(0.5, "moveLine", kAlongSeam, true), device(2, "setWeldingStatus(2): arc off"),
                device(2.5, "setGasStatus(2): gas off")},
            1, {}},
        {"through weld_agent, the arc left on",
            {device(0.5, "setWeldingStatus(1): arc on"), device(1, "setWeldingStatus(2) failed: refused"),
                {{"t", 3}, {"kind", "device"}, {"text", "end of run: setWeldingStatus(2) arc off -> 0"},
                    {"end_of_run", true}}},
            1, {R::kWelderOff}},
        {"the laser left on", {output(0.5, "laser", true), move(0.5, "moveLine", kAlongSeam, true), endOfRun(3)}, 1,
            {R::kWelderOff}},
        {"a run that ended in an error", {output(0.5, "arc", true), output(2, "arc", false)}, 1, {R::kRunEnds},
            "error"},
        {"a run aborted with the arc on is reported by its end",
            {output(0.5, "arc", true), move(0.5, "moveLine", kAlongSeam, true), endOfRun(1)}, 1, {R::kRunEnds},
            "aborted"},
        {"play strikes again the arc a pause put out",
            {output(0.5, "arc", true), move(0.5, "moveLine", kAlongSeam, true), run(1, "pause"),
                output(1, "arc", false), run(1, "play (going on after the pause)"), output(1.1, "arc", true),
                move(1.1, "resumed", kAlongSeam, true), output(2, "arc", false)},
            1, {}},
        {"a pause during travel leaves the next strike a strike",
            {output(0.5, "arc", true), output(1, "arc", false), run(1.5, "pause"),
                run(1.5, "play (going on after the pause)"), move(1.5, "moveLine", kAlongSeam, false),
                output(2, "arc", true), output(3, "arc", false)},
            1, {R::kStrikes}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramShape shape;
        shape.seamGroups = c.seamGroups;
        shape.travelPoses = {kSafe};
        shape.seamEnds = {kSeamEnd};
        // A set, because one fault may yield several violations of the same rule; only which rules
        // were broken is compared, not how often.
        std::set<std::string> broken;
        for (const auto& violation : R::check({{"state", c.state}}, c.events, shape))
            broken.insert(violation.rule);
        EXPECT_EQ(broken, c.broken);
    }
}

namespace {

// Shares kind "output" with the on/off events, but value is a number and analog_port is present.
// The port is 0 for every role, so role is what separates current, voltage and peak power here.
json analog(double t, const char* role, double value)
{
    return {{"t", t}, {"kind", "output"}, {"analog_port", 0}, {"role", role}, {"value", value},
        {"text", std::string(role) + " = " + std::to_string(value)}};
}
// Unlike device(), this gives the method and its argument as fields of their own, with params as
// an array of one number.
json agentCall(double t, const std::string& method, double value)
{
    // A stream prints 180 as "180" and 18.5 as "18.5", where std::to_string would pad them to six
    // decimals.
    std::ostringstream call;
    call << method << "(" << value << ")";
    return {{"t", t}, {"kind", "device"}, {"method", method}, {"params", {value}}, {"text", call.str() + " -> 0"}};
}

struct ValueCase
{
    const char* name;
    json events;
    // The values named for each strike, in strike order. The list may be longer than the strikes
    // made: the stopped run names two, strikes once and is still expected to pass.
    std::vector<StrikeValues> inForce;
    // Counts strikes and not wrong values: a bead struck at 0 A and 0 V against 180 A and 24 V is
    // one.
    int broken; // strikes reported
    bool laser = false;
    // Converts set-points as sent into amperes and volts. With this default the I/O cases send 180
    // / 55.0 for 180 A and 4.8 for 24 V; the weld_agent cases replace it, since they send 180 and
    // 24 directly.
    SetPointScale scale = SetPointScale::atsen350Analog();
};

} // namespace

// A strike is judged by the set-points in force when the arc goes on,
// against the values the program names for it, in amperes and volts
// whatever the form: a checker that took any strike for a good one would
// have passed beads struck at 0 A.
TEST(StrikeValueRule, EachStrikeIsJudgedByTheValuesInForceForIt)
{
    // The numbers are amperes, volts and the laser's peak power; the last matters in the cases
    // with laser set, where 500 is the power expected.
    const StrikeValues row{"row 1 of Weldstart_0", 180, 24, 500};
    const StrikeValues bead{"bead 1 of MultiWeld_0: row 1 of Weldstart_0", 180, 24, 500};
    const StrikeValues parameters{"bead 1 of MultiWeld_0: WeldParams_0", 150, 20, 300};
    const StrikeValues spot{"SpotPoint_0", 60, 18.5, 700};
    const SetPointScale agent{};
    // Set-points stay in force until changed, so a second strike without new ones is judged at the
    // first one's 180 A against spot's 60 A. For an arc, a change just after the strike is
    // ignored, even at the same t; for a laser, the peak power sent right after it goes on does
    // count. In the play case the current is set to 0 during the pause, yet the new strike is not
    // judged, so one entry in inForce is enough.
    const std::vector<ValueCase> cases{
        {"an I/O seam struck with its row's set-points",
            {analog(0, "current set-point", 180 / 55.0), analog(0, "voltage set-point", 4.8), output(0.5, "arc", true),
                move(0.5, "moveLine", kAlongSeam, true), output(2, "arc", false)},
            {row}, 0},
        {"an I/O bead struck at 0 A, 0 V",
            {output(0.5, "arc", true), move(0.5, "moveLine", kAlongSeam, true), output(2, "arc", false)}, {bead}, 1},
        {"the second of two strikes with the first one's values",
            {analog(0, "current set-point", 180 / 55.0), analog(0, "voltage set-point", 4.8), output(0.5, "arc", true),
                output(2, "arc", false), move(2, "moveLine", kAlongSeam, false), output(2.1, "arc", true),
                output(3, "arc", false)},
            {row, spot}, 1},
        {"set-points changed after the strike do not count for it",
            {analog(0, "current set-point", 180 / 55.0), analog(0, "voltage set-point", 4.8), output(0.5, "arc", true),
                analog(0.5, "current set-point", 150 / 55.0), move(0.5, "moveLine", kAlongSeam, true),
                output(2, "arc", false)},
            {row}, 0},
        {"through weld_agent, a bead struck with the row's values after a weld-parameters node",
            {agentCall(0, "setCurrent", 180), agentCall(0, "setVoltageSeparationModel", 24),
                device(0.5, "setWeldingStatus(1): arc on"), device(2, "setWeldingStatus(2): arc off")},
            {parameters}, 1, false, agent},
        {"through weld_agent, the values in force sent",
            {agentCall(0, "setCurrent", 150), agentCall(0, "setVoltageSeparationModel", 20),
                device(0.5, "setWeldingStatus(1): arc on"), device(2, "setWeldingStatus(2): arc off")},
            {parameters}, 0, false, agent},
        {"through weld_agent, a set-point that failed was not given",
            {agentCall(0, "setCurrent", 180), agentCall(0, "setVoltageSeparationModel", 24),
                {{"t", 0.1}, {"kind", "device"}, {"method", "setCurrent"}, {"params", {150}}, {"failed", true},
                    {"text", "setCurrent(150) failed: refused"}},
                device(0.5, "setWeldingStatus(1): arc on"), device(2, "setWeldingStatus(2): arc off")},
            {parameters}, 1, false, agent},
        {"a laser with the power its start gives as it goes on",
            {output(0.5, "laser", true), analog(0.5, "peak power", 500), move(0.5, "moveLine", kAlongSeam, true),
                output(2, "laser", false)},
            {row}, 0, true},
        {"a laser started with the row's power after a weld-parameters node",
            {analog(0, "peak power", 300), output(0.5, "laser", true), analog(0.5, "peak power", 500),
                move(0.5, "moveLine", kAlongSeam, true), output(2, "laser", false)},
            {parameters}, 1, true},
        {"a run stopped after its first strike is judged on that one",
            {agentCall(0, "setCurrent", 60), agentCall(0, "setVoltageSeparationModel", 18.5),
                device(0.5, "setWeldingStatus(1): arc on"), run(0.7, "stop")},
            {spot, row}, 0, false, agent},
        {"play strikes again the arc a pause put out, with no values of its own",
            {analog(0, "current set-point", 180 / 55.0), analog(0, "voltage set-point", 4.8), output(0.5, "arc", true),
                move(0.5, "moveLine", kAlongSeam, true), run(1, "pause"), output(1, "arc", false),
                analog(1, "current set-point", 0), run(1, "play (going on after the pause)"), output(1.1, "arc", true),
                move(1.1, "resumed", kAlongSeam, true), output(2, "arc", false)},
            {row}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramShape shape;
        shape.laser = c.laser;
        shape.strikeValues = c.inForce;
        // The shape has to be filled in first, as both steps read it: this one collects the
        // set-points at each strike, and check then compares them with the values named, using the
        // case's scale.
        const auto given = StrikeValueRule::givenAtStrikes(c.events, shape);
        const auto broken = StrikeValueRule::check(given, shape, c.scale);
        EXPECT_EQ(int(broken.size()), c.broken);
        for (const auto& violation : broken)
            EXPECT_EQ(violation.rule, StrikeValueRule::kValues) << violation.detail;
    }
}

// The direct driver's welder must be the one the run struck, each time
// with what the run sent: a run that drove another welder strikes nothing
// there.
TEST(StrikeValueRule, TheDirectDriversWelderIsStruckAsTheRunStrikesIt)
{
    const std::vector<SetPoints> sent{{180, 24, 0}, {60, 18.5, 0}};
    EXPECT_TRUE(StrikeValueRule::checkDriver(sent, sent).empty());
    EXPECT_TRUE(StrikeValueRule::checkDriver({}, {}).empty());
    // Three ways to differ from the two strikes sent: none made, the second missing, and the
    // second made at 0 A and 0 V. Each must give exactly one violation.
    const std::vector<std::vector<SetPoints>> wrong{{}, {{180, 24, 0}}, {{180, 24, 0}, {0, 0, 0}}};
    for (const auto& driven : wrong) {
        const auto broken = StrikeValueRule::checkDriver(sent, driven);
        // Has to be an ASSERT, since front() on an empty vector is undefined behaviour.
        ASSERT_EQ(broken.size(), 1u);
        EXPECT_EQ(broken.front().rule, StrikeValueRule::kDriverStrikes);
    }
}
