// The rules the generated programs are held to, on small hand-written
// timelines: a checker that misses a burning arc would let every generated
// program pass.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "timeline_rules.h"

using namespace generated_programs;
using nlohmann::json;

namespace {

json output(double t, const char* role, bool on)
{
    return {{"t", t}, {"kind", "output"}, {"role", role}, {"value", on},
        {"text", std::string(role) + (on ? " on" : " off")}};
}
json device(double t, const std::string& call)
{
    return {{"t", t}, {"kind", "device"}, {"text", call + " -> 0"}};
}
json move(double t, const char* type, std::vector<double> target, bool arc)
{
    return {{"t", t}, {"kind", "move"}, {"type", type}, {"target", target}, {"arc", arc}, {"text", std::string(type)}};
}
json run(double t, const char* text)
{
    return {{"t", t}, {"kind", "run"}, {"text", text}};
}
json endOfRun(double t)
{
    return {{"t", t}, {"kind", "output"}, {"role", "arc"}, {"value", false},
        {"text", "end of run: arc off (digital output 0)"}, {"end_of_run", true}};
}

const std::vector<double> kSafe{0.5, 0.1, 0.3, 0, 0, 0};
const std::vector<double> kSeamEnd{0.4, 0.2, 0.3, 0, 0, 0};
const std::vector<double> kAlongSeam{0.45, 0.15, 0.3, 0, 0, 0};

struct Case
{
    const char* name;
    json events;
    int seamGroups;
    std::set<std::string> broken;
    std::string state = "finished";
    int restrikesInPlace = 0;
};

} // namespace

TEST(TimelineRules, EachRuleCatchesItsFaultAndNothingElse)
{
    using R = TimelineRules;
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
        {"a lone bind point breaks the seam where it stands",
            {output(0.5, "arc", true), move(0.5, "moveLine", kSeamEnd, true), output(2, "arc", false),
                output(2, "arc", true), move(2, "moveLine", kAlongSeam, true), output(3, "arc", false)},
            2, {}, "finished", 1},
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
        shape.restrikesInPlace = c.restrikesInPlace;
        shape.travelPoses = {kSafe};
        shape.seamEnds = {kSeamEnd};
        std::set<std::string> broken;
        for (const auto& violation : R::check({{"state", c.state}}, c.events, shape))
            broken.insert(violation.rule);
        EXPECT_EQ(broken, c.broken);
    }
}
