/*
 * Checks a spot point's node through its contribution object and the program tree, with no screen
 * involved: defaults, edits and their undo steps, numbering of added neighbours, script lines, and
 * a save and load round trip. The fixture builds a root, a project and one spot, then empties the
 * undo stack, so undo checks see what the test body did. Commands run on the contribution, and
 * results are read back from its stored values, from the titles of the parent's children or from
 * the script. Tests of a spot outside a project build their own host and tree.
 */
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

#include "spot/spot_test_host.h"

using namespace spot_test;
using Spot = SpotProgramNodeContribution;
using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;

// A spot point in a spot-weld project below a weld program root (no
// installation: the spot itself is left to the script tests).
class SpotNodeTest : public ::testing::Test
{
protected:
    // The initialisers run in the order the members are declared, and addSpot already uses host
    // and project. Declaring tree above either of them would run it on members that are not built
    // yet.
    SpotNodeTest()
        : root(host.addRoot())
        , project(host.addProject(root))
        , tree(addSpot(0))
        , node(SpotHost::of<Spot>(tree))
    {
        // Any step left over from building the tree would break checks that expect an empty stack.
        host.host.undoStack()->clear();
    }

    // Appends a spot at the end of the project and gives it its number, which makes the title: 2
    // yields SpotPoint_2.
    std::shared_ptr<TreeNode> addSpot(short number)
    {
        auto added = project->addChild(host.make<SpotProgramNodeService>());
        SpotHost::of<Spot>(added)->setNumber(number);
        return added;
    }

    // Declared first because the members below are made through it; for the same reason it is
    // destroyed last.
    SpotHost host;
    std::shared_ptr<TreeNode> root;
    std::shared_ptr<TreeNode> project;
    std::shared_ptr<TreeNode> tree;
    std::shared_ptr<Spot> node;
};

// Lengths are stored in metres: a blend radius of 0.02 is 20 mm and a speed of 0.25 is 250 mm/s.
// Other tests use these numbers as the value an undo must return to, so a changed default has to
// be carried through them.
TEST_F(SpotNodeTest, NewNodeReadsItsDefaults)
{
    EXPECT_EQ(node->getTitle(), "SpotPoint_0");
    EXPECT_EQ(node->identity().basicName(), "SpotPoint");
    EXPECT_FALSE(node->isDefined());
    EXPECT_TRUE(bool(node->chkSpotStandardParamClicked));
    EXPECT_EQ(std::string(node->blendType), "NO_BLEND");
    EXPECT_EQ(std::string(node->motionType), "TOOL_MOTION");
    EXPECT_EQ(int(node->stackedWidgetSelect), 0);
    EXPECT_DOUBLE_EQ(node->spotTime, 1.0);
    EXPECT_DOUBLE_EQ(node->spotVoltage, 1.4);
    EXPECT_DOUBLE_EQ(node->spotCurrent, 10.0);
    EXPECT_DOUBLE_EQ(node->laserSpotTime, 1.0);
    EXPECT_DOUBLE_EQ(node->spotPeakPower, 5.0);
    EXPECT_DOUBLE_EQ(node->spotScanningFrequency, 5.0);
    EXPECT_DOUBLE_EQ(node->blendRadius, 0.02);
    EXPECT_DOUBLE_EQ(node->cartesianSpeed, 0.25);
    EXPECT_DOUBLE_EQ(node->cartesianAcceleration, 1.2);
}

// All cases share one node and one undo stack, so a case has to take back its own edit before the
// next one starts. That also proves the single step: after one undo the old value is back and
// nothing more can be undone.
TEST_F(SpotNodeTest, EachEditIsOneNamedUndoStep)
{
    struct Case
    {
        // Compared letter by letter with the name on the undo stack, odd spellings included.
        std::string action;
        std::function<void(Spot&)> edit;
        // May read another key than edit writes, which is how a case shows that a neighbouring
        // value was left alone.
        std::function<double(Spot&)> read;
        double before;
        double after;
    };
    // Two cases make the same call, setSpotTime(LASER_WELDING, 3): one watches laserSpotTime go
    // from 1 to 3, the next watches spotTime stay at 1.
    const std::vector<Case> cases{
        {"set_speed", [](Spot& s) { s.setSpeed(0.1); }, [](Spot& s) { return double(s.cartesianSpeed); }, 0.25, 0.1},
        {"set_acceleration", [](Spot& s) { s.setAcceleration(2); },
            [](Spot& s) { return double(s.cartesianAcceleration); }, 1.2, 2},
        {"set_blend_radius", [](Spot& s) { s.setBlendRadius(0.004); }, [](Spot& s) { return double(s.blendRadius); },
            0.02, 0.004},
        {"set_spot_time", [](Spot& s) { s.setSpotTime(ARC_WELDING, 2); }, [](Spot& s) { return double(s.spotTime); }, 1,
            2},
        {"set_spot_time", [](Spot& s) { s.setSpotTime(LASER_WELDING, 3); },
            [](Spot& s) { return double(s.laserSpotTime); }, 1, 3},
        // The laser's time leaves the arc's alone.
        {"set_spot_time", [](Spot& s) { s.setSpotTime(LASER_WELDING, 3); }, [](Spot& s) { return double(s.spotTime); },
            1, 1},
        {"set_spot_voltage", [](Spot& s) { s.setSpotVoltage(ARC_WELDING, 20); },
            [](Spot& s) { return double(s.spotVoltage); }, 1.4, 20},
        // A value of the other welding type records its step and writes nothing.
        {"set_spot_voltage", [](Spot& s) { s.setSpotVoltage(LASER_WELDING, 20); },
            [](Spot& s) { return double(s.spotVoltage); }, 1.4, 1.4},
        {"set_spot_current", [](Spot& s) { s.setSpotCurrent(ARC_WELDING, 150); },
            [](Spot& s) { return double(s.spotCurrent); }, 10, 150},
        {"set_spot_peak_power", [](Spot& s) { s.setSpotPeakPower(LASER_WELDING, 8); },
            [](Spot& s) { return double(s.spotPeakPower); }, 5, 8},
        {"set_spot_peak_power", [](Spot& s) { s.setSpotPeakPower(ARC_WELDING, 8); },
            [](Spot& s) { return double(s.spotPeakPower); }, 5, 5},
        {"set_spot_scanning_frequence", [](Spot& s) { s.setSpotScanningFrequency(LASER_WELDING, 2); },
            [](Spot& s) { return double(s.spotScanningFrequency); }, 5, 2},
        {"set_stackec_widgth", [](Spot& s) { s.setPushButtonStackedWidgetSelect(1); },
            [](Spot& s) { return double(int(s.stackedWidgetSelect)); }, 0, 1},
    };
    auto undo = host.host.undoStack();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Stops at once if an earlier case left its value behind, since later results would then
        // mean nothing.
        ASSERT_DOUBLE_EQ(c.read(*node), c.before) << "case " << i;
        c.edit(*node);
        if (c.before == c.after) {
            // Nothing written to this key (the host keeps no empty step;
            // another key may have changed).
            EXPECT_DOUBLE_EQ(c.read(*node), c.after) << "case " << i;
            // Both outcomes occur. The laser voltage writes no key, so no step remains; the laser
            // time has written laserSpotTime, and its step must be taken back or the next case
            // starts with it on the stack.
            if (undo->canUndo()) {
                EXPECT_EQ(undo->undoActionName(), c.action) << "case " << i;
                undo->undo();
            }
            continue;
        }
        EXPECT_EQ(undo->undoActionName(), c.action) << "case " << i;
        EXPECT_DOUBLE_EQ(c.read(*node), c.after) << "case " << i;
        ASSERT_TRUE(undo->undo());
        EXPECT_DOUBLE_EQ(c.read(*node), c.before) << "case " << i;
        EXPECT_FALSE(undo->canUndo()) << "case " << i << ": more than one step";
    }
}

// Numbers outside the enum fall back to a fixed text: 7 becomes TIME_MOTION and 9 becomes
// NO_BLEND.
TEST_F(SpotNodeTest, ChoicesAreStoredAsTheirTexts)
{
    node->setRadioButtonMotionType(WaypointNode::JOINT_MOTION);
    EXPECT_EQ(std::string(node->motionType), "JOINT_MOTION");
    node->setRadioButtonMotionType(WaypointNode::MotionType(7));
    EXPECT_EQ(std::string(node->motionType), "TIME_MOTION");
    // NO_BLEND is the default, so another blend is stored first; otherwise the fallback could not
    // be told from no write at all.
    node->setRadioButtonBlendType(WaypointNode::WAYPOINT_BLEND);
    node->setRadioButtonBlendType(WaypointNode::BlendType(9));
    EXPECT_EQ(std::string(node->blendType), "NO_BLEND");
    EXPECT_EQ(host.host.undoStack()->undoActionName(), "set_blend_type");
}

// The three lists are pose, joints and tool offset. They are stored at the length given, together
// with the defined and reachable flags, in one undo step.
TEST_F(SpotNodeTest, TeachingStoresAnyLengthAndUndoesTogether)
{
    node->setNodePose({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    EXPECT_TRUE(bool(node->nodeIsDefined));
    EXPECT_TRUE(bool(node->nodeReachable));
    EXPECT_EQ(std::vector<double>(node->nodePose), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(node->isDefined()) << "taught as given, but three numbers are no pose to run";
    ASSERT_TRUE(host.host.undoStack()->undo());
    // This was false before the undo as well; the reachable flag and the offset, back to six
    // zeros, show that the whole step was reverted.
    EXPECT_FALSE(node->isDefined());
    EXPECT_FALSE(bool(node->nodeReachable));
    EXPECT_EQ(std::vector<double>(node->nodeTcpOffset), std::vector<double>(6, 0.0));
}

// The bound itself is not zero: 5e-10 counts as zero, 1e-9 does not, and the sign makes no
// difference.
TEST(SpotZeroTest, BelowOneBillionthIsZero)
{
    const std::vector<std::pair<double, bool>> cases{
        {5e-10, true}, {-5e-10, true}, {1e-9, false}, {-1e-9, false}, {0, true}};
    for (const auto& [value, zero] : cases)
        EXPECT_EQ(Spot::isZero(value), zero) << value;
}

// With 0 and 2 taken the new spot becomes 3: the gap at 1 stays open. Its place comes from the
// spot it was added from, not from its number, so it stands between 0 and 2.
TEST_F(SpotNodeTest, AddedSpotTakesTheNextNumberRightAfterThisOne)
{
    addSpot(2);
    node->addSpotProgramNode();
    EXPECT_EQ(host.host.undoStack()->undoActionName(), "add_spot_point");
    EXPECT_EQ(SpotHost::titles(project), (std::vector<std::string>{"SpotPoint_0", "SpotPoint_3", "SpotPoint_2"}));
    ASSERT_TRUE(host.host.undoStack()->undo());
    EXPECT_EQ(SpotHost::titles(project), (std::vector<std::string>{"SpotPoint_0", "SpotPoint_2"}));
}

// Each addition goes directly behind the spot, so the later Transition_1 pushes Transition_0 back.
// Spots do not count: SpotPoint_0 exists, yet the first transition is 0 too.
TEST_F(SpotNodeTest, AddedTransitionsAreNumberedFromZero)
{
    node->addTransitionProgramNode();
    node->addTransitionProgramNode();
    EXPECT_EQ(host.host.undoStack()->undoActionName(), "add_transition");
    EXPECT_EQ(SpotHost::titles(project), (std::vector<std::string>{"SpotPoint_0", "Transition_1", "Transition_0"}));
}

namespace {

// A node type the host will not make: its service refuses every node.
class RefusingService : public ProgramNodeService
{
public:
    std::string getId() override { return "Refused"; }
    std::string getTitle() override { return "Refused"; }
    std::string getIcon() override { return {}; }
    void configureContribution(std::shared_ptr<ProgramContributionConfiguration>) override { }
    std::shared_ptr<ProgramNodeView> createView(std::shared_ptr<ViewApiProvider>) override { return nullptr; }
    std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider>,
        std::shared_ptr<ProgramNodeView>, std::shared_ptr<DataModel>, std::shared_ptr<ProgramCreationContext>) override
    {
        // The refusal is an exception raised during creation. It must end inside the host or the
        // add command, because the test expects nothing to come out of the command.
        throw std::runtime_error("this node type is not available");
    }
};

} // namespace

// An add command whose node the host does not make leaves the program as it
// was, and the button's handler sees no exception.
TEST_F(SpotNodeTest, AddingANeighbourTheHostDoesNotMakeChangesNothing)
{
    struct Case
    {
        const char* what;
        // The name RefusingService is registered under, which is the type the add command asks
        // for.
        std::string refusedType;
        std::function<void(Spot&)> add;
    };
    const std::vector<Case> cases{
        {"spot", serviceTypeName<SpotProgramNodeService>(), [](Spot& spot) { spot.addSpotProgramNode(); }},
        {"transition", serviceTypeName<TransitionProgramNodeService>(),
            [](Spot& spot) { spot.addTransitionProgramNode(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A registration stays with its host, so each case takes a new one and leaves the
        // fixture's host alone.
        SpotHost refusing;
        const auto project = refusing.addProject(refusing.addRoot());
        // The spot has to exist before the next line: in the first case its own type is the one
        // refused from then on.
        const auto spot = SpotHost::of<Spot>(project->addChild(refusing.make<SpotProgramNodeService>()));
        refusing.host.registerProgramNodeService(c.refusedType, std::make_shared<RefusingService>());
        const auto before = SpotHost::titles(project);
        EXPECT_NO_THROW(c.add(*spot));
        EXPECT_EQ(SpotHost::titles(project), before);
    }
}

// The node's own name is part of the list; the transition standing between the two spots is
// skipped.
TEST_F(SpotNodeTest, SiblingSpotNamesLeaveOtherNodesOut)
{
    project->addChild(host.make<TransitionProgramNodeService>());
    addSpot(1);
    EXPECT_EQ(node->getExistSpotName(), (QList<QString>{"SpotPoint_0", "SpotPoint_1"}));
}

// The stored blend radius reaches the script when a blend is chosen: the default 0.02 is written
// for WAYPOINT_BLEND and SHARED_BLEND and becomes 0 for NO_BLEND. The two values before it are
// acceleration and speed.
TEST_F(SpotNodeTest, MoveIntoTheSpotStopsThereUnlessTheUserBlends)
{
    // Written straight to the key rather than through setNodePose, so the joints keep their zeros,
    // as the _q line shows.
    node->nodePose = std::vector<double>{0.5, -0.12, 0.3, 3.14, 0, 1.57};
    struct Case
    {
        std::string blendType;
        std::string moveLine;
    };
    const std::vector<Case> cases{
        // A spot fired while the robot blends past the point lands elsewhere.
        {"NO_BLEND", "moveLine(SpotPoint_0_p,1.2, 0.25, 0, 0)"},
        {"WAYPOINT_BLEND", "moveLine(SpotPoint_0_p,1.2, 0.25, 0.02, 0)"},
        {"SHARED_BLEND", "moveLine(SpotPoint_0_p,1.2, 0.25, 0.02, 0)"},
    };
    for (const Case& c : cases) {
        node->blendType = c.blendType;
        const Lines lines = SpotHost::scriptOf(tree);
        // Guards the fixed indexes below: offset, pose, joints, then the move.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "setTcpOffset({0,0,0,0,0,0})");
        EXPECT_EQ(lines[1], "SpotPoint_0_p = {0.5,-0.12,0.3,3.14,0,1.57}");
        EXPECT_EQ(lines[2], "SpotPoint_0_q = {0,0,0,0,0,0}");
        EXPECT_EQ(lines[3], c.moveLine) << c.blendType;
    }
}

// The values checked after loading differ from the defaults, so a key lost on the way would show,
// for example as 10 A instead of 120.
TEST_F(SpotNodeTest, SavedAndLoadedProgramKeepsEveryKey)
{
    node->setNodePose({0.5, -0.12, 0.3, 3.14, 0, 1.57}, {1, 2, 3, 4, 5, 6}, {0, 0, 0.1, 0, 0, 0});
    node->setSpotCurrent(ARC_WELDING, 120);
    node->setSpotTime(LASER_WELDING, 4);
    node->setPushButtonStackedWidgetSelect(1);
    node->setRadioButtonBlendType(WaypointNode::WAYPOINT_BLEND);
    node->chkSpotStandardParamClicked = false;
    node->setNumber(4);
    // A given name replaces the numbered title but not the number: both must come back, Left and
    // 4.
    node->setNodeName("Left");

    QTemporaryDir dir;
    const std::string path = dir.filePath("program.json").toStdString();
    host.host.saveProgram(path);
    host.host.loadProgram(path);

    // Loading replaces the program, so the spot is looked up again from the top: the root, the
    // project as its second child, then the project's first child.
    const auto loaded = SpotHost::of<Spot>(host.top()->getChildren().at(0)->getChildren().at(1)->getChildren().at(0));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getTitle(), "Left");
    EXPECT_EQ(loaded->identity().number(), 4);
    EXPECT_TRUE(loaded->isDefined());
    EXPECT_DOUBLE_EQ(loaded->spotCurrent, 120);
    EXPECT_DOUBLE_EQ(loaded->laserSpotTime, 4);
    EXPECT_EQ(int(loaded->stackedWidgetSelect), 1);
    EXPECT_EQ(std::string(loaded->blendType), "WAYPOINT_BLEND");
    EXPECT_FALSE(bool(loaded->chkSpotStandardParamClicked));
    EXPECT_EQ(std::vector<double>(loaded->nodeJoints), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

// The weld start and the approach point put spot points where no project
// stands above them; a spot point may also be moved anywhere by the user.
TEST(SpotOutsideAProject, WithoutRootWritesNeitherMoveNorSpot)
{
    SpotHost host;
    const auto folder = host.top()->addChild(host.host.programModel()->createFolderNode());
    const auto tree = folder->addChild(host.make<SpotProgramNodeService>());
    const auto node = SpotHost::of<Spot>(tree);
    // A full pose of six numbers, so the empty results below come from the missing root and not
    // from an untaught point.
    node->setNodePose({1, 2, 3, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(std::string(node->inverseSolutionOfCoordinateSystem), "0");
    EXPECT_TRUE(node->getRunningPose().empty());
    EXPECT_TRUE(SpotHost::scriptOf(tree).empty());
    // Adding a neighbour still works here, as it needs a parent but no root.
    node->addTransitionProgramNode();
    EXPECT_EQ(SpotHost::titles(folder), (std::vector<std::string>{"SpotPoint_0", "Transition_0"}));
}

// The new spot has its standard-values box on, which would select the project's values. Directly
// below the root there is no project, so spotValues returns the spot's own current, 99, as the
// first of its pair.
TEST(SpotOutsideAProject, OwnValuesStandInForTheMissingProjectValues)
{
    SpotHost host;
    const auto root = host.addRoot();
    const auto node = SpotHost::of<Spot>(root->addChild(host.make<SpotProgramNodeService>()));
    node->spotCurrent = 99.0;
    const auto values = node->spotValues(ARC_WELDING);
    EXPECT_DOUBLE_EQ(values.first, 99.0);
}

// The approach point and the weld start hold spot points of their own; a
// spot or transition added there is numbered among that parent's children.
TEST(SpotInAWeldPattern, AddedNodesAreNumberedAmongTheParentsChildren)
{
    SpotHost host;
    const auto root = host.addRoot();
    // Appends a weld pattern as the root's last child. The title checks below guard the order of
    // its first two children.
    SpotHost::of<WeldProgramNodeContribution>(root)->addWeldProcess();
    const auto pattern = root->getChildren().back();
    const auto approach = pattern->getChildren().at(0);
    const auto weldStart = pattern->getChildren().at(1);
    ASSERT_NE(SpotHost::titles(pattern).at(0).find("Approach"), std::string::npos);
    ASSERT_NE(SpotHost::titles(pattern).at(1).find("Weldstart"), std::string::npos);

    // The weld start numbers its spot points only; its transitions keep 0
    // (each point assigns its variables just before its own move).
    const std::vector<std::pair<std::shared_ptr<TreeNode>, std::vector<std::string>>> cases{
        {approach, {"SpotPoint_0", "Transition_1", "Transition_0", "SpotPoint_1"}},
        {weldStart, {"SpotPoint_0", "Transition_0", "Transition_0", "SpotPoint_1"}},
    };
    for (const auto& [parent, expected] : cases) {
        // At the approach point, spot 1 goes behind spot 0, transition 0 between them, and
        // transition 1 between spot 0 and transition 0. The weld start ends in the same order with
        // both transitions numbered 0.
        const auto first = parent->addChild(host.make<SpotProgramNodeService>());
        const auto spot = SpotHost::of<Spot>(first);
        spot->addSpotProgramNode();
        spot->addTransitionProgramNode();
        spot->addTransitionProgramNode();
        EXPECT_EQ(SpotHost::titles(parent), expected);
        // The root is found above the pattern: the spot moves.
        EXPECT_EQ(SpotHost::scriptOf(first).at(3).rfind("moveLine(SpotPoint_0_p,", 0), 0u);
    }
}
