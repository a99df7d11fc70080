// How the weld root builds, numbers, reads and clears the tree below it.

#include <algorithm>

#include <gtest/gtest.h>

#include "weld_root_host.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

using namespace root_test;

namespace {

using Titles = std::vector<std::string>;

class RootTree : public ::testing::Test
{
protected:
    RootTree() { root = fixture.insertRoot(); }

    // Read afresh on each call and in tree order, so an entry's index is the position that
    // fixture.rootChild takes.
    Titles titles() const { return WeldRootHost::childTitles(fixture.rootTree); }

    // Renames the weld pattern at `position` as a user would.
    void renamePattern(int position, const std::string& title)
    {
        // The position counts every child of the root, so with the safe point at 0 the first
        // pattern is at 1. The result is not checked for null: the position must hold a weld
        // pattern.
        auto pattern = WeldRootHost::contributionAt<WeldPatternsProgramNodeContribution>(fixture.rootChild(position));
        pattern->identity().rename(title);
    }

    // Appends a stand-in child with the given title.
    void appendStandIn(const std::string& title)
    {
        // One service serves for every title, spot-weld titles included, because the tests using
        // this helper look at classification by title and not by node type.
        auto node = fixture.host.programModel()->getProgramNodeFactory()->createUserProgramNode(
            serviceTypeName<InitialProgramNodeService>());
        std::dynamic_pointer_cast<StandInPoint>(node->getProgramNodeContribution())->setTitle(title);
        fixture.rootTree->addChild(node);
    }

    // Takes the list by value, so sorting leaves the caller's list alone. It lets a test compare
    // numbers without fixing the order in which the root returns them.
    static QList<short> sorted(QList<short> numbers)
    {
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    WeldRootHost fixture;
    std::shared_ptr<WeldProgramNodeContribution> root;
};

} // namespace

TEST_F(RootTree, NewRootHoldsOnlyItsSafePoint)
{
    EXPECT_EQ(titles(), Titles{"SafePoint_0"});
    EXPECT_EQ(root->currentWeldIndex(), 0);
    // The number is what follows the basic name and underscore, so SafePoint_0 yields 0. An
    // unknown basic name yields an empty list.
    EXPECT_EQ(root->getCurrentAllNumberNameByBasicName("SafePoint"), QList<short>{0});
    EXPECT_TRUE(root->getCurrentAllNumberNameByBasicName("Nothing").isEmpty());
}

TEST_F(RootTree, NewWeldProcessTakesTheLowestFreeNumber)
{
    root->buildWeldProcess();
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0"}));
    EXPECT_EQ(fixture.undo()->undoActionName(), "new_weld_process");
    root->buildWeldProcess();
    root->buildWeldProcess();
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0", "Weld_pattern_1", "Weld_pattern_2"}));
    // Without Weld_pattern_1 the next one refills its number, appended last.
    fixture.rootTree->removeChild(fixture.rootChild(2));
    root->buildWeldProcess();
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0", "Weld_pattern_2", "Weld_pattern_1"}));
    EXPECT_EQ(root->currentWeldIndex(), 3) << "the torch teaches the pattern added last";
    // Each new pattern comes with its approach, weld start and exit.
    EXPECT_EQ(WeldRootHost::childTitles(fixture.rootChild(3)), (Titles{"Approach_0", "Weldstart_0", "Exit_0"}));
    // The number is also kept in the node itself and has to agree with the title: 1 here, although
    // the pattern stands at position 3.
    auto pattern = WeldRootHost::contributionAt<WeldPatternsProgramNodeContribution>(fixture.rootChild(3));
    EXPECT_EQ(short(pattern->nodeGussNumberName), 1);
}

TEST_F(RootTree, UndoRemovesTheWholeNewPattern)
{
    root->buildWeldProcess();
    // A single undo must take away the pattern together with its three children, and a single redo
    // must bring all four back.
    ASSERT_TRUE(fixture.undo()->undo());
    EXPECT_EQ(titles(), Titles{"SafePoint_0"});
    ASSERT_TRUE(fixture.undo()->redo());
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0"}));
    EXPECT_EQ(WeldRootHost::childTitles(fixture.rootChild(1)), (Titles{"Approach_0", "Weldstart_0", "Exit_0"}));
}

TEST_F(RootTree, RenamedPatternsNeitherBlockNorBreakNumbering)
{
    root->buildWeldProcess();
    renamePattern(1, "Fillet");
    root->buildWeldProcess();
    // "Fillet" is no weld pattern by title, so numbering starts again at 0.
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Fillet", "Weld_pattern_0"}));
    // The new title keeps the pattern prefix but ends in no number. That frees 0, so the next
    // pattern is Weld_pattern_0 again, while the renamed one still counts as a weld pattern.
    renamePattern(2, "Weld_pattern_left");
    root->buildWeldProcess();
    EXPECT_EQ(titles().back(), "Weld_pattern_0");
    EXPECT_EQ(root->getAllWeldPatternNames(), (QStringList{"Weld_pattern_left", "Weld_pattern_0"}));
    // Classification goes on past a title without a number.
    EXPECT_EQ(root->getAllWeldChildren().size(), 3u);
    // Of the two titles with the pattern prefix only Weld_pattern_0 gives a number; "left" is
    // skipped and not read as 0.
    EXPECT_EQ(root->getCurrentAllNumberNameByBasicName("Weld_pattern"), QList<short>{0});
}

TEST_F(RootTree, ClassificationRecordsEachKindWithItsNumbers)
{
    // The same title twice, to show that a repeated number is reported once.
    appendStandIn("SafePoint_2");
    appendStandIn("SafePoint_2");
    appendStandIn("SpotWeldProject_4");
    appendStandIn("SafePoint_renamed");
    appendStandIn("Comment");
    const auto children = root->getAllWeldChildren();
    std::vector<int> positions;
    for (const auto& entry : children)
        positions.push_back(entry.first);
    // The root now has six children at positions 0 to 5. "Comment" at 5 is of no known kind and
    // gets no entry, whereas SafePoint_renamed at 4 is recorded even without a number.
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sorted(root->getCurrentAllNumberNameByBasicName("SafePoint")), (QList<short>{0, 2}));
    EXPECT_EQ(root->getCurrentAllNumberNameByBasicName("SpotWeldProject"), QList<short>{4});
    EXPECT_EQ(root->getCurrentWeldChildrenNameInformation().values("SafePoint").size(), 3);
}

TEST_F(RootTree, SpotWeldProjectIsNeverAWeldPattern)
{
    root->buildWeldProcess();
    // This title contains both basic names. The spot-weld one decides, so the node drops out of
    // the pattern list and its trailing 0 stays free for the next real pattern.
    renamePattern(1, "SpotWeldProject_Weld_pattern_0");
    EXPECT_TRUE(root->getAllWeldPattern().empty());
    EXPECT_FALSE(root->determineWhetherTheProjectNodeExists());
    root->buildWeldProcess();
    EXPECT_TRUE(root->determineWhetherTheProjectNodeExists());
    EXPECT_EQ(root->getAllWeldPatternNames(), QStringList{"Weld_pattern_0"});
}

TEST_F(RootTree, NewSpotProcessTakesTheLowestFreeNumber)
{
    root->buildSpotWeldProject();
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "SpotWeldProject_0"}));
    EXPECT_EQ(fixture.undo()->undoActionName(), "build_new_spot_weld_project");
    root->buildSpotWeldProject();
    root->buildSpotWeldProject();
    // Position 2 holds SpotWeldProject_1. With 0 and 2 left, the next project takes 1 and is
    // appended after SpotWeldProject_2.
    fixture.rootTree->removeChild(fixture.rootChild(2));
    root->buildSpotWeldProject();
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "SpotWeldProject_0", "SpotWeldProject_2", "SpotWeldProject_1"}));
    EXPECT_EQ(root->getExistAllSpotWeldProjectNames(),
        (QStringList{"SpotWeldProject_0", "SpotWeldProject_2", "SpotWeldProject_1"}));
    // Takes back only the last project built, leaving three of the four children.
    fixture.undo()->undo();
    EXPECT_EQ(titles().size(), 3u);
}

TEST(RootTreeWithoutNodeTypes, AMissingChildTypeAddsNothingAndBreaksNothing)
{
    WeldRootHost fixture(false);
    auto root = fixture.insertRoot();
    EXPECT_TRUE(WeldRootHost::childTitles(fixture.rootTree).empty());
    EXPECT_FALSE(root->determineWhetherSafetyPointsAreDefined());
    root->buildSpotWeldProject();
    // The pattern type itself is available even here, so the pattern is added, at position 0
    // because there is no safe point before it, but it stays empty.
    root->buildWeldProcess();
    EXPECT_EQ(WeldRootHost::childTitles(fixture.rootTree), Titles{"Weld_pattern_0"});
    EXPECT_TRUE(WeldRootHost::childTitles(fixture.rootChild(0)).empty());
    EXPECT_EQ(root->obtainArcStartingPointSubscript(), -1);
}

TEST_F(RootTree, OneClickClearLeavesANewSafePoint)
{
    root->buildWeldProcess();
    root->buildWeldProcess();
    root->buildSpotWeldProject();
    // The two patterns are at 1 and 2 and the spot-weld project at 3, so this pattern lands at 4.
    // The current index is a position among all children, not a pattern number.
    root->addWeldProcess();
    EXPECT_EQ(root->currentWeldIndex(), 4) << "the new pattern, after the spot-weld project";
    // The index must go back to 0 along with the tree, since 4 would point past the single child
    // that remains.
    root->oneClickClear();
    EXPECT_EQ(titles(), Titles{"SafePoint_0"});
    EXPECT_EQ(root->currentWeldIndex(), 0);
}

TEST_F(RootTree, TorchNewWeldProcessMovesTheCurrentPattern)
{
    fixture.real<WeldStartProgramNodeService>();
    root->addWeldProcess();
    EXPECT_EQ(fixture.undo()->undoActionName(), "add_weld_process");
    EXPECT_EQ(titles(), (Titles{"SafePoint_0", "Weld_pattern_0"}));
    EXPECT_EQ(root->currentWeldIndex(), 1);
    EXPECT_EQ(WeldRootHost::childTitles(fixture.rootChild(1)), (Titles{"Approach_0", "Weldstart_0", "Exit_0"}));
    // A position inside the current pattern, where Approach_0 is 0; it only happens to equal the
    // pattern's own index.
    EXPECT_EQ(root->obtainArcStartingPointSubscript(), 1);
    root->addWeldProcess();
    EXPECT_EQ(root->currentWeldIndex(), 2);
    EXPECT_EQ(titles().back(), "Weld_pattern_1");
}

// The weld start is known by what it is: one the user renamed is still
// found, and a node merely titled like one is not taken for it.
TEST_F(RootTree, WeldStartOfTheCurrentPatternIsFoundByWhatItIs)
{
    EXPECT_EQ(root->obtainArcStartingPointSubscript(), -1) << "index 0 is the safe point, which has no children";
    root->addWeldProcess();
    EXPECT_EQ(root->obtainArcStartingPointSubscript(), -1) << "a stand-in titled Weldstart_0 is no weld start";
    // Installed after the first pattern, so the second one, child 2 of the root, is the one looked
    // up for a real weld start.
    fixture.real<WeldStartProgramNodeService>();
    root->addWeldProcess();
    const auto weldStart
        = WeldRootHost::contributionAt<WeldStartProgramNodeContribution>(fixture.rootChild(2)->getChildren().at(1));
    ASSERT_TRUE(weldStart);
    weldStart->setShowName("Seam");
    EXPECT_EQ(WeldRootHost::childTitles(fixture.rootChild(2)), (Titles{"Approach_0", "Seam", "Exit_0"}));
    EXPECT_EQ(root->obtainArcStartingPointSubscript(), 1);
}

// A root below the top of the program (in a folder, below another root)
// cannot run: the program reports it undefined instead of driving its
// points as if it stood at the top.
TEST_F(RootTree, RootRunsOnlyAtTheTopOfTheProgram)
{
    EXPECT_TRUE(root->isDefined());
    const auto factory = fixture.host.programModel()->getProgramNodeFactory();
    const auto makeRoot = [&] {
        auto node = factory->createUserProgramNode(serviceTypeName<WeldProgramNodeService>());
        // The contribution is fetched before the node is placed, so a test can question the same
        // object wherever the node is put later.
        return std::make_pair(node,
            WeldRootHost::contributionAt<WeldProgramNodeContribution>(
                fixture.host.programModel()->getTreeNode(node->getProgramNodeContribution().get())));
    };

    auto [inRoot, nestedInRoot] = makeRoot();
    fixture.rootTree->addChild(inRoot);
    EXPECT_FALSE(nestedInRoot->isDefined());

    const auto folder = fixture.programRoot()->addChild(factory->createFolderNode());
    auto [inFolder, nestedInFolder] = makeRoot();
    const auto placed = folder->addChild(inFolder);
    EXPECT_FALSE(nestedInFolder->isDefined());

    // Moved to the top, the same root runs.
    folder->removeChild(placed);
    // The same node is added again, so its answer must follow its present place and not one
    // remembered from the folder. Two roots at the top are both defined.
    fixture.programRoot()->addChild(inFolder);
    EXPECT_TRUE(nestedInFolder->isDefined());
    EXPECT_TRUE(root->isDefined());
}
