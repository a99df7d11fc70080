/*
 * Checks a spot weld project as a node in the program tree: its defaults, the numbers it reads
 * from its children's titles, the undo steps of its standard values, and what survives saving and
 * loading. The fixture makes a fresh root and project for each test in a host without
 * installation, so the project starts with its built-in values and no spot point. The tests change
 * the tree or the project's contribution and then read the result from either. After loading, the
 * nodes are looked up again from the host's top instead of through the fixture's pointers.
 */
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>
#include <velk_scope/folder_node.h>

#include "spot/spot_test_host.h"

using namespace spot_test;
using Project = SpotWeldProjectProgramNodeContribution;
using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;

namespace {

// Sorting makes the comparison independent of the order in which the project reports its numbers.
// Duplicates are not removed here, so a title present twice must already be counted once by the
// project.
std::vector<short> sorted(QList<short> numbers)
{
    std::vector<short> result(numbers.begin(), numbers.end());
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

// A project below a weld program root, in a host without installation.
class SpotWeldProjectTest : public ::testing::Test
{
protected:
    SpotWeldProjectTest()
        : root(host.addRoot())
        , tree(host.addProject(root))
        , project(SpotHost::of<Project>(tree))
    {
        // Steps recorded while the tree was built are dropped, so a test that finds something to
        // undo knows that its own edit put it there.
        host.host.undoStack()->clear();
    }

    // A child whose title the test chooses.
    void addTitled(const std::string& title)
    {
        // The child is a spot point whatever its title says. A child titled Transition_1 is thus
        // still a spot, which shows that the numbers are read from the title and not from the kind
        // of node.
        const auto child = tree->addChild(host.make<SpotProgramNodeService>());
        SpotHost::of<SpotProgramNodeContribution>(child)->setNodeName(title);
    }

    SpotHost host;
    std::shared_ptr<TreeNode> root;
    std::shared_ptr<TreeNode> tree;
    std::shared_ptr<Project> project;
};

TEST_F(SpotWeldProjectTest, NewProjectWithoutInstallationKeepsItsDefaultsAndHasNoChild)
{
    EXPECT_TRUE(tree->getChildren().empty());
    EXPECT_EQ(project->getTitle(), "SpotWeldProject_0");
    // The project counts as defined even without children, although its script is then empty.
    EXPECT_TRUE(project->isDefined());
    EXPECT_DOUBLE_EQ(project->standardSpotTime, 1.0);
    EXPECT_DOUBLE_EQ(project->standardSpotVoltage, 1.4);
    EXPECT_DOUBLE_EQ(project->standardSpotCurrent, 10.0);
    EXPECT_DOUBLE_EQ(project->standardLaserSpotTime, 1.0);
    EXPECT_DOUBLE_EQ(project->standardLaserPeakPower, 10.0);
    EXPECT_DOUBLE_EQ(project->standardLaserScanningFrequency, 1.0);
    EXPECT_TRUE(SpotHost::scriptOf(tree).empty());
    EXPECT_EQ(project->getWeldTreeNode(), root);
}

TEST_F(SpotWeldProjectTest, ChildNumbersComeFromTheTitles)
{
    // spots and transitions hold the expected numbers in ascending order, since the results are
    // sorted before they are compared.
    struct Case
    {
        std::vector<std::string> titles;
        std::vector<short> spots;
        std::vector<short> transitions;
    };
    // A title counts if it contains the basic name anywhere, and its number is what follows the
    // last "_". So My_SpotPoint_5 gives 5, SpotPoint_Transition_2 gives 2 under both names, and
    // two titles SpotPoint_3 give a single 3.
    const std::vector<Case> cases{
        {{"SpotPoint_0", "SpotPoint_3", "Transition_1", "SpotPoint_3"}, {0, 3}, {1}},
        {{"My_SpotPoint_5"}, {5}, {}},
        {{"SpotPoint_Transition_2"}, {2}, {2}},
        // No number after the last "_": counted nowhere, the others still are.
        {{"SpotPoint_x", "SpotPoint", "SpotPoint_1"}, {1}, {}},
        {{"Corner_2"}, {}, {}},
        {{}, {}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The cases share one project, so the children of the previous case must go first or their
        // titles would be counted again.
        for (const auto& child : tree->getChildren())
            tree->removeChild(child);
        for (const auto& title : cases[i].titles)
            addTitled(title);
        EXPECT_EQ(sorted(project->getExistAllNumberNameByBasicName("SpotPoint")), cases[i].spots) << "case " << i;
        EXPECT_EQ(sorted(project->getExistAllNumberNameByBasicName("Transition")), cases[i].transitions)
            << "case " << i;
        // A basic name that no title contains gives an empty list, even when other children carry
        // numbers.
        EXPECT_TRUE(project->getExistAllNumberNameByBasicName("Approach").isEmpty()) << "case " << i;
    }
}

// Number 4 would be reported if the project searched its whole subtree; it looks at its direct
// children and does not go into folders.
TEST_F(SpotWeldProjectTest, SpotInAFolderBelowTheProjectIsNotCounted)
{
    const auto folder = tree->addChild(host.host.programModel()->createFolderNode());
    const auto spot = folder->addChild(host.make<SpotProgramNodeService>());
    SpotHost::of<SpotProgramNodeContribution>(spot)->setNumber(4);
    EXPECT_TRUE(project->getExistAllNumberNameByBasicName("SpotPoint").isEmpty());
}

// A setter writes the field that belongs to the given welding type. setSpotTime has one for each
// type, while the voltage has none for the laser and the peak power none for the arc, so those two
// calls change nothing.
TEST_F(SpotWeldProjectTest, StandardValuesAreOneStepEachForTheirWeldingType)
{
    struct Case
    {
        std::string action;
        std::function<void(Project&)> edit;
        std::vector<double> after; // time, voltage, current, laser time, peak power, scanning frequency
    };
    const std::vector<Case> cases{
        {"set_spot_time", [](Project& p) { p.setSpotTime(ARC_WELDING, 2); }, {2, 1.4, 10, 1, 10, 1}},
        {"set_spot_time", [](Project& p) { p.setSpotTime(LASER_WELDING, 3); }, {1, 1.4, 10, 3, 10, 1}},
        {"set_spot_voltage", [](Project& p) { p.setSpotVoltage(ARC_WELDING, 20); }, {1, 20, 10, 1, 10, 1}},
        {"set_spot_voltage", [](Project& p) { p.setSpotVoltage(LASER_WELDING, 20); }, {1, 1.4, 10, 1, 10, 1}},
        {"set_spot_current", [](Project& p) { p.setSpotCurrent(ARC_WELDING, 200); }, {1, 1.4, 200, 1, 10, 1}},
        {"set_spot_peak_power", [](Project& p) { p.setSpotPeakPower(LASER_WELDING, 7); }, {1, 1.4, 10, 1, 7, 1}},
        {"set_spot_peak_power", [](Project& p) { p.setSpotPeakPower(ARC_WELDING, 7); }, {1, 1.4, 10, 1, 10, 1}},
        {"set_spot_scanning_frequence", [](Project& p) { p.setSpotScanningFrequency(LASER_WELDING, 4); },
            {1, 1.4, 10, 1, 10, 4}},
    };
    // The order must match that of Case::after, since the vectors are compared position by
    // position. The lambda reads the project anew on each call.
    const auto values = [this] {
        return std::vector<double>{project->standardSpotTime, project->standardSpotVoltage,
            project->standardSpotCurrent, project->standardLaserSpotTime, project->standardLaserPeakPower,
            project->standardLaserScanningFrequency};
    };
    // Taken before the first edit, these values serve both to recognise the cases that write
    // nothing and to check each undo.
    const std::vector<double> defaults = values();
    auto undo = host.host.undoStack();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].edit(*project);
        // Exact comparison of doubles works here because the same literals are stored and read
        // back without arithmetic.
        if (cases[i].after == defaults) {
            // Nothing written: the host keeps no empty step.
            EXPECT_FALSE(undo->canUndo()) << "case " << i;
            // No step was made, so there is none to undo; calling undo() below would fail.
            continue;
        }
        EXPECT_EQ(undo->undoActionName(), cases[i].action) << "case " << i;
        EXPECT_EQ(values(), cases[i].after) << "case " << i;
        // Each case expects to start from the defaults with an empty stack. If the undo failed,
        // the edit would leak into the following cases, so the test stops.
        ASSERT_TRUE(undo->undo());
        EXPECT_EQ(values(), defaults) << "case " << i;
    }
}

TEST_F(SpotWeldProjectTest, LoadedProjectKeepsItsValuesAndChildren)
{
    project->setSpotCurrent(ARC_WELDING, 150);
    // The number is set directly on the field, without touching the title, which makes the loaded
    // title show that it was rebuilt from the number.
    project->nodeGussNumberName = short(2);
    tree->addChild(host.make<SpotProgramNodeService>());

    // The directory and the file in it are deleted when dir goes out of scope, so it has to live
    // until loading is done.
    QTemporaryDir dir;
    const std::string path = dir.filePath("program.json").toStdString();
    host.host.saveProgram(path);
    host.host.loadProgram(path);

    // The project is the second child of the weld program root, which is the first node below the
    // top; hence at(0), then at(1).
    const auto loadedTree = host.top()->getChildren().at(0)->getChildren().at(1);
    const auto loaded = SpotHost::of<Project>(loadedTree);
    ASSERT_TRUE(loaded);
    // The title follows the number on loading.
    EXPECT_EQ(loaded->getTitle(), "SpotWeldProject_2");
    EXPECT_DOUBLE_EQ(loaded->standardSpotCurrent, 150);
    // A loaded project adds no spot point of its own.
    EXPECT_EQ(loadedTree->getChildren().size(), 1u);
}

TEST_F(SpotWeldProjectTest, RenameSurvivesLoading)
{
    // Unlike a numbered title, which is rebuilt from the number on loading, a name given by rename
    // has to come back as it was.
    project->rename("Front");
    QTemporaryDir dir;
    const std::string path = dir.filePath("program.json").toStdString();
    host.host.saveProgram(path);
    host.host.loadProgram(path);
    EXPECT_EQ(SpotHost::of<Project>(host.top()->getChildren().at(0)->getChildren().at(1))->getTitle(), "Front");
}

// The project's kind, not its title, numbers the points its children add:
// after a rename the next spot point still follows the largest number.
TEST_F(SpotWeldProjectTest, RenamedProjectStillNumbersTheAddedPoints)
{
    project->rename("Front");
    const auto first = tree->addChild(host.make<SpotProgramNodeService>());
    // With 3 as the largest number among the children, the next point must become 3 + 1 = 4, not 1
    // as a plain count of children would give.
    SpotHost::of<SpotProgramNodeContribution>(first)->setNumber(3);
    // The call is made on the spot, but the new point becomes its sibling: it appears below the
    // project, after the first one.
    SpotHost::of<SpotProgramNodeContribution>(first)->addSpotProgramNode();
    ASSERT_EQ(tree->getChildren().size(), 2u);
    EXPECT_EQ(SpotHost::of<SpotProgramNodeContribution>(tree->getChildren().at(1))->getTitle(), "SpotPoint_4");
}
