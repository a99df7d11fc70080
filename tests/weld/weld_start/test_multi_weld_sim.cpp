// The multi-layer pass: its beads' start points, the bead paths and its
// script in each welder form.

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "weld_start_host.h"

using namespace weldstart_test;

namespace {

const std::vector<double> kBaseStart{0.5, 0, 0.2, 3.14, 0, 0};
const std::vector<double> kLinearEnd{0.6, 0, 0.2, 3.14, 0, 0};

// One pattern whose weld start has a single linear segment, plus a pass of two beads that are
// still untaught. A test calls teachBeads() to make the pass defined, then changes what it is
// about, and only then calls script(), which reflects the state at the moment of the call.
struct Fixture : WeldStartHost
{
    Fixture()
    {
        // Row 3 supplies the weld start's values. Row 4 is there so that a pass can be given a row
        // with different numbers, and a test can tell which of the two was used.
        setArcRows({arcRow(3, 180, 22, 100, 18, 0.3), arcRow(4, 110, 20, 0, 0, 0)});
        buildPattern();
        weldStart->weldstart_pose = kBaseStart;
        // Differs from the 0.25 of the moves to and from a bead, so the expected scripts show
        // which moveLine is the welding one.
        weldStart->weldstart_movel_speed = 0.01;
        weldStart->addLinear();
        // The new segment is taken as the weld start's last child, so this has to run directly
        // after addLinear().
        linear = contributionOf<LinearProgramNodeContribution>(weldStartTree->getChildren().back());
        linear->endPose = kLinearEnd;
        pattern->addMultiWelProgramNode();
        // The pass is looked up among the pattern's children after it is added. If none is found,
        // the pointers stay null, which NewPassOfAPattern asserts against.
        for (const auto& child : patternTree->getChildren()) {
            if (auto found = contributionOf<MultiWeldProgramNodeContribution>(child)) {
                pass = found;
                passTree = child;
            }
        }
    }

    void teachBeads()
    {
        // Each bead gets its own offset from the seam's start and its own joint values, so beads
        // stored or written in the wrong order would show up in a comparison.
        pass->setNodePose(0, {0.5, 0.005, 0.205, 3.14, 0, 0}, std::vector<double>(6, 0.1), std::vector<double>(6, 0.0));
        pass->setNodePose(1, {0.5, 0.01, 0.21, 3.14, 0, 0}, std::vector<double>(6, 0.2), std::vector<double>(6, 0.0));
    }

    // The pass's lines with each detection thread shown as one line.
    std::vector<std::string> script()
    {
        std::vector<std::string> lines = scriptOf(*pass);
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The search for the run line starts at the current line, not at the top, so the
            // second bead's thread is paired with its own run line and not with the first bead's.
            if (lines[i] == "detection_arcing_thread=thread(function()") {
                const auto run
                    = std::find(lines.begin() + static_cast<long>(i), lines.end(), "run(detection_arcing_thread)");
                // This only records a failure. Without a run line the index computed next lies
                // past the end of the list, so the loop stops after the placeholder.
                EXPECT_NE(run, lines.end());
                // The index lands on the last line to drop and the loop's own increment steps past
                // it: a run line at 20 gives 24, and reading goes on at 25.
                i = static_cast<std::size_t>(run - lines.begin()) + 4; // sync point, wait loop of three lines
                shown.push_back("<detection thread>");
                continue;
            }
            shown.push_back(lines[i]);
        }
        return shown;
    }

    std::shared_ptr<LinearProgramNodeContribution> linear;
    std::shared_ptr<MultiWeldProgramNodeContribution> pass;
    std::shared_ptr<TreeNode> passTree;
};

// The set-points appear as variable names, not numbers, so the same block fits both beads. The
// numbers stand in kIoRowValues alone.
const std::vector<std::string> kIoArcStart{"setStandardAnalogOutput(given_current_port,on_arc_current)",
    "setStandardAnalogOutput(given_voltage_port,on_arc_voltage)",
    "weld_pre_flow_under_way=on_arc_front_gas_supply_time", "setStandardDigitalOutput(gas_port,true)",
    "sleep(on_arc_front_gas_supply_time)", "weld_pre_flow_under_way=false", "setStandardDigitalOutput(gas_port,false)",
    "setStandardDigitalOutput(arc_port,true)", "<detection thread>"};
// The thread is killed right after arc off, as the seams do: a thread still
// running through the post-flow would abort the program.
const std::vector<std::string> kIoArcEnd{"setStandardAnalogOutput(given_current_port,off_arc_current)",
    "setStandardAnalogOutput(given_voltage_port,off_arc_voltage)", "sleep(off_arc_burn_back_time)",
    "setStandardDigitalOutput(arc_port,false)", "kill(detection_arcing_thread)",
    "setStandardAnalogOutput(given_current_port,0)", "setStandardAnalogOutput(given_voltage_port,0)",
    "setStandardDigitalOutput(gas_port,true)", "sleep(off_arc_lag_gas_supply_time)",
    "setStandardDigitalOutput(gas_port,false)", "sleep(off_arc_wait_next_arc_time)"};

// The I/O form's process variables given the weld start's row (180 A, 22 V,
// end 100 A and 18 V, 0.3 s) and the installation's pre-flow before the
// beads, whether or not the weld start's own seam assigned them.
const std::vector<std::string> kIoRowValues{"on_arc_current=3.27273", "on_arc_voltage=4.4",
    "on_arc_front_gas_supply_time=0.5", "off_arc_current=1.81818", "off_arc_voltage=3.6", "off_arc_burn_back_time=0.3",
    "off_arc_lag_gas_supply_time=0.3"};

// The pass of the program saved and loaded again.
std::shared_ptr<MultiWeldProgramNodeContribution> reloadedPass(Fixture& f)
{
    // The directory and the saved program are deleted when this function returns, so loading has
    // to be finished by then.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/program.json").toStdString();
    f.host.saveProgram(path);
    // Loading goes into the same host, so the pass must be found again from the new root. f.pass
    // still points to the contribution from before the save and says nothing about what was
    // loaded.
    f.host.loadProgram(path);
    std::shared_ptr<MultiWeldProgramNodeContribution> found;
    // A std::function, because the lambda calls itself by name to walk the tree. With several
    // passes the last one visited is returned, with none a null pointer, which callers must check.
    std::function<void(const std::shared_ptr<TreeNode>&)> find = [&](const std::shared_ptr<TreeNode>& node) {
        if (auto pass = Fixture::contributionOf<MultiWeldProgramNodeContribution>(node))
            found = pass;
        for (const auto& child : node->getChildren())
            find(child);
    };
    find(f.host.programModel()->getRootTreeNode());
    return found;
}

// Chains blocks in the order given, so an expected script can mix the shared constants with single
// lines written in braces.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

} // namespace

TEST(MultiWeldNode, NewPassOfAPattern)
{
    Fixture f;
    ASSERT_TRUE(f.pass);
    EXPECT_EQ(f.pass->getTitle(), "MultiWeld_0");
    EXPECT_EQ(short(f.pass->numberOfLayers), 2);
    // An untaught bead holds six zeros, which is also a possible pose. The edit flags, not the
    // numbers, tell whether a bead was taught.
    EXPECT_EQ(f.pass->getMultiWeldStartingPose(), std::vector<std::vector<double>>(2, std::vector<double>(6, 0.0)));
    EXPECT_EQ(std::vector<bool>(f.pass->allStartPositionEditStatus), (std::vector<bool>{false, false}));
    EXPECT_FALSE(f.pass->isDefined());
}

TEST(MultiWeldNode, TeachingEveryBeadDefinesThePass)
{
    Fixture f;
    // The second bead is taught first, to show that one taught bead is not enough, whichever it
    // is.
    f.pass->setNodePose(1, {1, 2, 3, 0, 0, 0}, std::vector<double>(6, 0.2), std::vector<double>(6, 0.0));
    EXPECT_EQ(f.undo()->undoActionName(), "set_pose");
    EXPECT_FALSE(f.pass->isDefined());
    f.pass->setNodePose(0, {4, 5, 6, 0, 0, 0}, std::vector<double>(6, 0.1), std::vector<double>(6, 0.0));
    EXPECT_TRUE(f.pass->isDefined());
    EXPECT_EQ(int(f.pass->nodeIsDefineHelper), 1);

    // An index outside the beads writes nothing outside them.
    for (short index : {short(-1), short(2), short(40)}) {
        f.pass->setNodePose(index, {9, 9, 9, 0, 0, 0}, {}, {});
        EXPECT_EQ(f.pass->getMultiWeldStartingPose().size(), 2u) << index;
        EXPECT_EQ(std::vector<bool>(f.pass->allStartPositionEditStatus).size(), 2u) << index;
    }
    // Two undos reach back past bead 0 to bead 1, so the three calls with a bad index must have
    // left no undo step. Otherwise bead 1 would still hold {1, 2, 3, 0, 0, 0}.
    f.undo()->undo();
    f.undo()->undo();
    EXPECT_EQ(f.pass->getMultiWeldStartingPose().at(1), std::vector<double>(6, 0.0)) << "undone with its flag";
    EXPECT_FALSE(f.pass->isDefined());
}

TEST(MultiWeldNode, ReloadedPassHasItsBeadPoints)
{
    Fixture f;
    f.teachBeads();
    // Set to a number a fresh pass would not get here (its title is MultiWeld_0), so the title
    // after loading proves that the number was stored.
    f.pass->nodeGussNumberName = 4;
    // Points and joints are copied before the reload, as the values to compare the loaded pass
    // with.
    const auto poses = f.pass->getMultiWeldStartingPose();
    const auto joints = f.pass->getMultiWeldStartingJoints();
    const auto loaded = reloadedPass(f);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getMultiWeldStartingPose(), poses);
    EXPECT_EQ(loaded->getMultiWeldStartingJoints(), joints);
    EXPECT_TRUE(loaded->isDefined());
    EXPECT_EQ(loaded->getTitle(), "MultiWeld_4");
    EXPECT_EQ(loaded->getMultiWeldTrajectory().size(), 2u) << "the bead paths follow from the kept points";
}

// A stored pass names its row by id, 0 as any other: loaded where the
// installation holds a row 0 it strikes with that row; where none does it
// is undefined, as a pass whose row is gone.
TEST(MultiWeldNode, AStoredRowZeroIsStillThatRowAfterLoading)
{
    for (const bool rowZeroHeld : {true, false}) {
        SCOPED_TRACE(rowZeroHeld ? "row 0 held" : "no row 0");
        Fixture f;
        // Row 3 stays in the table, so the weld start keeps its row and only the pass's choice
        // differs. In the other round the table holds rows 3 and 4.
        if (rowZeroHeld)
            f.setArcRows({arcRow(0, 110, 20, 0, 0, 0), arcRow(3, 180, 22, 100, 18, 0.3)});
        f.teachBeads();
        f.pass->setEnableProcessParameters(true);
        f.pass->setParameterID(0);
        const auto loaded = reloadedPass(f);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->parameterID, 0);
        EXPECT_EQ(loaded->isDefined(), rowZeroHeld);
        // A pass with its own row writes numbers: 110 A of 550 A on a 10 V output is 2. Row 4 also
        // has 110 A, so in the round without row 0 the missing line also shows that row 4 was not
        // taken instead.
        const auto lines = Fixture::scriptOf(*loaded);
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), "setStandardAnalogOutput(given_current_port,2)") > 0, rowZeroHeld)
            << "110 A, the current of row 0, on the installation's machine";
    }
}

TEST(MultiWeldPaths, BeadsFollowTheSeamShiftedByTheirStart)
{
    Fixture f;
    f.weldStart->addCircular();
    auto circular = Fixture::contributionOf<CircularProgramNodeContribution>(f.weldStartTree->getChildren().back());
    circular->viaPose = std::vector<double>{0.65, 0.05, 0.2, 3.14, 0, 0};
    circular->endPose = std::vector<double>{0.7, 0, 0.2, 3.14, 0, 0};
    f.weldStart->addSpotPoint();
    const auto base = f.pass->getWeldTrajectory();
    std::vector<std::string> names;
    for (const auto& entry : base)
        names.push_back(entry.first);
    // The circular segment gives two entries, its via point and its end, and the spot point gives
    // none. Hence four entries per bead below.
    EXPECT_EQ(names, (std::vector<std::string>{"WeldStart", "Linear", "Circular", "Circular"}));

    // Against the seam's start {0.5, 0, 0.2, 3.14, 0, 0} this bead is shifted by 0.01 in y, 0.005
    // in z and 0.1 in the fifth component.
    f.pass->setNodePose(0, {0.5, 0.01, 0.205, 3.14, 0.1, 0}, std::vector<double>(6, 0.0), {});
    const auto beads = f.pass->getMultiWeldTrajectory();
    ASSERT_EQ(beads.size(), 2u);
    ASSERT_EQ(beads[0].size(), 4u);
    EXPECT_EQ(beads[0][0].second, (std::vector<double>{0.5, 0.01, 0.205, 3.14, 0.1, 0}));
    // The linear segment's end plus that shift, component by component: 0 + 0.01, 0.2 + 0.005, and
    // 0 + 0.1 for the orientation. Being sums, they are compared with a tolerance, while the start
    // must be exactly the taught pose.
    const std::vector<double> expected{0.6, 0.01, 0.205, 3.14, 0.1, 0};
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(beads[0][1].second[c], expected[c], 1e-12) << c;
}

TEST(MultiWeldScript, TwoBeadsThroughTheIo)
{
    Fixture f;
    f.teachBeads();
    // The seam's own segments weld and end their arc.
    f.pattern->removeInitialRunLimit = false;
    const auto lines = f.script();
    // Each bead is approached at 0.25, welded at 0.01 and left by a lift of 0.01 in z, as from
    // 0.205 to 0.215. The row's values come once, ahead of both beads: 180 A of 550 A on 10 V is
    // 3.27273, 22 V of 50 V is 4.4.
    const std::vector<std::string> expected = joined({
        kIoRowValues,
        {"moveLine({0.5,0.005,0.205,3.14,0,0},1.2,0.25,0,0)"},
        kIoArcStart,
        {"moveLine({0.6,0.005,0.205,3.14,0,0},1.2,0.01,0,0)"},
        kIoArcEnd,
        {"moveLine({0.6,0.005,0.215,3.14,0,0},1.2,0.25,0,0)"},
        {"moveLine({0.5,0.01,0.21,3.14,0,0},1.2,0.25,0,0)"},
        kIoArcStart,
        {"moveLine({0.6,0.01,0.21,3.14,0,0},1.2,0.01,0,0)"},
        kIoArcEnd,
        {"moveLine({0.6,0.01,0.22,3.14,0,0},1.2,0.25,0,0)"},
    });
    EXPECT_EQ(lines, expected);
}

TEST(MultiWeldScript, SuppressedSegmentsLeaveNoArcForThePassToEnd)
{
    Fixture f;
    f.teachBeads();
    f.root->weldArcDetetion = true;
    // With its only segment suppressed the weld start has no seam to weld, so the pass cannot rely
    // on lines written for that seam.
    f.linear->isSuppress = true;
    EXPECT_FALSE(f.weldStart->writesArcStart()) << "a seam with nothing to weld strikes nothing";
    const auto lines = f.script();
    // Eight lines are the seven assignments of kIoRowValues and the first bead's approach.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
        joined({kIoRowValues, {"moveLine({0.5,0.005,0.205,3.14,0,0},1.2,0.25,0,0)"}}))
        << "the pass gives the beads their values, then moves";

    // Every arc on is followed by an arc off, every thread by its kill.
    const auto count = [&](const std::string& text) { return std::count(lines.begin(), lines.end(), text); };
    EXPECT_EQ(count("setStandardDigitalOutput(arc_port,true)"), count("setStandardDigitalOutput(arc_port,false)"));
    EXPECT_EQ(count("<detection thread>"), count("kill(detection_arcing_thread)"));
}

TEST(MultiWeldScript, DeviceFormNamesNoPortVariable)
{
    Fixture f;
    f.teachBeads();
    // Value 1 selects the form that calls weld_rpc_service. The current is passed there in
    // amperes, 180, and not scaled to 3.27273 as for an analog output.
    f.install()->communicationTypeIndex = 1;
    f.linear->isSuppress = true;
    const auto lines = f.script();
    for (const auto& line : lines)
        EXPECT_EQ(line.find("_port"), std::string::npos) << line;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "weld_rpc_service.setCurrent(180)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "weld_rpc_service.setWeldingStatus(2)"), lines.end());
}

TEST(MultiWeldScript, OwnProcessRowAndDryRun)
{
    Fixture f;
    f.teachBeads();
    f.pass->setEnableProcessParameters(true);
    f.pass->setParameterID(4);
    const auto lines = f.script();
    // Row 4, 110 A and 20 V, as the installation's machine (0 to 550 A and
    // 0 to 50 V on 0 to 10) commands them, once: a weld start with the row
    // assigns the same numbers.
    EXPECT_EQ(lines.at(1), "setStandardAnalogOutput(given_current_port,2)");
    EXPECT_EQ(lines.at(2), "setStandardAnalogOutput(given_voltage_port,4)");

    f.pass->setParameterID(9);
    EXPECT_FALSE(f.pass->isDefined()) << "its row is gone";
    for (const auto& line : f.script())
        EXPECT_EQ(line.rfind("moveLine(", 0), 0u) << "never a value of a row that does not exist: " << line;

    // The missing row 9 is still chosen here, so the dry run is checked on a pass that has no
    // values at all.
    f.root->weldImitateRun = true;
    for (const auto& line : f.script())
        EXPECT_EQ(line.rfind("moveLine(", 0), 0u) << line;

    f.pass->isSuppress = true;
    EXPECT_TRUE(f.script().empty());
}

// A pass whose beads would weld with values nobody chose, or around the
// frame's origin, is undefined (the host refuses to run it, saying why) and
// writes no such line.
TEST(MultiWeldNode, PassThatCannotWeldIsUndefinedAndSaysWhy)
{
    // One way to change a taught pass, with the outcome expected of it. Being undefined and
    // writing no lines are separate matters: several undefined passes still move, and some still
    // strike.
    struct Case
    {
        const char* what;
        std::function<void(Fixture&)> change;
        std::string why; // empty: defined
        bool moves;
        bool strikes;
    };
    // Shared start of the messages for a pass that depends on its weld start's row. Each such case
    // adds its own reason.
    const std::string noRow = "its beads have no process row to strike with: its weld start Weldstart_0 ";
    const std::vector<Case> cases{
        {"taught", [](Fixture&) {}, "", true, true},
        {"a bead not taught",
            [](Fixture& f) {
                // The fields are written directly, since setNodePose() can only mark a bead as
                // taught. The poses stay in place, which is why moves and strikes are still
                // expected. The message counts beads from 1, so index 1 is bead 2.
                f.pass->allStartPositionEditStatus = std::vector<bool>{true, false};
                f.pass->nodeIsDefine = false;
            },
            "the start point of bead 2 is not taught", true, true},
        {"loaded without bead poses", [](Fixture& f) { f.pass->multiWeldStartingPoses = std::vector<double>{}; },
            "key 'multiWeldStartingPoses' holds no start point for bead 1", false, false},
        {"a bead pose not a number",
            [](Fixture& f) {
                // The poses of all beads lie in one flat list, six numbers each, so index 2 is the
                // z of the first bead. The list is copied, changed and assigned back as a whole.
                std::vector<double> poses = f.pass->multiWeldStartingPoses;
                poses.at(2) = std::nan("");
                f.pass->multiWeldStartingPoses = poses;
            },
            "key 'multiWeldStartingPoses' holds a value that is not a finite number for bead 1", true, true},
        {"its own row gone",
            [](Fixture& f) {
                f.pass->enableProcessParameters = true;
                f.pass->parameterID = 9;
            },
            "its beads strike with process row 9, which the arc table does not hold", true, false},
        {"weld start's arc off", [](Fixture& f) { f.weldStart->chk_whethere_to_arc = false; },
            noRow + "has its arc switched off; choose a row for the pass", true, false},
        {"weld start's row No", [](Fixture& f) { f.weldStart->parameterID = -1; },
            noRow + "has no process row (\"No\"); choose a row for the pass", true, false},
        {"weld start suppressed by its own flag", [](Fixture& f) { f.weldStart->isSuppress = true; },
            noRow + "is suppressed by its own flag; choose a row for the pass", true, false},
        // Nothing to follow: a bead would strike where it stands.
        {"weld start without a segment",
            [](Fixture& f) { f.weldStartTree->removeChild(f.weldStartTree->getChildren().back()); },
            "its weld start Weldstart_0 has no linear segment for the beads to follow", false, false},
        {"weld start's arc off in a dry run",
            [](Fixture& f) {
                // Here the switched-off arc is no reason to be undefined, because a dry run
                // strikes nothing and needs no row.
                f.weldStart->chk_whethere_to_arc = false;
                f.root->weldImitateRun = true;
            },
            "", true, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Teaching comes before the change, so each case starts from a defined pass and the reason
        // reported can only stem from its change. The first case, which changes nothing, confirms
        // that start.
        f.teachBeads();
        f.pattern->removeInitialRunLimit = false;
        c.change(f);
        EXPECT_EQ(f.pass->whyNotDefined(), c.why) << c.what;
        EXPECT_EQ(f.pass->isDefined(), c.why.empty()) << c.what;
        const auto lines = f.script();
        // True as soon as one line begins with the prefix. For a case with one bad bead it tells
        // that such lines exist, not that both beads have them.
        const auto has = [&](const std::string& prefix) {
            return std::any_of(
                lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        };
        EXPECT_EQ(has("moveLine("), c.moves) << c.what;
        EXPECT_EQ(has("setStandardDigitalOutput(arc_port,true)"), c.strikes) << c.what;
        // Looks for the variable and not a number, so a strike counts only if it takes the weld
        // start's values.
        EXPECT_EQ(has("setStandardAnalogOutput(given_current_port,on_arc_current)"), c.strikes) << c.what;
    }
}
