// The weld pattern: its children, their numbers, its names across save and
// reload, its undoable edits and its place below the weld root.

#include <QFile>
#include <algorithm>

#include <gtest/gtest.h>

#include "seam/circular/circular_program_node_contribution.h"
#include "seam/circular/circular_program_node_service.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/linear/linear_program_node_service.h"
#include "weld_root_host.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

using namespace root_test;

namespace {

using Titles = std::vector<std::string>;

class Pattern : public ::testing::Test
{
protected:
    // buildWeldProcess appends a pattern with its children below the root. The safe point is root
    // child 0, so this first pattern is child 1. patternTree and pattern are two views of that one
    // node: its place in the tree, and the contribution that holds its data.
    Pattern()
    {
        root = fixture.insertRoot();
        root->buildWeldProcess();
        patternTree = fixture.rootChild(1);
        pattern = WeldRootHost::contributionAt<WeldPatternsProgramNodeContribution>(patternTree);
    }

    // The cast result is used unchecked, so the child at this position must be a StandInPoint, as
    // the children of this fixture's pattern are.
    void retitleChild(int position, const std::string& title)
    {
        WeldRootHost::contributionAt<StandInPoint>(patternTree->getChildren().at(position))->setTitle(title);
    }
    // Adds the new child at the end, after the exit. The node is created as an exit whatever the
    // title says, because the tests using it are about numbers read from titles: "MultiWeld_1"
    // counts as a MultiWeld although an exit node carries it.
    void appendChild(const std::string& title)
    {
        auto node = fixture.host.programModel()->getProgramNodeFactory()->createUserProgramNode(
            serviceTypeName<ExitProgramNodeService>());
        std::dynamic_pointer_cast<StandInPoint>(node->getProgramNodeContribution())->setTitle(title);
        patternTree->addChild(node);
    }
    // Takes the list by value, so the caller's list stays as it was. Sorting keeps the
    // expectations free of the order in which the pattern returns its numbers.
    static QList<short> sorted(QList<short> numbers)
    {
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // Declared first and so destroyed last: the shared pointers below are released while the host
    // still exists.
    WeldRootHost fixture;
    std::shared_ptr<WeldProgramNodeContribution> root;
    std::shared_ptr<TreeNode> patternTree;
    std::shared_ptr<WeldPatternsProgramNodeContribution> pattern;
};

} // namespace

// The children end up as Approach_2, Weldstart_0, Exit_5, MultiWeld_1, Approach_2, Exit_by_hand
// and Exit_7x, so one title is a duplicate, one has no number and one has text after its number.
TEST_F(Pattern, ChildNumbersByKind)
{
    retitleChild(0, "Approach_2");
    retitleChild(2, "Exit_5");
    appendChild("MultiWeld_1");
    appendChild("Approach_2");
    appendChild("Exit_by_hand");
    appendChild("Exit_7x");

    // The map holds one entry per child, so the two children titled Approach_2 give 2 twice. The
    // list by basic name further down gives each number once, hence {2} there.
    const auto map = pattern->getCurrentPatternChildrenNmaeInformation();
    EXPECT_EQ(map.values("Approach"), (QList<short>{2, 2}));
    EXPECT_EQ(map.values("MultiWeld"), QList<short>{1});
    EXPECT_EQ(sorted(pattern->getCurrentAllNumberNameByBasicName("Approach")), QList<short>{2});
    // "Exit_7x" reads as 7; "Exit_by_hand" carries no number and blocks none.
    EXPECT_EQ(sorted(pattern->getCurrentAllNumberNameByBasicName("Exit")), (QList<short>{5, 7}));
    // The weld start child still has its title Weldstart_0 here, yet a query by that name returns
    // no numbers.
    EXPECT_TRUE(pattern->getCurrentAllNumberNameByBasicName("Weldstart").isEmpty());
}

// Contiguous means that the numbers are 1 to n, each once and in any order. The first gap is the
// smallest number from 1 upwards that is not in the list, which for a contiguous list of n numbers
// is n + 1.
TEST(PatternNumbers, ContiguousRunsAndTheFirstGap)
{
    struct Case
    {
        QList<short> numbers;
        bool contiguous;
        short firstGap;
    };
    // The empty list counts as contiguous and its gap is 1. {0} does not, since counting starts at
    // 1, and the 0 leaves 1 free. {2, 2} has the gap 1 because 1 is missing, however often 2
    // occurs.
    const std::vector<Case> cases{
        {{}, true, 1},
        {{1, 2, 3}, true, 4},
        {{3, 1, 2}, true, 4},
        {{0}, false, 1},
        {{1, 3}, false, 2},
        {{2, 2}, false, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WeldPatternsProgramNodeContribution::isContiguousArray(c.numbers), c.contiguous);
        EXPECT_EQ(WeldPatternsProgramNodeContribution::getLostMinNumber(c.numbers), c.firstGap);
    }
}

// The pattern adds no script line of its own: writing its node gives just the lines of its three
// children, in tree order.
TEST_F(Pattern, WritesOnlyItsChildrenAndIsDefined)
{
    auto writer = std::make_shared<ScriptTextWriter>();
    writer->writeNode(patternTree);
    EXPECT_EQ(writer->lines(), (std::vector<std::string>{"-- Approach_0", "-- Weldstart_0", "-- Exit_0"}));
    EXPECT_TRUE(pattern->isDefined());
    EXPECT_EQ(pattern->getWeldTreeNode(), fixture.rootTree);
    EXPECT_EQ(pattern->getWeldStartTreeNode(), patternTree->getChildren().at(1));
    EXPECT_EQ(pattern->getInstallPoint(), fixture.install());
}

TEST_F(Pattern, EachEditIsOneUndoStep)
{
    // One edit to try: the call that makes it, the exact name its undo step must carry, and a
    // check that reads the value back.
    struct Edit
    {
        std::function<void()> apply;
        const char* action;
        std::function<bool()> applied;
    };
    const std::vector<Edit> edits{
        {[&] { pattern->setStackedWidgetPatternsConfigIndex(1); }, "set_stack_widget_patterns_config_index",
            [&] { return int(pattern->stackedWidgetPatternsConfigIndex) == 1; }},
        {[&] { pattern->setRemoveInitialRunLimit(true); }, "set_remove_initial_run_limit",
            [&] { return bool(pattern->removeInitialRunLimit); }},
        {[&] { pattern->setMultiWeldTransitionSpeed(0.5); }, "set_multiweled_transition_speed",
            [&] { return double(pattern->multiWeldTransitionSpeed) == 0.5; }},
        {[&] { pattern->setMultiWeldMotionMethod(1); }, "set_multiWeldMethod",
            [&] { return short(pattern->multiWeldMotionMethod) == 1; }},
    };
    // Each check must hold after the edit and fail again after a single undo. That only works
    // while the value written differs from the one the pattern starts with, so a changed default
    // can call for another value in the table.
    for (const auto& edit : edits) {
        edit.apply();
        EXPECT_TRUE(edit.applied()) << edit.action;
        EXPECT_EQ(fixture.undo()->undoActionName(), edit.action);
        fixture.undo()->undo();
        EXPECT_FALSE(edit.applied()) << edit.action;
    }
}

TEST_F(Pattern, NameSurvivesReloadAndAGivenNameIsKept)
{
    // A second call adds another pattern as root child 2, so one pattern keeps its generated name
    // while the other is renamed by hand.
    root->buildWeldProcess();
    auto second = WeldRootHost::contributionAt<WeldPatternsProgramNodeContribution>(fixture.rootChild(2));
    second->identity().rename("Left seam");
    // 0.125 is exact in binary, so the value can be compared for equality after the trip through
    // the file.
    pattern->setMultiWeldTransitionSpeed(0.125);
    pattern->setStackedWidgetPatternsConfigIndex(1);

    const QString file = QDir::temp().filePath("weld_pattern_reload.json");
    fixture.host.saveProgram(file.toStdString());
    fixture.host.loadProgram(file.toStdString());
    // Removed before the first expectation, so a failing check leaves no file in the temp
    // directory.
    QFile::remove(file);

    // Looked up afresh from the program root, because root and patternTree were taken from the
    // tree as it was before the load.
    const auto loadedRoot = fixture.programRoot()->getChildren().at(0);
    EXPECT_EQ(WeldRootHost::childTitles(loadedRoot), (Titles{"SafePoint_0", "Weld_pattern_0", "Left seam"}));
    auto loaded = WeldRootHost::contributionAt<WeldPatternsProgramNodeContribution>(loadedRoot->getChildren().at(1));
    EXPECT_EQ(double(loaded->multiWeldTransitionSpeed), 0.125);
    EXPECT_EQ(int(loaded->stackedWidgetPatternsConfigIndex), 1);
    // A loaded pattern gets no further children.
    EXPECT_EQ(
        WeldRootHost::childTitles(loadedRoot->getChildren().at(1)), (Titles{"Approach_0", "Weldstart_0", "Exit_0"}));
}

TEST_F(Pattern, LoadedPatternTitleFollowsItsStoredNumber)
{
    // Sets the stored number directly and leaves the title alone. After the reload the title is
    // built from that number, so Weld_pattern_0 comes back as Weld_pattern_4.
    pattern->nodeGussNumberName = short(4);
    const QString file = QDir::temp().filePath("weld_pattern_number.json");
    fixture.host.saveProgram(file.toStdString());
    fixture.host.loadProgram(file.toStdString());
    QFile::remove(file);
    const auto loadedRoot = fixture.programRoot()->getChildren().at(0);
    EXPECT_EQ(WeldRootHost::title(loadedRoot->getChildren().at(1)), "Weld_pattern_4");
}

TEST_F(Pattern, MultiLayerPassesStandBeforeTheExitNumberedWithoutRefill)
{
    // Set before the passes are added, because a new pass takes over the pattern's transition
    // speed; the second pass is checked for this 0.3 below.
    pattern->setMultiWeldTransitionSpeed(0.3);
    pattern->addMultiWelProgramNode();
    EXPECT_EQ(fixture.undo()->undoActionName(), "add_multiweld");
    pattern->addMultiWelProgramNode();
    EXPECT_EQ(WeldRootHost::childTitles(patternTree),
        (Titles{"Approach_0", "Weldstart_0", "MultiWeld_0", "MultiWeld_1", "Exit_0"}));
    auto first = WeldRootHost::contributionAt<MultiWeldProgramNodeContribution>(patternTree->getChildren().at(2));
    auto second = WeldRootHost::contributionAt<MultiWeldProgramNodeContribution>(patternTree->getChildren().at(3));
    // The layer count follows the pass number: MultiWeld_0 has 2 layers and MultiWeld_1 has 3.
    EXPECT_EQ(short(first->numberOfLayers), 2);
    EXPECT_EQ(short(second->numberOfLayers), 3);
    // One start pose and one edit flag per layer: with 3 layers that is three poses of six zeros
    // and three flags, all false.
    EXPECT_EQ(second->getMultiWeldStartingPose(), std::vector<std::vector<double>>(3, std::vector<double>(6, 0.0)));
    EXPECT_EQ(std::vector<bool>(second->allStartPositionEditStatus), std::vector<bool>(3, false));
    EXPECT_DOUBLE_EQ(double(second->transitionSpeed), 0.3);

    // With MultiWeld_0 gone the numbers in use are 1: the next is 0 again;
    // with 0 and 2 in use it is 3 (gaps are not refilled).
    patternTree->removeChild(patternTree->getChildren().at(2));
    // The children were Approach_0, Weldstart_0, MultiWeld_1 and Exit_0. The new pass goes in
    // before the exit, at position 3, so MultiWeld_0 now stands after MultiWeld_1.
    pattern->addMultiWelProgramNode();
    EXPECT_EQ(WeldRootHost::title(patternTree->getChildren().at(3)), "MultiWeld_0");
    // Position 2 holds MultiWeld_1, so only MultiWeld_0 is left and the next two passes become 1
    // and 2.
    patternTree->removeChild(patternTree->getChildren().at(2));
    pattern->addMultiWelProgramNode();
    pattern->addMultiWelProgramNode();
    EXPECT_EQ(WeldRootHost::childTitles(patternTree),
        (Titles{"Approach_0", "Weldstart_0", "MultiWeld_0", "MultiWeld_1", "MultiWeld_2", "Exit_0"}));
    // Takes back just the last pass added: six children become five.
    fixture.undo()->undo();
    EXPECT_EQ(patternTree->getChildren().size(), 5u);
}

// Uses its own host instead of the Pattern fixture, as the seam segments and their suppress flags
// need the real node types, registered here before the root and its children are created.
TEST(PatternSegments, SuppressFlagsReachOnlyTheSeamSegments)
{
    WeldRootHost fixture(false);
    fixture.real<InitialProgramNodeService>();
    fixture.real<ApproachProgramNodeService>();
    fixture.real<WeldStartProgramNodeService>();
    fixture.real<ExitProgramNodeService>();
    fixture.real<LinearProgramNodeService>();
    fixture.real<CircularProgramNodeService>();
    fixture.real<WeldParametersProgramNodeService>();
    auto root = fixture.insertRoot();
    root->buildWeldProcess();
    const auto patternTree = fixture.rootChild(1);
    auto pattern = WeldRootHost::contributionAt<WeldPatternsProgramNodeContribution>(patternTree);
    auto weldStart = WeldRootHost::contributionAt<WeldStartProgramNodeContribution>(pattern->getWeldStartTreeNode());
    ASSERT_TRUE(weldStart);
    weldStart->addLinear();
    weldStart->addCircular();
    auto parameters = fixture.host.programModel()->getProgramNodeFactory()->createUserProgramNode(
        serviceTypeName<WeldParametersProgramNodeService>());
    // A third child that is no seam segment: setting the flags has to cope with it standing among
    // the linear and circular ones.
    pattern->getWeldStartTreeNode()->addChild(parameters);
    const auto segments = pattern->getWeldStartTreeNode()->getChildren();
    ASSERT_EQ(segments.size(), 3u);
    auto linear = WeldRootHost::contributionAt<LinearProgramNodeContribution>(segments[0]);
    auto circular = WeldRootHost::contributionAt<CircularProgramNodeContribution>(segments[1]);
    ASSERT_TRUE(linear && circular);

    // One call sets the flag on both segments as one undo step, so the single undo below must
    // clear both.
    pattern->setCurrentChildrenIsSuppress(true);
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_current_children_isSuppress");
    EXPECT_TRUE(bool(linear->isSuppress));
    EXPECT_TRUE(bool(circular->isSuppress));
    fixture.undo()->undo();
    EXPECT_FALSE(bool(linear->isSuppress));
    EXPECT_FALSE(bool(circular->isSuppress));
}

TEST_F(Pattern, MovedOutOfTheRootItFindsNoRoot)
{
    // The host lets a user move nodes: below the program's own root the
    // pattern's parent is no weld root, and callers get no weld root.
    fixture.rootTree->removeChild(patternTree);
    // The same program node is put back under a new tree node, so pattern is still its
    // contribution and now answers for the new place.
    auto moved = fixture.programRoot()->addChild(patternTree->getProgramNode());
    // The pattern returns its parent whatever kind of node that is, so a non-null result does not
    // prove a weld root. A caller has to cast the parent's contribution, as the next check does.
    const auto parent = pattern->getWeldTreeNode();
    ASSERT_TRUE(parent);
    EXPECT_FALSE(
        std::dynamic_pointer_cast<WeldProgramNodeContribution>(parent->getProgramNode()->getProgramNodeContribution()));
    (void)moved;
}
