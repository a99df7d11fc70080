/*
 * Exercises a transition point of a spot-weld project: its defaults, its undo steps, its script,
 * the numbers given to added points, and saving and loading. Most tests share a fixture that
 * builds a weld program root, a project and one point in a new host, then clears the undo stack so
 * that a test meets its own steps there. They change the point either through its setters, where
 * undo names are checked, or by assigning its stored fields directly, then read back fields, tree
 * titles or script lines. The tests on missing roots and folders build their own tree, because the
 * fixture always places the point directly in a project.
 */
#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/folder_node.h>
#include <velk_scope/memory_feature_model.h>
#include <velk_scope/stored_feature.h>

#include "program_common/move_enumeration_texts.h"
#include "spot/spot_test_host.h"

using namespace spot_test;
using Transition = TransitionProgramNodeContribution;

TEST(MoveEnumerationTexts, KnownValuesAndTheFirstTextForOthers)
{
    // The text is converted while the table is built, so values of three different enumerations
    // fit one table of string pairs.
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // The casts 5, 7 and 9 reach the fallback: ConfigType(5) gives MOVE_J, the same text as
    // ConfigType(0), and does not fail.
    const std::vector<Case> cases{
        {to_string(MoveNode::ConfigType(0)), "MOVE_J"},
        {to_string(MoveNode::ConfigType(1)), "MOVE_L"},
        {to_string(MoveNode::ConfigType(5)), "MOVE_J"},
        {to_string(WaypointNode::MotionType(0)), "TIME_MOTION"},
        {to_string(WaypointNode::MotionType(1)), "JOINT_MOTION"},
        {to_string(WaypointNode::MotionType(2)), "TOOL_MOTION"},
        {to_string(WaypointNode::MotionType(7)), "TIME_MOTION"},
        {to_string(WaypointNode::BlendType(1)), "SHARED_BLEND"},
        {to_string(WaypointNode::BlendType(2)), "WAYPOINT_BLEND"},
        {to_string(WaypointNode::BlendType(9)), "NO_BLEND"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].text, cases[i].expected) << "case " << i;
}

// A transition point in a spot-weld project below a weld program root.
class TransitionNodeTest : public ::testing::Test
{
protected:
    // Each initializer uses the one before it, so this relies on the members being declared in the
    // same order: host, root, project, tree, node.
    TransitionNodeTest()
        : root(host.addRoot())
        , project(host.addProject(root))
        , tree(project->addChild(host.make<TransitionProgramNodeService>()))
        , node(SpotHost::of<Transition>(tree))
    {
        // Steps left over from building the tree would make canUndo() true after a test has undone
        // its single edit.
        host.host.undoStack()->clear();
    }

    // Appends a sibling with a chosen number, so that a test can leave gaps in the numbering.
    std::shared_ptr<TreeNode> addTransition(short number)
    {
        auto added = project->addChild(host.make<TransitionProgramNodeService>());
        SpotHost::of<Transition>(added)->setNumber(number);
        return added;
    }

    // Must stay the first member: the others are built from it, and being destroyed last it
    // outlives the pointers into its tree.
    SpotHost host;
    std::shared_ptr<TreeNode> root;
    std::shared_ptr<TreeNode> project;
    std::shared_ptr<TreeNode> tree;
    std::shared_ptr<Transition> node;
};

TEST_F(TransitionNodeTest, NewNodeReadsItsDefaults)
{
    EXPECT_EQ(node->getTitle(), "Transition_0");
    EXPECT_EQ(node->identity().basicName(), "Transition");
    EXPECT_FALSE(node->isDefined());
    // The stored fields are wrappers, so the tests convert them explicitly to the plain type
    // before comparing.
    EXPECT_FALSE(bool(node->nodeReachable));
    EXPECT_EQ(std::string(node->motionMethod), "MOVE_J");
    EXPECT_EQ(std::string(node->blendType), "NO_BLEND");
    EXPECT_EQ(std::string(node->motionType), "JOINT_MOTION");
    // "0" marks a point never taught. Teaching in the base feature stores an empty text instead,
    // so the two states can be told apart.
    EXPECT_EQ(std::string(node->inverseSolutionOfCoordinateSystem), "0");
    // The radius has a value although the blend type is NO_BLEND; the script writes 0 until a
    // blend is chosen.
    EXPECT_DOUBLE_EQ(node->blendRadius, 0.02);
    EXPECT_DOUBLE_EQ(node->cartesianSpeed, 0.25);
    EXPECT_DOUBLE_EQ(node->cartesianAcceleration, 1.2);
    // Stored at full precision; the script prints six significant digits, so this appears there as
    // 1.0472 and the acceleration below as 1.39626.
    EXPECT_DOUBLE_EQ(node->jointSpeed, 1.0471975511965976);
    EXPECT_DOUBLE_EQ(node->jointAcceleration, 1.3962634015954636);
}

TEST_F(TransitionNodeTest, EachEditIsOneNamedUndoStep)
{
    // A row whose before and after differ must give exactly one step with the given name. A row
    // where they are equal expects the value read to stay as it was.
    struct Case
    {
        std::string action;
        std::function<void(Transition&)> edit;
        std::function<std::string(Transition&)> read;
        std::string before;
        std::string after;
    };
    // Ten significant digits make the joined texts comparable: 1.0471975511965976 becomes
    // 1.047197551.
    const auto number = [](double v) { return QString::number(v, 'g', 10).toStdString(); };
    // The speed and acceleration rows read the linear and the joint value together, so an edit
    // that reaches the wrong one of the pair shows up. MOVE_L with 0.3 must give
    // "0.3/1.047197551", leaving the joint speed alone.
    const std::vector<Case> cases{
        {"set_speed", [](Transition& t) { t.setSpeed(MoveNode::MOVE_L, 0.3); },
            [&](Transition& t) { return number(t.cartesianSpeed) + "/" + number(t.jointSpeed); }, "0.25/1.047197551",
            "0.3/1.047197551"},
        {"set_speed", [](Transition& t) { t.setSpeed(MoveNode::MOVE_J, 0.5); },
            [&](Transition& t) { return number(t.cartesianSpeed) + "/" + number(t.jointSpeed); }, "0.25/1.047197551",
            "0.25/0.5"},
        {"set_acceleration", [](Transition& t) { t.setAcceleration(MoveNode::MOVE_L, 2.0); },
            [&](Transition& t) { return number(t.cartesianAcceleration) + "/" + number(t.jointAcceleration); },
            "1.2/1.396263402", "2/1.396263402"},
        {"set_acceleration", [](Transition& t) { t.setAcceleration(MoveNode::MOVE_J, 1.0); },
            [&](Transition& t) { return number(t.cartesianAcceleration) + "/" + number(t.jointAcceleration); },
            "1.2/1.396263402", "1.2/1"},
        // A move kind the host does not define records its step and writes nothing.
        {"set_speed", [](Transition& t) { t.setSpeed(MoveNode::ConfigType(5), 9.0); },
            [&](Transition& t) { return number(t.cartesianSpeed) + "/" + number(t.jointSpeed); }, "0.25/1.047197551",
            "0.25/1.047197551"},
        {"set_blend_radius", [](Transition& t) { t.setBlendRadius(0.005); },
            [&](Transition& t) { return number(t.blendRadius); }, "0.02", "0.005"},
        {"set_node_motionMethod", [](Transition& t) { t.setPushButtonMotionMethod(MoveNode::MOVE_L); },
            [](Transition& t) { return std::string(t.motionMethod); }, "MOVE_J", "MOVE_L"},
        {"set_node_motionMethod", [](Transition& t) { t.setPushButtonMotionMethod(MoveNode::ConfigType(4)); },
            [](Transition& t) { return std::string(t.motionMethod); }, "MOVE_J", "MOVE_J"},
        {"set_blend_type", [](Transition& t) { t.setRadioButtonBlendType(WaypointNode::WAYPOINT_BLEND); },
            [](Transition& t) { return std::string(t.blendType); }, "NO_BLEND", "WAYPOINT_BLEND"},
        {"set_motion_type", [](Transition& t) { t.setRadioButtonMotionType(WaypointNode::TOOL_MOTION); },
            [](Transition& t) { return std::string(t.motionType); }, "JOINT_MOTION", "TOOL_MOTION"},
        {"set_node_name", [](Transition& t) { t.setNodeName("Entry"); }, [](Transition& t) { return t.getTitle(); },
            "Transition_0", "Entry"},
    };
    auto undo = host.host.undoStack();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Every row expects the defaults, which holds because the previous row undid its edit. A
        // mismatch ends the test, since later rows would start from a wrong state too.
        ASSERT_EQ(c.read(*node), c.before) << "case " << i;
        c.edit(*node);
        if (c.before == c.after) {
            // Nothing written to this key (the host keeps no empty step;
            // another key may have changed).
            EXPECT_EQ(c.read(*node), c.after) << "case " << i;
            // Whether a step exists is left open here, but if there is one it must carry the right
            // name, and it is undone so that the next row starts clean.
            if (undo->canUndo()) {
                EXPECT_EQ(undo->undoActionName(), c.action) << "case " << i;
                undo->undo();
            }
            continue;
        }
        EXPECT_EQ(undo->undoActionName(), c.action) << "case " << i;
        EXPECT_EQ(c.read(*node), c.after) << "case " << i;
        ASSERT_TRUE(undo->undo());
        EXPECT_EQ(c.read(*node), c.before) << "case " << i;
        // After one undo the stack must be empty. An edit that recorded two steps would leave one
        // behind, and the user would have to undo twice.
        EXPECT_FALSE(undo->canUndo()) << "case " << i << ": more than one step";
    }
}

// Teaching changes the pose, joints, tool offset, reachable flag and feature inverse. They must go
// back together, or one undo would leave a point that is half taught.
TEST_F(TransitionNodeTest, TeachingIsOneStepThatUndoesTogether)
{
    // The arguments are the pose, the joint angles and the tool offset, in that order.
    node->setNodePose({0.5, -0.12, 0.3, 3.14, 0, 1.57}, {0, 1, 2, 0, 0, 0}, {0, 0, 0.1, 0, 0, 0});
    EXPECT_TRUE(node->isDefined());
    EXPECT_TRUE(bool(node->nodeReachable));
    EXPECT_EQ(std::vector<double>(node->nodeJoints), (std::vector<double>{0, 1, 2, 0, 0, 0}));
    // The base feature: no inverse to store.
    EXPECT_EQ(std::string(node->inverseSolutionOfCoordinateSystem), "");
    EXPECT_EQ(host.host.undoStack()->undoActionName(), "set_node_pose");

    ASSERT_TRUE(host.host.undoStack()->undo());
    EXPECT_FALSE(node->isDefined());
    EXPECT_FALSE(bool(node->nodeReachable));
    EXPECT_EQ(std::vector<double>(node->nodePose), std::vector<double>(6, 0.0));
    EXPECT_EQ(std::vector<double>(node->nodeJoints), std::vector<double>(6, 0.0));
    EXPECT_EQ(std::vector<double>(node->nodeTcpOffset), std::vector<double>(6, 0.0));
    // Back to "0" and not to the empty text, so the point reads as never taught again.
    EXPECT_EQ(std::string(node->inverseSolutionOfCoordinateSystem), "0");
}

// Compares all four lines: tool offset, pose variable, joint variable and move. In the move line
// the acceleration stands before the speed, as in "1.2, 0.25" for the linear defaults.
TEST_F(TransitionNodeTest, ScriptMovesToThePointWithTheChosenKindAndBlend)
{
    struct Case
    {
        std::string method;
        std::string blend;
        short number;
        std::string inverse;
        std::string moveLine;
    };
    // Both blending types write the stored default radius 0.02; the type changes nothing else in
    // the line. The first row uses number 2 to show that the variable names follow the number.
    const std::vector<Case> cases{
        {"MOVE_J", "NO_BLEND", 2, "",
            "moveJoint(inverseKinematics(Transition_2_q,Transition_2_p), 1.39626, 1.0472, 0, 0)"},
        {"MOVE_L", "WAYPOINT_BLEND", 0, "", "moveLine(Transition_0_p,1.2, 0.25, 0.02, 0)"},
        {"MOVE_L", "SHARED_BLEND", 0, "", "moveLine(Transition_0_p,1.2, 0.25, 0.02, 0)"},
        // Stopping at the point ignores the stored radius.
        {"MOVE_L", "NO_BLEND", 0, "", "moveLine(Transition_0_p,1.2, 0.25, 0, 0)"},
        // A point taught in a user feature goes through the stored inverse.
        {"MOVE_J", "NO_BLEND", 0, "0.1,0,0,0,0,0",
            "moveJoint(inverseKinematics(Transition_0_q,poseTrans({0.1,0,0,0,0,0},Transition_0_p)), 1.39626, 1.0472, "
            "0, 0)"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // The same node serves all rows and nothing is undone between them, so each row sets every
        // field it depends on.
        node->motionMethod = c.method;
        node->blendType = c.blend;
        node->inverseSolutionOfCoordinateSystem = c.inverse;
        node->setNumber(c.number);
        node->nodePose = std::vector<double>{0.5, -0.12, 0.3, 3.14, 0, 1.57};
        node->nodeJoints = std::vector<double>{0, -0.12, 1.57, 0.3, 1.57, 0};
        const std::string base = "Transition_" + std::to_string(c.number);
        const Lines expected{"setTcpOffset({0,0,0,0,0,0})", base + "_p = {0.5,-0.12,0.3,3.14,0,1.57}",
            base + "_q = {0,-0.12,1.57,0.3,1.57,0}", c.moveLine};
        EXPECT_EQ(SpotHost::scriptOf(tree), expected) << "case " << i;
    }
    // A move kind of neither word is none the node knows: it is refused
    // naming the key, where it was taken for the linear move.
    node->motionMethod = std::string("move_j");
    try {
        SpotHost::scriptOf(tree);
        ADD_FAILURE() << "the script was written";
    } catch (const std::exception& refusal) {
        EXPECT_NE(std::string(refusal.what())
                      .find("key 'motionMethod' holds the text \"move_j\", not \"MOVE_J\" or "
                            "\"MOVE_L\""),
            std::string::npos)
            << refusal.what();
    }
}

// The stored inverse is still "0" here, and it must not turn into a poseTrans call: the move uses
// the plain pose variable.
TEST_F(TransitionNodeTest, NeverTaughtPointWritesZeros)
{
    const Lines expected{"setTcpOffset({0,0,0,0,0,0})", "Transition_0_p = {0,0,0,0,0,0}",
        "Transition_0_q = {0,0,0,0,0,0}",
        "moveJoint(inverseKinematics(Transition_0_q,Transition_0_p), 1.39626, 1.0472, 0, 0)"};
    EXPECT_EQ(SpotHost::scriptOf(tree), expected);
}

// The new number is the highest one among the siblings plus one: 0, 1 and 3 give 4. The gap at 2
// is not filled, and counting the siblings would give 3, which is taken. The position is separate
// from the number: the new point stands directly behind the one it was added from.
TEST_F(TransitionNodeTest, AddedTransitionTakesTheNextNumberRightAfterThisOne)
{
    node->setNumber(0);
    addTransition(1);
    addTransition(3);
    node->addCurrentNode();
    EXPECT_EQ(host.host.undoStack()->undoActionName(), "add_transition");
    EXPECT_EQ(SpotHost::titles(project),
        (std::vector<std::string>{"Transition_0", "Transition_4", "Transition_1", "Transition_3"}));

    // A single undo takes the new node away again, with its number and position.
    ASSERT_TRUE(host.host.undoStack()->undo());
    EXPECT_EQ(SpotHost::titles(project), (std::vector<std::string>{"Transition_0", "Transition_1", "Transition_3"}));
}

// Spots have their own count: 0 and 2 give 3, and the transition's number plays no part. The spot
// also lands directly behind this point, ahead of the older spots.
TEST_F(TransitionNodeTest, AddedSpotIsNumberedAfterTheSpotsOfTheProject)
{
    SpotHost::of<SpotProgramNodeContribution>(project->addChild(host.make<SpotProgramNodeService>()))->setNumber(0);
    SpotHost::of<SpotProgramNodeContribution>(project->addChild(host.make<SpotProgramNodeService>()))->setNumber(2);
    node->addSpotNode();
    EXPECT_EQ(host.host.undoStack()->undoActionName(), "add_spot_point");
    EXPECT_EQ(SpotHost::titles(project),
        (std::vector<std::string>{"Transition_0", "SpotPoint_3", "SpotPoint_0", "SpotPoint_2"}));
}

// The project's kind, not its title, numbers its children: a rename
// leaves no two transitions with one number (one script variable).
TEST_F(TransitionNodeTest, ProjectRenamedByTheUserStillNumbersItsChildren)
{
    SpotHost::of<SpotWeldProjectProgramNodeContribution>(project)->rename("Door");
    node->addCurrentNode();
    EXPECT_EQ(SpotHost::titles(project), (std::vector<std::string>{"Transition_0", "Transition_1"}));
}

// Sets values that differ from the defaults, so that a key lost in the file would come back as its
// default and be noticed.
TEST_F(TransitionNodeTest, SavedAndLoadedProgramKeepsEveryKey)
{
    node->setNodePose({0.5, -0.12, 0.3, 3.14, 0, 1.57}, {1, 2, 3, 4, 5, 6}, {0, 0, 0.1, 0, 0, 0});
    node->setPushButtonMotionMethod(MoveNode::MOVE_L);
    node->setRadioButtonBlendType(WaypointNode::SHARED_BLEND);
    node->setRadioButtonMotionType(WaypointNode::TIME_MOTION);
    node->setBlendRadius(0.004);
    node->setSpeed(MoveNode::MOVE_L, 0.1);
    node->setAcceleration(MoveNode::MOVE_J, 0.7);
    node->setNumber(5);
    node->setNodeName("Corner");
    // Taken before saving; comparing the whole script afterwards covers pose, joints, number, move
    // kind and blend in one check.
    const Lines before = SpotHost::scriptOf(tree);

    QTemporaryDir dir;
    const std::string path = dir.filePath("program.json").toStdString();
    host.host.saveProgram(path);
    host.host.loadProgram(path);

    // The loaded point is looked up from the top, as the fixture's pointers were taken before
    // loading. The project is child 1 of the root, because another child stands at position 0.
    const auto loadedProject = host.top()->getChildren().at(0)->getChildren().at(1);
    const auto loadedTree = loadedProject->getChildren().at(0);
    const auto loaded = SpotHost::of<Transition>(loadedTree);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getTitle(), "Corner");
    EXPECT_TRUE(loaded->isDefined());
    EXPECT_EQ(std::string(loaded->motionType), "TIME_MOTION");
    EXPECT_EQ(std::vector<double>(loaded->nodeTcpOffset), (std::vector<double>{0, 0, 0.1, 0, 0, 0}));
    EXPECT_EQ(SpotHost::scriptOf(loadedTree), before);
}

// Without a weld program root above it the point cannot say where to go.
TEST(TransitionWithoutRoot, WritesNoMoveAndStoresNoFeature)
{
    // The point sits in a plain folder at the top of the program, so no weld program root is among
    // its parents.
    SpotHost host;
    const auto folder = host.top()->addChild(host.host.programModel()->createFolderNode());
    const auto tree = folder->addChild(host.make<TransitionProgramNodeService>());
    const auto node = SpotHost::of<Transition>(tree);
    node->setNodePose({1, 2, 3, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(node->isDefined());
    // Teaching still succeeds and defines the point, but the inverse keeps "0", where a root with
    // the base feature would have made it empty.
    EXPECT_EQ(std::string(node->inverseSolutionOfCoordinateSystem), "0");
    EXPECT_TRUE(node->getRunningPose().empty());
    EXPECT_TRUE(node->getRunningJointAngle().empty());

    // Adding a spot does not need a project: the folder holds no spot yet, so numbering starts at
    // 0.
    node->addSpotNode();
    EXPECT_EQ(SpotHost::titles(folder), (std::vector<std::string>{"Transition_0", "SpotPoint_0"}));
    // The folder's script covers both points, so neither the transition nor the new spot writes a
    // line.
    EXPECT_TRUE(SpotHost::scriptOf(folder).empty());
}

// Between the root and the point may stand anything: a folder in a project.
TEST(TransitionWithoutRoot, FindsTheRootThroughAFolder)
{
    SpotHost host;
    const auto project = host.addProject(host.addRoot());
    const auto folder = project->addChild(host.host.programModel()->createFolderNode());
    const auto tree = folder->addChild(host.make<TransitionProgramNodeService>());
    // Four lines mean the root was found; without one the script would be empty.
    ASSERT_EQ(SpotHost::scriptOf(tree).size(), 4u);
}

// Under a user feature the point is placed through the feature's inverse;
// without a controller to give it, the point must not run at the raw pose.
TEST_F(TransitionNodeTest, PointTaughtUnderAUserFeatureWithoutItsInverseStaysUndefined)
{
    host.host.featureModel()->addFeature(
        std::make_shared<StoredFeature>("Table", std::vector<double>{0.1, 0, 0, 0, 0, 0}));
    // The selection belongs to the root and must be made before teaching, since setNodePose works
    // out the inverse for the feature selected at that moment.
    SpotHost::of<WeldProgramNodeContribution>(root)->setFeatureSelection("Table");
    node->setNodePose({1, 2, 3, 0, 0, 0}, std::vector<double>(6, 0.0), std::vector<double>(6, 0.0));
    // This differs from a point without a root, which does become defined. Here a feature is known
    // but its inverse is not, so defined, reachable and the inverse all keep their untaught
    // values.
    EXPECT_FALSE(node->isDefined());
    EXPECT_FALSE(bool(node->nodeReachable));
    EXPECT_EQ(std::string(node->inverseSolutionOfCoordinateSystem), "0");
}
