// A run's check of a weld start's woven seams, asked while the script is
// written: each seam then answers from the plan its weld start works out
// once and from the weave its lines use. The answers must be those each
// seam gives when asked alone, the script must not change, and after an
// edit the check sees the seam as it is then.

#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/node_definedness.h>

#include "seam_host.h"

using namespace seam_test;

namespace {

constexpr double kPi = 3.14159265358979;

// Three 30 mm seams in a row along x, crescent-woven at 10 mm/s.
struct WovenSeams : SeamHost
{
    WovenSeams()
    {
        weldStart->weldstart_pose = endAt(0);
        row = plainRow();
        row.craft_speed = 10;
        row.craft_weave = 3;
        row.craft_frequency = 2;
        row.craft_amplitude = 2;
        setRows({row});
        for (int i = 0; i < 3; ++i) {
            seams.push_back(addLinear());
            seams.back()->identity().setNumber(static_cast<short>(i));
            seams.back()->endPose = endAt(0.03 * (i + 1));
            seams.back()->endJoints = std::vector<double>(6, 0.0);
            seams.back()->nodeIsDefine = true;
        }
    }

    static std::vector<double> endAt(double x) { return {x, 0, 0.1, kPi, 0, 0}; }

    // The titles of the weld start's segments that `answers` holds undefined.
    std::vector<std::string> undefined(NodeDefinedness& answers) const
    {
        std::vector<std::string> titles;
        for (const auto& child : weldStartTree->getChildrenNotSuppressed()) {
            const auto contribution = child->getProgramNode()->getProgramNodeContribution();
            if (contribution && !answers.isDefined(*contribution))
                titles.push_back(contribution->getTitle());
        }
        return titles;
    }

    CraftParam row;
    std::vector<std::shared_ptr<LinearProgramNodeContribution>> seams;
};

struct CheckCase
{
    const char* name;
    std::function<void(WovenSeams&)> edit;
    std::vector<std::string> undefined;
};

} // namespace

TEST(SeamCheck, WhileTheScriptIsWrittenSeamsAnswerAsAloneAndAfterAnEditAsTheyAreThen)
{
    const auto farAway = [](WovenSeams& seams) { seams.seams[1]->endPose = WovenSeams::endAt(100000); };
    const CheckCase cases[] = {
        {"nothing changed", [](WovenSeams&) {}, {}},
        {"a seam shorter than one weave step",
            [](WovenSeams& seams) { seams.seams[1]->endPose = WovenSeams::endAt(0.0305); }, {"Linear_1"}},
        {"a seam not taught", [](WovenSeams& seams) { seams.seams[2]->nodeIsDefine = false; }, {"Linear_2"}},
        // The seam after it starts 100 km away too.
        {"a seam 100 km away", farAway, {"Linear_1", "Linear_2"}},
        {"that seam suppressed in the tree",
            [&](WovenSeams& seams) {
                farAway(seams);
                seams.treeOf(seams.seams[1].get())->setSuppressed(true);
            },
            {}},
        {"a row whose weave has no step",
            [](WovenSeams& seams) {
                seams.row.craft_frequency = 0;
                seams.setRows({seams.row});
            },
            {"Linear_0", "Linear_1", "Linear_2"}},
        {"a row without weave",
            [&](WovenSeams& seams) {
                farAway(seams);
                seams.row.craft_weave = 0;
                seams.setRows({seams.row});
            },
            {}},
        {"laser welding",
            [&](WovenSeams& seams) {
                farAway(seams);
                seams.install()->weldTypeIndex = 1;
            },
            {}},
    };
    for (const CheckCase& c : cases) {
        WovenSeams fixture;
        NodeDefinedness before;
        fixture.host.generateScript(before);
        ASSERT_EQ(fixture.undefined(before), std::vector<std::string>{}) << c.name;

        c.edit(fixture);
        NodeDefinedness whileWritten;
        const std::string script = fixture.host.generateScript(whileWritten);
        EXPECT_EQ(fixture.undefined(whileWritten), c.undefined) << c.name;
        NodeDefinedness alone;
        EXPECT_EQ(fixture.undefined(alone), c.undefined) << c.name;
        EXPECT_EQ(script, fixture.host.generateScript()) << c.name;
    }
}
