// A row id below 0 names no row a node can use, even where the process
// table holds a row stored under it (earlier builds stored such ids): no row
// is found by it. A weld start takes -1 alone for "No", a seam run without
// an arc; every other id below 0 is refused when the script is written,
// naming the row, as a row the table lacks is, where a weld start took it
// for "No" and ran the seam to its end with no arc nobody chose to leave
// off. A multi-layer pass of its own row and a spot that ends with the
// installation's default row are refused alike.

#include <algorithm>
#include <string>

#include "spot/spot/spot_program_node_contribution.h"
#include "weld_start_run_fixture.h"

using namespace weldstart_test;

namespace {

class RowIdBelowZero : public WeldStartRun
{
protected:
    void SetUp() override
    {
        WeldStartRun::SetUp();
        // Beside the weld start's row 3, rows stored under -5 and -7 with
        // end stages of their own.
        fixture->setArcRows(
            {arcRow(3, 180, 22, 100, 18, 0.3), arcRow(-5, 150, 20, 90, 18, 0.4), arcRow(-7, 150, 20, 90, 18, 0.4)});
    }

    // Whether the last run switched the arc on.
    bool arcStruck()
    {
        for (const auto& event : sim.admin().call("getTimeline", {0}))
            if (event.value("kind", std::string()) == "output" && mentions(event, "arc on"))
                return true;
        return false;
    }
};

} // namespace

TEST_F(RowIdBelowZero, AWeldStartRefusesEveryIdBelow0ButNo)
{
    enum class Seam { ArcOn, DryRun, ArcOff, Suppressed };
    struct Case
    {
        int id;
        Seam seam;
        std::string refusal; // empty: the script is written and runs
    };
    const std::string strikesWith = "Weldstart_0: it strikes the arc with process row ";
    const std::string movesAt = "Weldstart_0: its segments move at the speed of process row ";
    const Case cases[] = {
        {3, Seam::ArcOn, ""},
        {3, Seam::DryRun, ""},
        // "No": the seam moves at the weld start's speed with no arc.
        {-1, Seam::ArcOn, ""},
        {-1, Seam::DryRun, ""},
        {999, Seam::ArcOn, strikesWith + "999, which the arc table does not hold"},
        {999, Seam::DryRun, movesAt + "999, which the arc table does not hold"},
        {999, Seam::ArcOff, movesAt + "999, which the arc table does not hold"},
        {-5, Seam::ArcOn, strikesWith + "-5, whose id is below 0"},
        {-5, Seam::DryRun, movesAt + "-5, whose id is below 0"},
        {-7, Seam::ArcOn, strikesWith + "-7, whose id is below 0"},
        {-7, Seam::DryRun, movesAt + "-7, whose id is below 0"},
        {-7, Seam::ArcOff, movesAt + "-7, whose id is below 0"},
        {-2147483647, Seam::ArcOn, strikesWith + "-2147483647, whose id is below 0"},
        // Suppressed, the weld start strikes nothing; its segments move at
        // its row's speed all the same.
        {3, Seam::Suppressed, ""},
        {-7, Seam::Suppressed, movesAt + "-7, whose id is below 0"},
        {999, Seam::Suppressed, movesAt + "999, which the arc table does not hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.id) + (c.seam == Seam::DryRun ? ", dry run" : "")
            + (c.seam == Seam::ArcOff ? ", arc off" : "") + (c.seam == Seam::Suppressed ? ", suppressed" : ""));
        fixture->weldStart->parameterID = c.id;
        fixture->root->weldImitateRun = c.seam == Seam::DryRun;
        fixture->weldStart->chk_whethere_to_arc = c.seam != Seam::ArcOff;
        fixture->weldStart->isSuppress = c.seam == Seam::Suppressed;

        EXPECT_EQ(refusal(*fixture), c.refusal);
        // The run is refused before the script is asked for, for the same
        // reason.
        const std::string reason = c.refusal.empty() ? "" : c.refusal.substr(std::string("Weldstart_0: ").size());
        EXPECT_EQ(fixture->weldStart->whyNotDefined(), reason);
        if (!c.refusal.empty())
            continue;
        const std::string script = fixture->runScript();
        const auto state = run(script);
        ASSERT_EQ(state["state"], "finished") << state.dump() << "\n" << script;
        const auto seen = moves();
        ASSERT_FALSE(seen.empty());
        const std::vector<double> start = fixture->weldStart->weldstart_pose;
        EXPECT_NEAR(seen.back().target[0], start[0] + 0.02, 1e-6) << "the seam's end";
        EXPECT_EQ(arcStruck(), c.id == 3 && c.seam == Seam::ArcOn);
    }
}

// A pass striking with its own row is refused for an id below 0 as for a
// row the table lacks; striking with the weld start's, it names what the
// weld start strikes with.
TEST_F(RowIdBelowZero, APassOfItsOwnRowBelow0IsRefusedNamingIt)
{
    auto pass = addPass();
    ASSERT_TRUE(pass);
    pass->setEnableProcessParameters(true);
    pass->setParameterID(-5);
    EXPECT_FALSE(pass->isDefined());
    EXPECT_EQ(pass->whyNotDefined(), "its beads strike with process row -5, whose id is below 0");
    pass->setParameterID(999);
    EXPECT_EQ(pass->whyNotDefined(), "its beads strike with process row 999, which the arc table does not hold");
    // "NO" is no row at all, not one the table lacks.
    pass->setParameterID(-1);
    EXPECT_EQ(pass->whyNotDefined(),
        "its beads strike with no process row: \"use Craft\" is on and its row is \"NO\"; choose a row for the "
        "pass, or clear \"use Craft\" so that they strike with what its weld start strikes with");
    pass->setParameterID(3);
    EXPECT_TRUE(pass->isDefined()) << pass->whyNotDefined();

    pass->setEnableProcessParameters(false);
    fixture->weldStart->parameterID = -5;
    EXPECT_EQ(pass->whyNotDefined(),
        "its beads have no process row to strike with: its weld start Weldstart_0 strikes with process row -5, whose "
        "id is below 0; choose a row for the pass");
}

// A spot through weld_agent ends with the installation's default row: its
// end current and voltage, burn-back and lag gas. Where the installation
// marks none (-1), the arc simply goes off; a default row no node can use
// refuses the spot, naming it, where the spot ended with the arc off alone.
TEST_F(RowIdBelowZero, ASpotEndingWithADefaultRowNoNodeCanUseIsRefused)
{
    const auto install = fixture->install();
    install->communicationTypeIndex = 1;
    const auto spot = addSpot();
    ASSERT_TRUE(spot);
    spot->nodePose = std::vector<double>{0.5, 0, 0.2, 3.14, 0, 0};
    spot->nodeJoints = std::vector<double>{0, -1, 1.5, 0, 1.57, 0};
    spot->nodeIsDefined = true;
    const std::string ends = spot->getTitle() + ": it ends the arc with the installation's default process row ";
    struct Case
    {
        int defaultId;
        short communication;
        bool dryRun;
        std::string refusal;
    };
    const Case cases[] = {
        {3, 1, false, ""},
        {-1, 1, false, ""},
        {-5, 1, false, ends + "-5, whose id is below 0"},
        {-2, 1, false, ends + "-2, whose id is below 0"},
        {999, 1, false, ends + "999, which the arc table does not hold"},
        // Through the I/O, and in a dry run, a spot sends no row.
        {-5, 0, false, ""},
        {-5, 1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("default row " + std::to_string(c.defaultId) + " in form " + std::to_string(c.communication)
            + (c.dryRun ? ", dry run" : ""));
        install->defaultId = c.defaultId;
        install->communicationTypeIndex = c.communication;
        fixture->root->weldImitateRun = c.dryRun;
        EXPECT_EQ(refusal(*fixture), c.refusal);
        // The run names every such spot before the script is asked for;
        // the spot's screen still shows its point taught.
        const std::string reason = c.refusal.empty() ? "" : c.refusal.substr(spot->getTitle().size() + 2);
        EXPECT_EQ(spot->whyNotDefined(), reason);
        EXPECT_TRUE(spot->pointTaught());
    }
    // The row's end stage where the row is found.
    install->defaultId = 3;
    install->communicationTypeIndex = 1;
    fixture->root->weldImitateRun = false;
    const auto lines = WeldStartHost::scriptOf(*spot);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "weld_rpc_service.setCurrent(100)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "weld_rpc_service.setVoltageSeparationModel(18)"), lines.end());
}
