// The safe, approach and exit points as nodes: what a new one holds, each
// recorded edit and its undo, numbering and placement of added points, the
// teach-in entries, the approach point's table of its children, and saving
// and loading a program.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>
#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/host_program_node.h>

#include "positioning_host.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"
#include "spot/spot/spot_program_node_service.h"

namespace positioning_test {
namespace {

using tesk::velk_scope::MoveNode;

// A host node with nothing but a title, standing in for the spot and
// transition points below an approach point.
class TitledNode : public ProgramNodeContribution
{
public:
    // The model is kept, not read here, because a test writes the title only after the node has
    // been created and placed in the tree.
    explicit TitledNode(std::shared_ptr<DataModel> model)
        : m_model(std::move(model))
    { }
    void openView() override { }
    void closeView() override { }
    // Read from the model on each call, so a title set later through dataOf shows at once. A node
    // whose title was never set answers SpotPoint_0.
    std::string getTitle() override { return m_model->get("title", std::string("SpotPoint_0")); }
    bool isDefined() override { return true; }
    // Adds no lines of its own and passes straight on to the children, so the node leaves no trace
    // in a script.
    void generateScript(std::shared_ptr<ScriptWriter> writer) override { writer->writeChildren(); }
    std::shared_ptr<DataModel> m_model;
};

// Creates TitledNode for the reference host. What decides how an approach point sees these nodes
// is the name the service is registered under, not this class: the table test below registers it
// under the type name of the spot service.
class TitledNodeService : public ProgramNodeService
{
public:
    std::string getId() override { return "SpotPoint"; }
    std::string getTitle() override { return "Spot"; }
    std::string getIcon() override { return std::string(); }
    void configureContribution(std::shared_ptr<ProgramContributionConfiguration>) override { }
    // No view is needed, as the tests that use this service never open one; createNode ignores the
    // view it is handed.
    std::shared_ptr<ProgramNodeView> createView(std::shared_ptr<ViewApiProvider>) override { return nullptr; }
    std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider>,
        std::shared_ptr<ProgramNodeView>, std::shared_ptr<DataModel> model,
        std::shared_ptr<ProgramCreationContext>) override
    {
        // The node shares the model the host made for it, the same one dataOf returns, which is
        // what lets a test rename it from outside.
        return std::make_shared<TitledNode>(std::move(model));
    }
};

// Gives the stored keys behind a node, for comparing them as JSON or writing them past the
// setters. This is the live model and not a copy, so a write is seen by the node at once. The cast
// result is used unchecked: pass only nodes that the reference host created.
std::shared_ptr<MemoryDataModel> dataOf(const std::shared_ptr<TreeNode>& node)
{
    return std::dynamic_pointer_cast<HostProgramNode>(node->getProgramNode())->dataModel();
}

// A program with one weld process and no installation, hence no controller. The tree accessors
// look their node up by position on each call, so they follow additions, undo and redo instead of
// holding on to one node.
class SinglePointNodes : public ::testing::Test
{
protected:
    // The order matters: addPattern builds the process through the root that insertRoot stores in
    // the host fixture, and takes the root's last child as the pattern.
    SinglePointNodes()
    {
        fixture.insertRoot();
        pattern = fixture.addPattern();
    }

    // The root makes its safe point on insertion, before any pattern exists, so it is the first
    // child.
    std::shared_ptr<TreeNode> safeTree() const { return fixture.rootTree->getChildren().at(0); }
    std::shared_ptr<TreeNode> approachTree() const { return pattern->getChildren().at(0); }
    // The last child, whichever that is: once an exit point has been added this means the new one.
    // A test that must keep working on Exit_0 has to hold its contribution from before.
    std::shared_ptr<TreeNode> exitTree() const { return pattern->getChildren().back(); }
    std::shared_ptr<ApproachProgramNodeContribution> approach() const
    {
        return PositioningHost::contributionAt<ApproachProgramNodeContribution>(approachTree());
    }
    std::shared_ptr<ExitProgramNodeContribution> exitPoint() const
    {
        return PositioningHost::contributionAt<ExitProgramNodeContribution>(exitTree());
    }
    std::shared_ptr<InitialProgramNodeContribution> safePoint() const
    {
        return PositioningHost::contributionAt<InitialProgramNodeContribution>(safeTree());
    }

    PositioningHost fixture;
    // Belongs to the tree built in the constructor. After loadProgram the tests fetch the nodes
    // again from the program model instead of using this.
    std::shared_ptr<TreeNode> pattern;
};

TEST_F(SinglePointNodes, NewWeldProgramHoldsUntaughtPointsWithTheirDefaults)
{
    EXPECT_EQ(PositioningHost::childTitles(pattern), (std::vector<std::string>{"Approach_0", "Weldstart_0", "Exit_0"}));
    // All three kinds share one set of defaults, read through their common base class, so the same
    // checks serve for each.
    for (const auto& tree : {safeTree(), approachTree(), exitTree()}) {
        const auto point = PositioningHost::contributionAt<SinglePointMoveContribution>(tree);
        SCOPED_TRACE(point->getTitle());
        EXPECT_FALSE(point->isDefined());
        EXPECT_TRUE(point->isMoveJ());
        EXPECT_FALSE(point->isMoveL());
        // Joint values are in radians: 1.0472 rad/s is 60 degrees per second, and 1.3963 rad/s²
        // below is 80 degrees per second squared. The linear values are in metres.
        EXPECT_DOUBLE_EQ(point->speed(MoveNode::MOVE_J), 1.0471975511965976);
        EXPECT_DOUBLE_EQ(point->acceleration(MoveNode::MOVE_J), 1.3962634015954636);
        EXPECT_DOUBLE_EQ(point->speed(MoveNode::MOVE_L), 0.25);
        EXPECT_DOUBLE_EQ(point->acceleration(MoveNode::MOVE_L), 1.2);
        EXPECT_DOUBLE_EQ(point->blend(MoveNode::MOVE_L), 0);
        EXPECT_FALSE(point->moveJToPointEnabled());
        EXPECT_FALSE(point->moveLToPointEnabled());
        // "0" marks a point that has no feature inverse yet. It differs from the empty text that a
        // point taught under the base feature gets.
        EXPECT_EQ(point->inverseText(), "0");
    }
    EXPECT_EQ(safePoint()->getTitle(), "SafePoint_0");
    // Of the three kinds the exit point is the one whose stop or blend choice is tested here, and
    // a new one starts with stop.
    EXPECT_TRUE(exitPoint()->stopSelected(MoveNode::MOVE_L));
    EXPECT_FALSE(exitPoint()->blendSelected(MoveNode::MOVE_J));
}

// Every setter is one undo step under its node type's action name; undoing
// it restores what was stored before.
TEST_F(SinglePointNodes, EachSetterIsOneUndoStepWithItsActionName)
{
    struct Case
    {
        const char* node;
        // Takes the common base class, so one table can hold edits of all three node kinds.
        std::function<void(SinglePointMoveContribution&)> edit;
        const char* action;
        std::vector<std::pair<std::string, bool>> flags; // bool keys after the edit
        std::vector<std::pair<std::string, double>> numbers; // double keys after the edit
    };
    // The action names belong to the node kind and are not uniform: setSpeed records "set_acc" on
    // approach and exit points but "set_speed" on the safe point, and the move type has a
    // different name on each. The paired flags exclude each other, so clearing one sets its
    // partner: setPbnMoveType(MOVE_J, false) leaves pbnMovejSelect false and pbnMovelSelect true.
    const std::vector<Case> cases{
        {"approach", [](auto& n) { n.setAcc(MoveNode::MOVE_L, 2.0); }, "set_acc", {}, {{"approachMovelAcc", 2.0}}},
        {"approach", [](auto& n) { n.setSpeed(MoveNode::MOVE_J, 0.5); }, "set_acc", {}, {{"approachMovejSpeed", 0.5}}},
        {"approach", [](auto& n) { n.setPbnMoveType(MoveNode::MOVE_J, false); }, "pbn_move_type_select",
            {{"pbnMovejSelect", false}, {"pbnMovelSelect", true}}, {}},
        {"approach", [](auto& n) { n.setRdoSpeedSelect(MoveNode::MOVE_L, true); }, "rdo_speed_clicked",
            {{"rdoMovelSpeedIsClicked", true}, {"rdoMovelTimeIsClicked", false}}, {}},
        {"approach", [](auto& n) { n.setShowName("Entry"); }, "approach_show_name_update", {}, {}},
        {"exit", [](auto& n) { n.setBlend(MoveNode::MOVE_L, 0.005); }, "set_acc", {}, {{"exitMovelBlend", 0.005}}},
        {"exit", [](auto& n) { n.setSpeed(MoveNode::MOVE_L, 0.1); }, "set_acc", {}, {{"exitMovelSpeed", 0.1}}},
        {"exit", [](auto& n) { n.setPbnMoveType(MoveNode::MOVE_L, true); }, "pbnMove_type_select",
            {{"pbnMovelSelect", true}, {"pbnMovejSelect", false}}, {}},
        {"exit", [](auto& n) { n.setRdoBlend(MoveNode::MOVE_J, true); }, "set_rdo_blend",
            {{"rdoMovejBlendIsClicked", true}, {"rdoMovejStopIsClicked", false}}, {}},
        {"exit", [](auto& n) { n.setRdoStop(MoveNode::MOVE_L, false); }, "set_rdo_stop",
            {{"rdoMovelStopIsClicked", false}, {"rdoMovelBlendIsClicked", true}}, {}},
        {"exit", [](auto& n) { n.setShowName("Leave"); }, "exit_show_name_update", {}, {}},
        {"safe", [](auto& n) { n.setAcc(MoveNode::MOVE_J, 1.0); }, "set_acc", {}, {{"initialMovejAcc", 1.0}}},
        {"safe", [](auto& n) { n.setSpeed(MoveNode::MOVE_L, 0.3); }, "set_speed", {}, {{"initialMovelSpeed", 0.3}}},
        {"safe", [](auto& n) { n.setPbnMoveType(MoveNode::MOVE_L, true); }, "set_pbn_move_type",
            {{"pbnMovelSelect", true}, {"pbnMovejSelect", false}}, {}},
        {"safe", [](auto& n) { n.setShowName("Home"); }, "set_initial_point_showname", {}, {}},
        {"safe",
            [](auto& n) {
                // The arguments are pose, joint angles and TCP offset, in that order. Teaching
                // also switches on both "move to point" buttons, which the flags below check.
                n.setPose({1, 2, 3, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, {0, 0, 0.1, 0, 0, 0});
            },
            "set_pose",
            {{"initialPointIsDefine", true}, {"pbnMovejToPointEnable", true}, {"pbnMovelToPointEnable", true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.action);
        // Any name other than "approach" and "exit" selects the safe point.
        const auto tree = std::string(c.node) == "approach" ? approachTree()
            : std::string(c.node) == "exit"                 ? exitTree()
                                                            : safeTree();
        const auto point = PositioningHost::contributionAt<SinglePointMoveContribution>(tree);
        const auto model = dataOf(tree);
        // Taken anew for each case. As every case ends by undoing its edit, each starts from the
        // same untouched program.
        const auto before = model->toJson();
        const std::string titleBefore = point->getTitle();

        c.edit(*point);
        EXPECT_EQ(fixture.undo()->undoActionName(), c.action);
        // The fallback is the opposite of the expected value, so a key that was never written
        // fails the check instead of passing by default.
        for (const auto& [key, value] : c.flags)
            EXPECT_EQ(model->get(key, !value), value) << key;
        // No case expects -1, so here too a missing key shows up as a failure.
        for (const auto& [key, value] : c.numbers)
            EXPECT_DOUBLE_EQ(model->get(key, -1.0), value) << key;

        // A single undo has to bring back the whole model. An edit that recorded two steps, say
        // one for each flag of a pair, would leave a difference in the JSON.
        ASSERT_TRUE(fixture.undo()->undo());
        EXPECT_EQ(model->toJson(), before);
        EXPECT_EQ(point->getTitle(), titleBefore);
    }
}

// A stored program holds each node type's values under that type's own key
// names; a program saved by an earlier version must load into the same
// fields.
TEST_F(SinglePointNodes, StoredValuesLoadFromEachNodeTypesKeyNames)
{
    struct Case
    {
        std::shared_ptr<TreeNode> tree;
        const char* movePrefix;
        // Kept apart from movePrefix because the safe point breaks the pattern: its name is stored
        // under "initialPointName", while the approach point uses "approachName" without "Point".
        const char* namePrefix;
    };
    const std::vector<Case> cases{
        {approachTree(), "approach", "approach"},
        {exitTree(), "exit", "exit"},
        {safeTree(), "initial", "initialPoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movePrefix);
        // For the approach point the keys come out as "approachMovelAcc" for the move values and
        // "approachPointPose" for the taught ones.
        const std::string move = c.movePrefix;
        const std::string point = move + "Point";
        const auto model = dataOf(c.tree);
        // Each number differs from the others, and the joints are the pose reversed, so a getter
        // that read a neighbouring key would return a visibly wrong value.
        model->set(move + "MovelAcc", 2.1);
        model->set(move + "MovelSpeed", 0.11);
        model->set(move + "MovelBlend", 0.003);
        model->set(move + "MovejAcc", 2.2);
        model->set(move + "MovejSpeed", 0.22);
        model->set(move + "MovejBlend", 0.004);
        model->set(point + "Pose", std::vector<double>{1, 2, 3, 4, 5, 6});
        model->set(point + "Joints", std::vector<double>{6, 5, 4, 3, 2, 1});
        model->set(point + "TcpOffset", std::vector<double>{0, 0, 0.1, 0, 0, 0});
        model->set(point + "IsDefine", true);

        // The contribution existed before the keys were written, so its getters have to answer
        // from the model's present content and not from values taken at creation.
        const auto node = PositioningHost::contributionAt<SinglePointMoveContribution>(c.tree);
        EXPECT_DOUBLE_EQ(node->acceleration(MoveNode::MOVE_L), 2.1);
        EXPECT_DOUBLE_EQ(node->speed(MoveNode::MOVE_L), 0.11);
        EXPECT_DOUBLE_EQ(node->blend(MoveNode::MOVE_L), 0.003);
        EXPECT_DOUBLE_EQ(node->acceleration(MoveNode::MOVE_J), 2.2);
        EXPECT_DOUBLE_EQ(node->speed(MoveNode::MOVE_J), 0.22);
        EXPECT_DOUBLE_EQ(node->blend(MoveNode::MOVE_J), 0.004);
        EXPECT_EQ(node->pose(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(node->joints(), (std::vector<double>{6, 5, 4, 3, 2, 1}));
        EXPECT_EQ(node->tcpOffset(), (std::vector<double>{0, 0, 0.1, 0, 0, 0}));
        EXPECT_TRUE(node->isDefined());

        // The opposite direction: the setter has to write to the same key that a stored program
        // uses.
        node->setShowName("Renamed");
        EXPECT_EQ(model->get(std::string(c.namePrefix) + "Name", std::string()), "Renamed");
    }
}

// Nodes without the choice record nothing for it.
TEST_F(SinglePointNodes, SetterOfAChoiceTheNodeDoesNotOfferChangesNothing)
{
    // The safe point is given a stop, a blend and a speed choice, the approach point a blend
    // choice. None of these may reach the model or add to the undo history.
    const auto model = dataOf(safeTree());
    const auto before = model->toJson();
    // Compared with its earlier value and not with false, since building the program in the
    // fixture may have recorded steps already.
    const bool couldUndo = fixture.undo()->canUndo();
    safePoint()->setRdoStop(MoveNode::MOVE_L, true);
    safePoint()->setBlend(MoveNode::MOVE_L, 0.2);
    safePoint()->setRdoSpeedSelect(MoveNode::MOVE_L, false);
    approach()->setRdoBlend(MoveNode::MOVE_J, true);
    EXPECT_EQ(model->toJson(), before);
    EXPECT_EQ(fixture.undo()->canUndo(), couldUndo);
}

TEST_F(SinglePointNodes, TeachingIsOneStepThatUndoRevertsTogether)
{
    // setPose stores pose, joints, TCP offset, the defined flag and the two button flags. If they
    // were separate steps, one undo could leave a point marked as defined with half its data.
    const auto model = dataOf(approachTree());
    const auto before = model->toJson();
    approach()->setPose({0.5, 0, 0.3, 3.14, 0, 0}, {0, 1, 2, 3, 4, 5}, {0, 0, 0.2, 0, 0, 0});
    EXPECT_TRUE(approach()->isDefined());
    EXPECT_TRUE(approach()->moveJToPointEnabled());
    EXPECT_TRUE(approach()->moveLToPointEnabled());
    EXPECT_EQ(approach()->joints(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(approach()->tcpOffset(), (std::vector<double>{0, 0, 0.2, 0, 0, 0}));
    EXPECT_EQ(approach()->inverseText(), ""); // the base feature needs none
    EXPECT_EQ(fixture.undo()->undoActionName(), "set_pose");
    // Redo has to reproduce exactly this state, including the keys that teaching sets on the side.
    const auto taught = model->toJson();
    fixture.undo()->undo();
    EXPECT_EQ(model->toJson(), before);
    EXPECT_FALSE(approach()->isDefined());
    ASSERT_TRUE(fixture.undo()->redo());
    EXPECT_EQ(model->toJson(), taught);
}

// Under a user feature a point needs the feature's inverse; when the
// controller cannot give it (here: no controller at all) the point is not
// defined, so the program cannot run it with a wrong frame.
TEST_F(SinglePointNodes, TeachingUnderAUserFeatureWithoutItsInverseLeavesThePointUndefined)
{
    // The feature has to be selected before the point is taught, because setPose is what asks for
    // the inverse.
    fixture.addFeature("Plane_1", {0.1, 0, 0, 0, 0, 0});
    fixture.root->setFeatureSelection("Plane_1");
    approach()->setPose({0.5, 0, 0.3, 3.14, 0, 0}, {0, 1, 2, 3, 4, 5}, std::vector<double>(6, 0.0));
    EXPECT_FALSE(approach()->isDefined());
    EXPECT_EQ(approach()->inverseText(), "0");
    // The taught pose is kept even though the point counts as undefined; only the missing inverse
    // holds it back.
    EXPECT_EQ(approach()->pose(), (std::vector<double>{0.5, 0, 0.3, 3.14, 0, 0}));
}

TEST_F(SinglePointNodes, AddedApproachPointsAreNumberedAfterTheLargestAndPlacedNextToTheirOrigin)
{
    // Each new point goes directly behind the one it was added from. Both calls start at
    // Approach_0, so the second lands in front of the first and the order becomes 0, 2, 1.
    approach()->addNewApproachNode();
    EXPECT_EQ(fixture.undo()->undoActionName(), "add_new_approach");
    approach()->addNewApproachNode();
    EXPECT_EQ(PositioningHost::childTitles(pattern),
        (std::vector<std::string>{"Approach_0", "Approach_2", "Approach_1", "Weldstart_0", "Exit_0"}));
    // A gap is not reused: 0, 1, 2 in use with 1 renamed away -> 0 and 2 -> 3.
    PositioningHost::contributionAt<SinglePointMoveContribution>(pattern->getChildren().at(2))->setShowName("Corner");
    // With Approach_1 now called "Corner", 0 and 2 are in use. The next number is the largest plus
    // one, so 3, and the point again goes to index 1.
    approach()->addNewApproachNode();
    EXPECT_EQ(PositioningHost::title(pattern->getChildren().at(1)), "Approach_3");
    fixture.undo()->undo();
    EXPECT_EQ(PositioningHost::title(pattern->getChildren().at(1)), "Approach_2");
    // Redo must bring back the same number at the same place, not count afresh.
    ASSERT_TRUE(fixture.undo()->redo());
    EXPECT_EQ(PositioningHost::title(pattern->getChildren().at(1)), "Approach_3");
}

TEST_F(SinglePointNodes, AddedExitPointsGoToTheEndOfThePatternInOrder)
{
    // Held on purpose: after the first addition exitPoint() would return Exit_1. Unlike approach
    // points, exit points are appended to the pattern whichever one they are added from, so two
    // calls on Exit_0 still give the order 1, 2.
    const auto first = exitPoint();
    first->addNewExitNode();
    EXPECT_EQ(fixture.undo()->undoActionName(), "add_new_exit");
    first->addNewExitNode();
    EXPECT_EQ(PositioningHost::childTitles(pattern),
        (std::vector<std::string>{"Approach_0", "Weldstart_0", "Exit_0", "Exit_1", "Exit_2"}));
    // A dynamic_cast to void yields the address of the complete object, so the two pointers
    // compare equal for one object even when their static types are different base classes.
    EXPECT_EQ(dynamic_cast<const void*>(first->getWeldPattern().get()),
        dynamic_cast<const void*>(pattern->getProgramNode()->getProgramNodeContribution().get()));
}

TEST_F(SinglePointNodes, AddedSafePointsAreNumberedFromTheRootsSafePoints)
{
    struct Case
    {
        // Its length also sets how many safe points exist before the addition under test. An empty
        // list leaves the single SafePoint_0 with its name.
        std::vector<std::string> renameTo; // titles given to the existing safe points
        std::string added;
    };
    // Each case starts from one safe point, SafePoint_0, and adds further
    // ones before renaming.
    const std::vector<Case> cases{
        {{}, "SafePoint_1"},
        {{"SafePoint_0", "SafePoint_2"}, "SafePoint_3"},
        {{"SafePoint_0", "SafePoint_1"}, "SafePoint_2"},
        {{"SafePoint_a", "SafePoint_1"}, "SafePoint_0"}, // exactly 1..n in use: 0 is free
        {{"Home", "Park"}, "SafePoint_0"}, // none recognisable
        {{"SafePoint_x"}, "SafePoint_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        // A host of its own for each case, so numbers and names from the case before cannot
        // influence the result.
        PositioningHost fresh;
        fresh.insertRoot();
        auto first
            = PositioningHost::contributionAt<InitialProgramNodeContribution>(fresh.rootTree->getChildren().at(0));
        // Starts at 1 because the root already made one point. For an empty list the loop does not
        // run.
        for (std::size_t i = 1; i < c.renameTo.size(); ++i)
            first->addInitialPoint();
        // Renaming goes by position in the tree. No pattern was added to this host, so the
        // children here are safe points.
        const auto children = fresh.rootTree->getChildren();
        for (std::size_t i = 0; i < c.renameTo.size(); ++i)
            PositioningHost::contributionAt<SinglePointMoveContribution>(children.at(i))->setShowName(c.renameTo[i]);
        first->addInitialPoint();
        EXPECT_EQ(fresh.undo()->undoActionName(), "add_initial_point");
        // Index 1, because a new safe point goes directly behind the one it was added from, as
        // with approach points.
        EXPECT_EQ(PositioningHost::title(fresh.rootTree->getChildren().at(1)), c.added);
    }
}

TEST_F(SinglePointNodes, TeachInAddsTaughtPointsInOneUndoStep)
{
    const std::vector<double> pose{0.4, 0.1, 0.2, 3.14, 0, 0}, joints{1, 1, 1, 1, 1, 1}, offset{0, 0, 0.3, 0, 0, 0};
    // Creates the point and teaches it under a single action. The one undo below must therefore
    // remove the node altogether and not merely clear its taught values.
    approach()->addProximityPoints(pose, joints, offset);
    EXPECT_EQ(fixture.undo()->undoActionName(), "add_new_approach");
    const auto added = PositioningHost::contributionAt<ApproachProgramNodeContribution>(pattern->getChildren().at(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->getTitle(), "Approach_1");
    EXPECT_TRUE(added->isDefined());
    EXPECT_TRUE(added->moveJToPointEnabled());
    EXPECT_EQ(added->pose(), pose);
    EXPECT_EQ(added->joints(), joints);
    EXPECT_EQ(added->tcpOffset(), offset);
    fixture.undo()->undo();
    EXPECT_EQ(PositioningHost::childTitles(pattern), (std::vector<std::string>{"Approach_0", "Weldstart_0", "Exit_0"}));

    // The exit point's counterpart records "button_add_new_exit", a different action from the
    // "add_new_exit" of a plain addition.
    exitPoint()->buttonAddExitPoint(pose, joints, offset);
    EXPECT_EQ(fixture.undo()->undoActionName(), "button_add_new_exit");
    const auto exitAdded = PositioningHost::contributionAt<ExitProgramNodeContribution>(pattern->getChildren().back());
    EXPECT_EQ(exitAdded->getTitle(), "Exit_1");
    EXPECT_TRUE(exitAdded->isDefined());
    EXPECT_EQ(exitAdded->pose(), pose);
    fixture.undo()->undo();
    EXPECT_EQ(pattern->getChildren().size(), 3u);
}

TEST_F(SinglePointNodes, ApproachChildrenAreTabledByKindAndNumber)
{
    // This is the spot service's class name with its length in front, the form typeid gives under
    // the Itanium C++ ABI. The approach point thus takes the plain titled nodes for its own kind
    // of children.
    fixture.host.registerProgramNodeService("22SpotProgramNodeService", std::make_shared<TitledNodeService>());
    const auto own = approachTree();
    for (const char* title : {"SpotPoint_0", "SpotPoint_3", "SpotPoint_3", "SpotPoint_a", "Corner_2", "Transition_1"}) {
        const auto child = own->addChild(
            fixture.host.programModel()->getProgramNodeFactory()->createUserProgramNode("22SpotProgramNodeService"));
        // Possible after the child is in the tree, because TitledNode reads its title on every
        // call.
        dataOf(child)->set("title", std::string(title));
    }
    // The order of the returned numbers is not part of what is tested, so they are sorted in a
    // copy before comparing.
    auto sorted = [](QList<short> numbers) {
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    // The two SpotPoint_3 give one entry, and SpotPoint_a gives none as its suffix is not a
    // number: 0, 3, 3, a becomes 0, 3.
    EXPECT_EQ(sorted(approach()->getCurrentAllNumberNameByBasicName("SpotPoint")), (QList<short>{0, 3}));
    EXPECT_EQ(approach()->getCurrentAllNumberNameByBasicName("Transition"), QList<short>{1});
    // Corner_2 has the right form, but its basic name is not one of the known kinds.
    EXPECT_TRUE(approach()->getCurrentAllNumberNameByBasicName("Corner").isEmpty());
    EXPECT_EQ(approach()->getCurrentApproachChildrenNameInformation().size(), 4);
}

TEST_F(SinglePointNodes, SpotPointsAddedBelowAnApproachPointAreNumbered)
{
    // The real spot service, which the host fixture does not register by itself. It has to be in
    // place before addSpotNode can create a node.
    fixture.add<SpotProgramNodeService>();
    const auto own = approachTree();
    approach()->addSpotNode();
    EXPECT_EQ(fixture.undo()->undoActionName(), "add_spot_point");
    approach()->addSpotNode();
    EXPECT_EQ(PositioningHost::childTitles(own), (std::vector<std::string>{"SpotPoint_0", "SpotPoint_1"}));
    // The two additions are separate steps, so one undo takes away SpotPoint_1 alone.
    fixture.undo()->undo();
    EXPECT_EQ(own->getChildren().size(), 1u);
}

// The user's own names survive a reload; the plug-in's names are rebuilt
// from basic name and number, as is every other key.
TEST_F(SinglePointNodes, SavedProgramLoadsWithEveryKeyAndTheUsersNames)
{
    // The edits cover each kind of stored value: a taught pose, a move type, speeds, a user's
    // name, a blend choice and an acceleration, spread over all three kinds of point.
    approach()->setPose({0.5, 0, 0.3, 3.14, 0, 0}, {0, 1, 2, 3, 4, 5}, {0, 0, 0.2, 0, 0, 0});
    approach()->setPbnMoveType(MoveNode::MOVE_L, true);
    approach()->setSpeed(MoveNode::MOVE_L, 0.125);
    approach()->setShowName("Entry");
    approach()->addNewApproachNode(); // "Entry" no longer counts: the new one is Approach_0 again
    exitPoint()->setRdoBlend(MoveNode::MOVE_J, true);
    exitPoint()->setBlend(MoveNode::MOVE_J, 0.004);
    safePoint()->setAcc(MoveNode::MOVE_J, 0.7);

    std::vector<nlohmann::json> before;
    // The order is safe point, Entry, Approach_0, exit. The list built after loading must follow
    // the same order, as the two are compared element by element.
    for (const auto& tree : {safeTree(), pattern->getChildren().at(0), pattern->getChildren().at(1), exitTree()})
        before.push_back(dataOf(tree)->toJson());
    const auto script = fixture.host.generateScript();

    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("program.json").toStdString();
    fixture.host.saveProgram(path);
    fixture.host.loadProgram(path);

    // Fetched again from the program model, since the fixture's rootTree and pattern were set
    // before the load.
    const auto root = fixture.host.programModel()->getRootTreeNode()->getChildren().at(0);
    const auto loadedPattern = root->getChildren().back();
    EXPECT_EQ(PositioningHost::childTitles(loadedPattern),
        (std::vector<std::string>{"Entry", "Approach_0", "Weldstart_0", "Exit_0"}));
    std::vector<nlohmann::json> after;
    for (const auto& tree : {root->getChildren().at(0), loadedPattern->getChildren().at(0),
             loadedPattern->getChildren().at(1), loadedPattern->getChildren().back()})
        after.push_back(dataOf(tree)->toJson());
    EXPECT_EQ(after, before);
    // The script is compared as well as the keys, because names rebuilt on loading also end up in
    // its variables.
    EXPECT_EQ(fixture.host.generateScript(), script);
}

TEST_F(SinglePointNodes, NumberWrittenAfterCreationGivesTheTitleOnReload)
{
    // The root numbers the safe point it creates but leaves its title.
    dataOf(safeTree())->set("initialPointGussNumberName", 4);
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("program.json").toStdString();
    fixture.host.saveProgram(path);
    fixture.host.loadProgram(path);
    const auto root = fixture.host.programModel()->getRootTreeNode()->getChildren().at(0);
    // On loading, the title is put together from the basic name and the stored number, here 4,
    // giving SafePoint_4.
    EXPECT_EQ(PositioningHost::title(root->getChildren().at(0)), "SafePoint_4");
}

// A user interface in another language: the display names of the point kinds.
class TwoWordTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Texts from any other context stay untranslated: for a null string Qt goes on to the
        // source text.
        if (QByteArray(context) != "QObject")
            return QString();
        if (QByteArray(source) == "Approach")
            return QString::fromUtf8("\u63a5\u8fd1"); // two ideographs
        if (QByteArray(source) == "Exit")
            return QString::fromUtf8("\ucd9c\uad6c"); // two Hangul syllables
        return QString();
    }
    // The base class has no message file loaded and would report itself as empty, and
    // installTranslator returns false for an empty translator.
    bool isEmpty() const override { return false; }
};

// A program saved in one language and loaded in another takes the other
// language's names; script variables stay valid identifiers.
TEST_F(SinglePointNodes, NamesFollowTheLanguageOfTheUserInterface)
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("program.json").toStdString();
    // Saved before the translator is installed, so the names in the file come from the
    // untranslated interface.
    fixture.host.saveProgram(path);

    TwoWordTranslator translator;
    QCoreApplication::installTranslator(&translator);
    fixture.host.loadProgram(path);
    auto loadedPattern = fixture.host.programModel()->getRootTreeNode()->getChildren().at(0)->getChildren().back();
    EXPECT_EQ(PositioningHost::title(loadedPattern->getChildren().at(0)), "\u63a5\u8fd1_0");
    EXPECT_EQ(PositioningHost::title(loadedPattern->getChildren().back()), "\ucd9c\uad6c_0");
    // Each non-ASCII character becomes "u" and its hexadecimal code, while "_0" stays: U+63A5
    // U+8FD1 gives u63a5u8fd1_0. The pose variable then adds _p and the joint variable _q, both
    // zero here as the points are untaught.
    const auto approachLines = PositioningHost::scriptOf(loadedPattern->getChildren().at(0));
    ASSERT_EQ(approachLines.size(), 4u);
    EXPECT_EQ(approachLines[1], "u63a5u8fd1_0_p = {0,0,0,0,0,0}");
    EXPECT_EQ(PositioningHost::scriptOf(loadedPattern->getChildren().back()).at(2), "ucd9cuad6c_0_q = {0,0,0,0,0,0}");
    // Has to come before the next load, which is to build its names without a translation.
    QCoreApplication::removeTranslator(&translator);

    // The same file loaded once more gives Approach_0, so the displayed name depends on the
    // language at loading time and not on what was shown before.
    fixture.host.loadProgram(path);
    loadedPattern = fixture.host.programModel()->getRootTreeNode()->getChildren().at(0)->getChildren().back();
    EXPECT_EQ(PositioningHost::title(loadedPattern->getChildren().at(0)), "Approach_0");
}

} // namespace
} // namespace positioning_test
