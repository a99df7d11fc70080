// The torch-button teach-in with the real safe, approach, weld-start and exit
// nodes: the buttons on the controller's standard inputs, and the two tool
// buttons, building a program press by press.

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "installation/process_rows/process_parameter_rows.h"
#include "positioning/approach/approach_program_node_service.h"
#include "positioning/exit/exit_program_node_service.h"
#include "positioning/initial/initial_program_node_service.h"
#include "program_common/weldable_rows.h"
#include "seam/circular/circular_program_node_service.h"
#include "seam/linear/linear_program_node_service.h"
#include "weld_root_host.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_service.h"

using namespace root_test;

namespace {

using Titles = std::vector<std::string>;

// Inputs of the standard buttons as the installation wires them by default.
enum Input { ArcStart = 0, ArcEnd = 1, ArcPoint = 2, Line = 3, NewProcess = 4, Clear = 5, Run = 6, ArcControl = 7 };

class TeachIn : public ::testing::Test
{
protected:
    TeachIn()
        : fixture(false)
    {
        fixture.real<InitialProgramNodeService>();
        fixture.real<ApproachProgramNodeService>();
        fixture.real<WeldStartProgramNodeService>();
        fixture.real<ExitProgramNodeService>();
        root = fixture.insertRoot();
        // The first tick lists the inputs; a press is seen from the next one.
        root->buttonAddProgram();
    }

    void set(int interfaceType, int input, bool pressed)
    {
        fixture.host.ioModel()->digital(interfaceType, true, input)->simulateValue(pressed);
    }
    // One press of a standard button: pressed in one tick, released in the next.
    void press(Input input)
    {
        set(0, input, true);
        root->buttonAddProgram();
        set(0, input, false);
        root->buttonAddProgram();
    }
    // Loads the program as saved now: the root is a new one.
    void reload()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("program.json")).toStdString();
        fixture.host.saveProgram(path);
        fixture.host.loadProgram(path);
        fixture.rootTree = fixture.programRoot()->getChildren().at(0);
        root = WeldRootHost::contributionAt<WeldProgramNodeContribution>(fixture.rootTree);
        ASSERT_TRUE(root);
        root->buttonAddProgram();
    }
    Titles titles() const { return WeldRootHost::childTitles(fixture.rootTree); }
    Titles patternTitles(int position) const { return WeldRootHost::childTitles(fixture.rootChild(position)); }
    bool definedAt(const std::shared_ptr<TreeNode>& node) const
    {
        return node->getProgramNode()->getProgramNodeContribution()->isDefined();
    }

    WeldRootHost fixture;
    std::shared_ptr<WeldProgramNodeContribution> root;
};

} // namespace

TEST_F(TeachIn, StandardButtonsBuildAWeldPath)
{
    ASSERT_EQ(titles(), Titles{"SafePoint_0"});
    EXPECT_FALSE(definedAt(fixture.rootChild(0)));

    press(Line);
    EXPECT_TRUE(definedAt(fixture.rootChild(0))) << "the safe point is taught while no pattern is current";

    // Arc start without a current pattern is ignored.
    press(ArcStart);
    EXPECT_FALSE(root->teachStates()[0]);

    press(NewProcess);
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0"}));
    EXPECT_EQ(root->currentWeldIndex(), 1);
    ASSERT_EQ(patternTitles(1), (Titles{"Approach_0", "Weldstart_0", "Exit_0"}));

    // A second new process is refused until the exit point is taught.
    press(NewProcess);
    EXPECT_EQ(titles().size(), 2u);

    press(Line);
    EXPECT_TRUE(root->determineIfAdjacentPointsAreEnabled());
    press(Line);
    EXPECT_EQ(patternTitles(1), (Titles{"Approach_0", "Approach_1", "Weldstart_0", "Exit_0"}));

    press(ArcStart);
    EXPECT_TRUE(root->teachStates()[0]);
    press(Line);
    EXPECT_TRUE(root->determineWhetherTheArcStartingPointIsEnabled());

    press(ArcEnd);
    EXPECT_FALSE(root->teachStates()[0]);
    EXPECT_TRUE(root->teachStates()[1]);
    press(Line);
    EXPECT_TRUE(root->determineWhetherTheFirstExitPointIsEnabled());
    press(Line);
    EXPECT_EQ(patternTitles(1), (Titles{"Approach_0", "Approach_1", "Weldstart_0", "Exit_0", "Exit_1"}));

    press(NewProcess);
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0", "Weld_pattern_1"}));
    EXPECT_EQ(root->currentWeldIndex(), 2);
    EXPECT_EQ(root->teachStates(), (std::array<bool, 3>{false, false, false}));

    press(Clear);
    EXPECT_EQ(titles(), Titles{"SafePoint_0"});
    EXPECT_EQ(root->currentWeldIndex(), 0);
}

// The weld start is found by what it is, not by its title: after the user
// renamed it the buttons still teach it, add its segments and reach the
// exit point beside it.
TEST_F(TeachIn, ARenamedWeldStartIsStillTaught)
{
    fixture.real<LinearProgramNodeService>();
    fixture.real<CircularProgramNodeService>();
    press(Line);
    press(NewProcess);
    press(Line);
    const auto weldStartTree = fixture.rootChild(1)->getChildren().at(1);
    const auto weldStart = std::dynamic_pointer_cast<WeldStartProgramNodeContribution>(
        weldStartTree->getProgramNode()->getProgramNodeContribution());
    ASSERT_TRUE(weldStart);
    weldStart->setShowName("Root pass");
    ASSERT_EQ(patternTitles(1), (Titles{"Approach_0", "Root pass", "Exit_0"}));

    press(ArcStart);
    ASSERT_TRUE(root->teachStates()[0]);
    press(Line);
    EXPECT_TRUE(weldStart->untaughtPoint().empty()) << "the weld start's point is taught";
    const std::size_t segments = weldStartTree->getChildren().size();
    press(Line);
    EXPECT_EQ(weldStartTree->getChildren().size(), segments + 1) << "a linear segment at the current pose";
    press(ArcPoint);
    press(ArcPoint);
    EXPECT_EQ(weldStartTree->getChildren().size(), segments + 2) << "a circular segment through two points";
    press(ArcEnd);
    press(Line);
    EXPECT_TRUE(root->determineWhetherTheFirstExitPointIsEnabled());
    EXPECT_TRUE(definedAt(fixture.rootChild(1)->getChildren().at(2))) << "the exit point beside it is taught";
}

// The torch teaches the weld pattern the user last pointed it at: one added
// with the root screen's "New weld process" (as one added with the torch's
// own button), and in a program loaded again, its last pattern. A line press
// then teaches that pattern's approach point; the safe point, taught
// already, stays as it was.
TEST_F(TeachIn, TheTorchTeachesThePatternTheUserAddedOrLoaded)
{
    press(Line);
    ASSERT_TRUE(definedAt(fixture.rootChild(0)));
    ScreenOf<WeldProgramNodeView> screen(fixture, serviceTypeName<WeldProgramNodeService>(), root);
    const auto approachOf = [&](int pattern) { return fixture.rootChild(pattern)->getChildren().at(0); };

    screen.w<QPushButton>("pbn_new_weld_process")->click();
    ASSERT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0"}));
    EXPECT_EQ(root->currentWeldIndex(), 1);
    press(Line);
    EXPECT_EQ(fixture.undo()->undoActionName(), "approach_pointpoints") << "the safe point was taught again";
    EXPECT_TRUE(definedAt(approachOf(1)));

    screen.w<QPushButton>("pbn_new_weld_process")->click();
    reload();
    ASSERT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0", "Weld_pattern_1"}));
    EXPECT_EQ(root->currentWeldIndex(), 2);
    ASSERT_FALSE(definedAt(approachOf(2)));
    press(Line);
    EXPECT_EQ(fixture.undo()->undoActionName(), "approach_pointpoints") << "the safe point was taught again";
    EXPECT_TRUE(definedAt(approachOf(2)));
}

// The torch teaches the pattern the tree holds: "New weld process" undone
// (or its pattern removed) leaves the torch on the pattern before it, as it
// left it there, or on the safe point where there is none; a redo gives the
// pattern back to the torch.
TEST_F(TeachIn, UndoAndRedoKeepTheTorchOnThePatternTheTreeHolds)
{
    press(Line);
    ScreenOf<WeldProgramNodeView> screen(fixture, serviceTypeName<WeldProgramNodeService>(), root);
    screen.w<QPushButton>("pbn_new_weld_process")->click();
    ASSERT_EQ(fixture.undo()->undoActionName(), "new_weld_process");
    ASSERT_TRUE(fixture.undo()->undo());
    ASSERT_EQ(titles(), Titles{"SafePoint_0"});
    EXPECT_EQ(root->currentWeldIndex(), 0);
    press(NewProcess);
    ASSERT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0"})) << "the torch's new weld process did nothing";

    // The pattern taught through its exit point, then the next one added.
    press(Line);
    press(ArcStart);
    press(Line);
    press(ArcEnd);
    press(Line);
    ASSERT_TRUE(root->determineWhetherTheFirstExitPointIsEnabled());
    press(NewProcess);
    ASSERT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0", "Weld_pattern_1"}));

    ASSERT_TRUE(fixture.undo()->undo());
    EXPECT_EQ(root->currentWeldIndex(), 1);
    EXPECT_EQ(root->teachStates(), (std::array<bool, 3>{false, true, false})) << "as the torch left the pattern";
    ASSERT_TRUE(fixture.undo()->redo());
    EXPECT_EQ(root->currentWeldIndex(), 2) << "the pattern given back is the torch's again";
    press(Line);
    EXPECT_EQ(fixture.undo()->undoActionName(), "approach_pointpoints");
    EXPECT_TRUE(definedAt(fixture.rootChild(2)->getChildren().at(0)));

    ASSERT_TRUE(fixture.undo()->undo());
    ASSERT_TRUE(fixture.undo()->undo());
    ASSERT_EQ(titles().size(), 2u);
    press(Line);
    EXPECT_EQ(patternTitles(1), (Titles{"Approach_0", "Weldstart_0", "Exit_0", "Exit_1"}))
        << "a line press after the arc end adds an exit point, as before the pattern was added";

    // Removed in the tree, the pattern is taught no more.
    fixture.undo()->recordChanges("remove", [&] { fixture.rootTree->removeChild(fixture.rootChild(1)); });
    EXPECT_EQ(root->currentWeldIndex(), 0);
    press(Line);
    EXPECT_EQ(fixture.undo()->undoActionName(), "assign_safetypoints");
}

// The installation's default row may be one its table does not hold: a
// row deleted in a stored file, or one of the other welding type's table,
// which shares the key. A weld start the torch adds takes it all the same
// and waits for a row the table holds (never "No", which would run the seam
// to its end without an arc nobody chose to leave off): the torch teaches
// its point, its segments and the exit, and the node says why it cannot run.
TEST_F(TeachIn, ANewWeldStartWaitsForADefaultRowItsTableDoesNotHoldAndIsTaughtAllTheSame)
{
    fixture.real<LinearProgramNodeService>();
    const auto install = fixture.install();
    install->processParameters = std::vector<std::string>{ProcessParameterRows::formatArc(weldable_rows::arcRow(1))};
    install->lasProcessParameters
        = std::vector<std::string>{ProcessParameterRows::formatLaser(weldable_rows::laserRow(2))};
    struct Case
    {
        const char* what;
        int weldType;
        int defaultId;
        const char* why;
    };
    const Case cases[] = {
        {"an arc row, welding with the arc", 0, 1, ""},
        {"a row no table holds", 0, 5, "it strikes the arc with process row 5, which the arc table does not hold"},
        {"a laser row, welding with the arc", 0, 2,
            "it strikes the arc with process row 2, which the arc table does not hold"},
        {"an arc row, welding with the laser", 1, 1,
            "it starts the laser with process row 1, which the laser table does not hold"},
        {"a laser row, welding with the laser", 1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        install->weldTypeIndex = c.weldType;
        install->defaultId = c.defaultId;
        press(Clear);
        press(Line);
        press(NewProcess);
        const auto weldStartTree = fixture.rootChild(1)->getChildren().at(1);
        const auto weldStart = WeldRootHost::contributionAt<WeldStartProgramNodeContribution>(weldStartTree);
        ASSERT_TRUE(weldStart);
        EXPECT_EQ(int(weldStart->parameterID), c.defaultId);
        EXPECT_EQ(int(install->defaultId), c.defaultId) << "the stored key is kept";

        press(Line);
        press(ArcStart);
        press(Line);
        EXPECT_TRUE(weldStart->untaughtPoint().empty()) << "the weld start's point is taught";
        EXPECT_EQ(weldStart->whyNotDefined(), c.why);
        press(Line);
        EXPECT_EQ(weldStartTree->getChildren().size(), 1u) << "a linear segment at the current pose";
        press(ArcEnd);
        press(Line);
        EXPECT_TRUE(root->determineWhetherTheFirstExitPointIsEnabled()) << "the exit point is taught";
    }
}

TEST_F(TeachIn, AHeldButtonActsOnce)
{
    set(0, NewProcess, true);
    root->buttonAddProgram();
    root->buttonAddProgram();
    root->buttonAddProgram();
    EXPECT_EQ(titles().size(), 2u);
    set(0, NewProcess, false);
    root->buttonAddProgram();
    EXPECT_EQ(titles().size(), 2u);
}

TEST_F(TeachIn, ArcControlInvertsDryRunWithoutAnUndoStep)
{
    const std::string before = fixture.undo()->undoActionName();
    press(ArcControl);
    EXPECT_FALSE(bool(root->weldImitateRun));
    EXPECT_EQ(fixture.undo()->undoActionName(), before);
    press(ArcControl);
    EXPECT_TRUE(bool(root->weldImitateRun));
}

TEST_F(TeachIn, EachTeachingPressIsOneUndoStep)
{
    press(Line);
    EXPECT_EQ(fixture.undo()->undoActionName(), "assign_safetypoints");
    fixture.undo()->undo();
    EXPECT_FALSE(definedAt(fixture.rootChild(0)));
    press(NewProcess);
    EXPECT_EQ(fixture.undo()->undoActionName(), "add_weld_process");
    press(Line);
    EXPECT_EQ(fixture.undo()->undoActionName(), "approach_pointpoints");
}

TEST_F(TeachIn, ToolButtonsBuildAPathWithoutASecondPattern)
{
    fixture.install()->enableToolIo = true;
    ScreenOf<WeldProgramNodeView> screen(fixture, serviceTypeName<WeldProgramNodeService>(), root);
    auto tick = [&] { screen.view->addingWaypointsToPeripherals(); };
    auto pressTool = [&](int input) {
        set(1, input, true);
        tick();
        set(1, input, false);
        tick();
    };
    pressTool(0);
    EXPECT_TRUE(definedAt(fixture.rootChild(0)));
    pressTool(0);
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0"}));
    pressTool(0);
    EXPECT_TRUE(root->determineIfAdjacentPointsAreEnabled());
    pressTool(0);
    EXPECT_EQ(patternTitles(1), (Titles{"Approach_0", "Approach_1", "Weldstart_0", "Exit_0"}));
    pressTool(1);
    EXPECT_TRUE(root->determineWhetherTheArcStartingPointIsEnabled());
    EXPECT_EQ(titles().size(), 2u);

    // A button number beyond the tool's inputs does nothing.
    fixture.install()->addLineIoPort = 4;
    pressTool(0);
    EXPECT_EQ(patternTitles(1).size(), 4u);
}

TEST_F(TeachIn, TimerRunsOnlyWhileTheScreenIsOpenAndTeachInIsOn)
{
    ScreenOf<WeldProgramNodeView> screen(fixture, serviceTypeName<WeldProgramNodeService>(), root);
    root->openView();
    EXPECT_FALSE(screen.view->isTeachInTimerActive());
    fixture.install()->isIOMethod = true;
    root->openView();
    EXPECT_TRUE(screen.view->isTeachInTimerActive());
    root->closeView();
    EXPECT_FALSE(screen.view->isTeachInTimerActive());
}
