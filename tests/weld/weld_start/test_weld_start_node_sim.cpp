// The weld start node: its process row on creation and reload, its recorded
// setters, what a saved program keeps, its children and its taught point.

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <velk_scope/host_program_node.h>

#include "weld_start_host.h"

using namespace weldstart_test;
using ConfigType = WeldStartProgramNodeContribution::ConfigType;

namespace {

// Each test starts from its own pattern with two arc rows in the table. The weld start is reached
// through two pointers: weldStart for its contribution and weldStartTree for its place in the
// tree. reload() has to replace both, together with the root and pattern pointers.
struct Fixture : WeldStartHost
{
    Fixture()
    {
        // Row 3 is the one a new node is expected to take; row 5 gives the tests a second existing
        // row to switch to.
        setArcRows({arcRow(3, 180, 22, 100, 18, 0.3), arcRow(5, 150, 20, 0, 0, 0)});
        buildPattern();
    }

    // Saves the program and loads it again; the weld start found anew.
    void reload()
    {
        // The directory is deleted when this goes out of scope, so it has to outlive both the save
        // and the load.
        QTemporaryDir dir;
        const std::string path = (dir.path() + "/program.json").toStdString();
        host.saveProgram(path);
        host.loadProgram(path);
        // The load builds new nodes, so pointers taken before it no longer belong to the program.
        // The weld program is expected as the root's first child; at(0) throws if the loaded
        // program has none.
        rootTree = host.programModel()->getRootTreeNode()->getChildren().at(0);
        root = contributionOf<WeldProgramNodeContribution>(rootTree);
        // Cleared first, so that a loaded program without a pattern fails the assertion below
        // instead of going on with the old tree.
        patternTree = nullptr;
        for (const auto& child : rootTree->getChildren()) {
            if (contributionOf<WeldPatternsProgramNodeContribution>(child))
                patternTree = child;
        }
        // ASSERT_TRUE leaves the function on failure, which is why reload() returns void; it also
        // guards the dereference in the next loop.
        ASSERT_TRUE(patternTree);
        for (const auto& child : patternTree->getChildren()) {
            if (auto start = contributionOf<WeldStartProgramNodeContribution>(child)) {
                weldStart = start;
                weldStartTree = child;
            }
        }
    }

    std::shared_ptr<TreeNode> child(const std::string& typeName) { return add(weldStartTree, typeName); }
    // The weld start's keys as the host keeps them.
    std::shared_ptr<MemoryDataModel> stored() const
    {
        // Gives the live model, not a snapshot: the setter test takes it once and reads it before
        // the edit, after it and after the undo. The result is null when either cast fails, so
        // callers that keep it check it first.
        const auto node = std::dynamic_pointer_cast<HostProgramNode>(weldStartTree->getProgramNode());
        return node ? std::dynamic_pointer_cast<MemoryDataModel>(node->dataModel()) : nullptr;
    }
    // The user's name for a seam node.
    static void retitle(const std::shared_ptr<TreeNode>& node, const std::string& title)
    {
        // Only linear and bind nodes are renamed; a node of another kind passes through both tests
        // and keeps its name without any error.
        if (auto linear = contributionOf<LinearProgramNodeContribution>(node))
            linear->identity().rename(title);
        else if (auto bind = contributionOf<BindProgramNodeContribution>(node))
            bind->identity().rename(title);
    }
};

} // namespace

TEST(WeldStartNode, ProcessRowOfANewAndOfAReloadedNode)
{
    Fixture f;
    EXPECT_EQ(f.weldStart->parameterID, 3) << "a node created new takes the installation's default row";

    // -1 means no row, and a load must not take it for a node that has yet to get its default. If
    // it did, the reloaded node would come back with row 3.
    f.weldStart->setParameterID(-1);
    f.reload();
    EXPECT_EQ(f.weldStart->parameterID, -1) << "a seam set to weld without a row keeps it after a reload";

    // A real row other than the default shows that the saved value is read back, not chosen again.
    f.weldStart->setParameterID(5);
    f.reload();
    EXPECT_EQ(f.weldStart->parameterID, 5);
}

TEST(WeldStartNode, DefinedOnlyWhenTaughtAndItsRowExists)
{
    Fixture f;
    EXPECT_FALSE(f.weldStart->isDefined()) << "never taught";
    // The arguments are the pose, the joints and the tool offset, in that order. Row 3 is in the
    // table, so the teaching alone turns the result to true.
    f.weldStart->setPose({0.5, 0, 0.2, 3.14, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0.1, 0, 0, 0});
    EXPECT_TRUE(f.weldStart->isDefined());

    // This replaces the whole table while the node still refers to row 3. The node itself is not
    // touched, so isDefined() must look at the table each time it is asked.
    f.setArcRows({arcRow(5, 150, 20, 0, 0, 0)});
    EXPECT_FALSE(f.weldStart->isDefined()) << "its row 3 was deleted: not run with a row of zeros";
    EXPECT_TRUE(f.weldStart->waitsForRow());

    // The row is still missing here, so only the switched-off arc can account for the changed
    // result.
    f.weldStart->setWhethereToArc(false);
    EXPECT_TRUE(f.weldStart->isDefined()) << "a seam without arc and without segments needs no row";
}

TEST(WeldStartNode, NameFollowsBasicNameAndNumber)
{
    Fixture f;
    EXPECT_EQ(f.weldStart->getTitle(), "Weldstart_0");
    // The given name replaces the whole title, number included: "Seam A", not "Seam A_0". One undo
    // brings the generated title back.
    f.weldStart->setShowName("Seam A");
    EXPECT_EQ(f.weldStart->getTitle(), "Seam A");
    EXPECT_EQ(f.undo()->undoActionName(), "set_weld_start_name");
    f.undo()->undo();
    EXPECT_EQ(f.weldStart->getTitle(), "Weldstart_0");
}

// One row of the setter test: the edit, the name its undo step must carry, and the keys it must
// leave changed. An empty list of keys means that the edit must leave the stored model as it was.
struct SetterCase
{
    const char* action;
    std::function<void(WeldStartProgramNodeContribution&)> edit;
    // Comparing JSON text also checks the stored type: a double 2.0 is written "2.0", while an
    // integer would be written "2".
    std::vector<std::pair<std::string, std::string>> changed; // key, value as JSON text
};

TEST(WeldStartNode, EachSetterIsOneUndoStepOnItsKeys)
{
    const ConfigType L = tesk::velk_scope::MoveNode::MOVE_L;
    const ConfigType J = tesk::velk_scope::MoveNode::MOVE_J;
    // Opposed buttons are stored as separate keys, so one setter has to write both:
    // setRdoTimeSelect(L, true) sets the time key and clears the speed key. Selecting MOVE_J on a
    // new node changes nothing, hence the empty list. The recorded name need not resemble the
    // method's: setMovetoEnable is expected under "set_blend".
    const SetterCase cases[] = {
        {"set_chk_whethere_to_arc_clicked", [](auto& n) { n.setWhethereToArc(false); },
            {{"chk_whethere_to_arc", "false"}}},
        {"set_cmb_weld_track", [](auto& n) { n.setCmbWeldTrackSelect(1); }, {{"cmb_weld_track", "1"}}},
        {"set_parameterID", [](auto& n) { n.setParameterID(5); }, {{"parameterID", "5"}}},
        {"set_pbn_weld_track_clicked", [](auto& n) { n.setPbnWeldTrackClicked(true); },
            {{"pbn_weld_track_select", "true"}, {"pbn_movel_select", "false"}}},
        {"set_pbn_move_type", [L](auto& n) { n.setPbnMoveType(L, false); },
            {{"pbn_movel_select", "false"}, {"pbn_weld_track_select", "true"}}},
        {"set_pbn_move_type", [J](auto& n) { n.setPbnMoveType(J, true); }, {}},
        {"set_acc", [](auto& n) { n.setAcc(static_cast<ConfigType>(2), 0.5); }, {{"weldstart_movel_acc", "0.5"}}},
        {"set_acc", [J](auto& n) { n.setAcc(J, 2.0); }, {{"weldstart_movej_acc", "2.0"}}},
        {"set_speed", [L](auto& n) { n.setSpeed(L, 0.1); }, {{"weldstart_movel_speed", "0.1"}}},
        {"set_speed", [J](auto& n) { n.setSpeed(J, 0.5); }, {{"weldstart_movej_speed", "0.5"}}},
        {"set_time", [L](auto& n) { n.setTime(L, 2.0); }, {{"weldstart_movel_time", "2.0"}}},
        {"set_blend", [J](auto& n) { n.setBlend(J, 0.01); }, {{"weldstart_movej_blend", "0.01"}}},
        {"set_blend", [L](auto& n) { n.setMovetoEnable(L, true); }, {{"pbn_movel_to_point_enable", "true"}}},
        {"set_rdo_speed_select", [J](auto& n) { n.setRdoSpeedSelect(J, false); },
            {{"rdo_movej_speed_is_clicked", "false"}, {"rdo_movej_time_is_clicked", "true"}}},
        {"set_rdo_time_select", [L](auto& n) { n.setRdoTimeSelect(L, true); },
            {{"rdo_movel_speed_is_clicked", "false"}, {"rdo_movel_time_is_clicked", "true"}}},
        {"set_rdo_stop_select", [L](auto& n) { n.setRdoStopSelect(L, false); },
            {{"rdo_movel_stop_is_clicked", "false"}, {"rdo_movel_blend_is_clicked", "true"}}},
        {"set_rdo_blend_select", [J](auto& n) { n.setRdoBlendSelect(J, true); },
            {{"rdo_movej_stop_is_clicked", "false"}, {"rdo_movej_blend_is_clicked", "true"}}},
    };
    for (const auto& c : cases) {
        // A new fixture for each case gives every edit the same starting values and keeps earlier
        // edits out of the comparison.
        Fixture f;
        auto model = f.stored();
        ASSERT_TRUE(model);
        const auto before = model->toJson();
        c.edit(*f.weldStart);
        // The case that changes no key makes no claim about the name of the undo step.
        if (!c.changed.empty()) {
            EXPECT_EQ(f.undo()->undoActionName(), c.action);
        }
        const auto after = model->toJson();
        for (const auto& [key, value] : c.changed) {
            // The check has to stop the test here, since reading a missing key from a const JSON
            // object with operator[] is undefined.
            ASSERT_TRUE(after.contains(key)) << c.action << " " << key;
            EXPECT_EQ(after[key]["value"].dump(), value) << c.action << " " << key;
        }
        // Nothing else changed.
        auto others = after;
        // The expected keys are taken out of both copies, so whatever remains must be equal. A
        // setter that also wrote an unlisted key would show up here.
        for (const auto& [key, value] : c.changed)
            others.erase(key);
        auto beforeOthers = before;
        for (const auto& [key, value] : c.changed)
            beforeOthers.erase(key);
        EXPECT_EQ(others, beforeOthers) << c.action;
        // A single undo must restore the whole model, including both keys of a setter that writes
        // a pair.
        f.undo()->undo();
        EXPECT_EQ(model->toJson(), before) << c.action << " undone";
    }
}

TEST(WeldStartNode, ReloadKeepsEveryKey)
{
    Fixture f;
    f.weldStart->setPose({0.5, 0.1, 0.2, 3.14, 0, 0}, {0, -1, 1.5, 0, 1.57, 0}, {0, 0, 0.1, 0, 0, 0});
    f.weldStart->setSpeed(tesk::velk_scope::MoveNode::MOVE_L, 0.1);
    f.weldStart->setAcc(tesk::velk_scope::MoveNode::MOVE_J, 2.0);
    f.weldStart->setParameterID(5);
    f.weldStart->setWhethereToArc(false);
    f.weldStart->setCmbWeldTrackSelect(1);
    f.weldStart->setShowName("Seam A");
    // This is a copy by value, so it outlasts the nodes that the load replaces. stored() has to be
    // called again afterwards to reach the new node's model.
    const auto before = f.stored()->toJson();
    f.reload();
    EXPECT_EQ(f.stored()->toJson(), before);
    // With the arc off and no segments no row is needed, so this rests on the taught point having
    // been loaded.
    EXPECT_TRUE(f.weldStart->isDefined());
}

TEST(WeldStartChildren, SegmentsAreToldApartByKindAndTitle)
{
    Fixture f;
    f.weldStart->addLinear();
    EXPECT_EQ(f.undo()->undoActionName(), "add_new_weld_start_no_param");
    f.weldStart->addCircular();
    EXPECT_EQ(f.undo()->undoActionName(), "add_new_circular_no_param");
    f.weldStart->addSpotPoint();
    EXPECT_EQ(f.undo()->undoActionName(), "add_spot_point");
    auto folder = f.host.programModel()->getProgramNodeFactory()->createFolderNode();
    auto folderTree = f.weldStartTree->addChild(folder);
    // Added straight to the tree, not through addLinear(), and then given a title that leaves a
    // gap after Linear_0.
    auto suppressed = f.child(serviceTypeName<LinearProgramNodeService>());
    Fixture::retitle(suppressed, "Linear_2");
    suppressed->setSuppressed(true);
    auto renamed = f.child(serviceTypeName<LinearProgramNodeService>());
    Fixture::retitle(renamed, "Linear_end");

    const auto children = f.weldStartTree->getChildren();
    ASSERT_EQ(children.size(), 6u);
    // The positions are 0 linear, 1 circular, 2 spot point, 3 folder, 4 the suppressed linear and
    // 5 the renamed one. Suppressed children stay in this map, unlike in the trajectory below.
    const auto byPosition = f.weldStart->getAllWeldSatrtChildren();
    EXPECT_EQ(byPosition.keys(), (QList<int>{0, 1, 2, 4, 5})) << "the folder takes a position but is no kind";
    EXPECT_EQ(byPosition.value(4), suppressed);

    auto linear = f.weldStart->getCurrentAllNumberNameByBasicName("Linear");
    // Sorted so that only the numbers count, not their order. Linear_0 gives 0, the suppressed
    // Linear_2 gives 2 and Linear_end gives nothing.
    std::sort(linear.begin(), linear.end());
    EXPECT_EQ(linear, (QList<short>{0, 2})) << "a title without a number adds none, and does not stop the count";
    EXPECT_EQ(f.weldStart->getCurrentAllNumberNameByBasicName("Circular"), (QList<short>{0}));
    EXPECT_EQ(f.weldStart->getCurrentAllNumberNameByBasicName("SpotPoint"), (QList<short>{0}));

    // The result is the child's position, not the number in its title: Linear_2 stands at position
    // 4. An unknown title gives 0.
    EXPECT_EQ(f.weldStart->getNodeInWeldStartTreeId("Linear_2"), 4);
    EXPECT_EQ(f.weldStart->getNodeInWeldStartTreeId("Linear_9"), 0);

    // Of the six children, the spot point, the folder and the suppressed linear drop out.
    // Linear_end stays, as its title plays no part.
    const auto trajectory = f.weldStart->getCurrentNodeAllWeldTrajectory();
    EXPECT_EQ(trajectory, (std::vector<std::shared_ptr<TreeNode>>{children[0], children[1], children[5]}))
        << "linear and circular by kind, suppressed ones left out";
    (void)folderTree;
}

TEST(WeldStartChildren, BindPointsCountOnlyInRegisteredFolders)
{
    Fixture f;
    auto registered = f.host.programModel()->getProgramNodeFactory()->createFolderNode();
    auto registeredTree = f.weldStartTree->addChild(registered);
    auto unregistered = f.host.programModel()->getProgramNodeFactory()->createFolderNode();
    auto unregisteredTree = f.weldStartTree->addChild(unregistered);
    Fixture::retitle(f.add(registeredTree, serviceTypeName<BindProgramNodeService>()), "BindPoint_0");
    Fixture::retitle(f.add(registeredTree, serviceTypeName<BindProgramNodeService>()), "BindPoint_3");
    Fixture::retitle(f.add(registeredTree, serviceTypeName<BindProgramNodeService>()), "BindPoint_x");
    // A linear in the registered folder shows that the names are collected from bind points only.
    f.add(registeredTree, serviceTypeName<LinearProgramNodeService>());
    Fixture::retitle(f.add(unregisteredTree, serviceTypeName<BindProgramNodeService>()), "BindPoint_7");

    EXPECT_TRUE(f.weldStart->getCurrentExistAllNameOfBindNode().empty())
        << "no folder registered yet (as after a load)";
    // Registration takes the folder's program node, not its tree node. From here on its bind
    // points are listed, while BindPoint_7 in the other folder stays out.
    f.weldStart->insertFolderChildren(registered);
    EXPECT_TRUE(f.weldStart->determineFolderContribution(registered));
    EXPECT_FALSE(f.weldStart->determineFolderContribution(unregistered));
    EXPECT_EQ(f.weldStart->getCurrentExistAllNameOfBindNode(),
        (std::vector<std::string>{"BindPoint_0", "BindPoint_3", "BindPoint_x"}));
    // BindPoint_x is among the names above but yields no number, so only 0 and 3 remain.
    EXPECT_EQ(f.weldStart->getAllBindGuessName(), (QList<short>{0, 3})) << "a renamed bind point has no number";
}

TEST(WeldStartChildren, AddingWithoutASegmentKindChangesNothing)
{
    Fixture f;
    // A linear kind whose service makes no node: the factory refuses the add.
    class NoNodeService : public StandInService
    {
    public:
        NoNodeService()
            : StandInService("Linear_0")
        { }
        std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider>,
            std::shared_ptr<ProgramNodeView>, std::shared_ptr<DataModel>,
            std::shared_ptr<ProgramCreationContext>) override
        {
            return nullptr;
        }
    };
    // Registered under the linear kind's own type name, so that addLinear() meets this service. It
    // comes after the fixture has built its pattern and so affects only later adds.
    f.host.registerProgramNodeService(serviceTypeName<LinearProgramNodeService>(), std::make_shared<NoNodeService>());
    EXPECT_NO_THROW(f.weldStart->addLinear());
    EXPECT_TRUE(f.weldStartTree->getChildren().empty());
    // A null node yields an empty pose and an empty name instead of an exception.
    EXPECT_EQ(f.weldStart->getWeldUserNodeEndPose(nullptr), (std::pair<std::vector<double>, std::string>{}));
}

TEST(WeldStartTaughtPoint, SetPoseStoresThePointAndEnablesTheMoves)
{
    Fixture f;
    const std::vector<double> pose{0.5, 0.1, 0.2, 3.14, 0, 0};
    const std::vector<double> joints{0, -1, 1.5, 0, 1.57, 0};
    const std::vector<double> tcp{0, 0, 0.1, 0, 0, 0};
    f.weldStart->setPose(pose, joints, tcp);
    EXPECT_EQ(f.undo()->undoActionName(), "set_pose");
    EXPECT_TRUE(f.weldStart->weldstart_is_define);
    EXPECT_TRUE(f.weldStart->pbn_movej_to_point_enable);
    EXPECT_TRUE(f.weldStart->pbn_movel_to_point_enable);
    // The fields are converted to plain vectors so that they compare by value with what was passed
    // in.
    EXPECT_EQ(std::vector<double>(f.weldStart->weldstart_pose), pose);
    EXPECT_EQ(std::vector<double>(f.weldStart->weldstart_joints), joints);
    EXPECT_EQ(std::vector<double>(f.weldStart->weldstart_tcp_offset), tcp);
    // The root's coordinate system at the time of teaching is stored along with the point.
    EXPECT_EQ(std::string(f.weldStart->inverseSolutionOfCoordinateSystem),
        f.root->obtainTheInverseCoordinateSystem().toStdString());
    f.undo()->undo();
    // Row 3 still exists, so the node is undefined only because the undo took the taught point
    // back.
    EXPECT_FALSE(f.weldStart->isDefined());
}

TEST(WeldStartTaughtPoint, ArcEndPointWithoutAMiddlePointChangesNothing)
{
    Fixture f;
    EXPECT_NO_THROW(f.weldStart->buttonAddArcEndPoint({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(f.weldStartTree->getChildren().empty());
    // The middle point creates the circular child, and the weld start keeps that child's program
    // node for the end point to complete. Without one, the end point above had nothing to fill.
    f.weldStart->buttonAddArcMiddlePoint({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    ASSERT_EQ(f.weldStartTree->getChildren().size(), 1u);
    EXPECT_EQ(f.weldStart->getNewCircularServiceCache(), f.weldStartTree->getChildren().at(0)->getProgramNode());
}

TEST(WeldStartChildren, NewSegmentsAreNumberedPerKind)
{
    Fixture f;
    f.weldStart->addLinear();
    f.weldStart->addLinear();
    f.weldStart->addCircular();
    f.weldStart->addLinear();
    f.weldStart->addCircular();
    std::vector<std::string> titles;
    for (const auto& child : f.weldStartTree->getChildren())
        titles.push_back(child->getProgramNode()->getProgramNodeContribution()->getTitle());
    // Each kind counts by itself, so the circular added between two linears does not advance the
    // linear numbers.
    EXPECT_EQ(titles, (std::vector<std::string>{"Linear_0", "Linear_1", "Circular_0", "Linear_2", "Circular_1"}));

    // Numbers 1 and 2 left after removing 0: the next one is 0 again.
    f.weldStartTree->removeChild(f.weldStartTree->getChildren().at(0));
    // Two linears remain, so numbering by their count would give a second Linear_2. The free
    // number 0 is used instead, and the new segment still goes to the back of the list.
    f.weldStart->addLinear();
    EXPECT_EQ(
        f.weldStartTree->getChildren().back()->getProgramNode()->getProgramNodeContribution()->getTitle(), "Linear_0");
}

TEST(WeldStartChildren, LinearAtTheRobotsPoseIsTaught)
{
    Fixture f;
    f.weldStart->addLinear(weld_common_datatype::welder_move::TAKE_CURRENT_POSE);
    EXPECT_EQ(f.undo()->undoActionName(), "add_new_linear_have_param");
    auto linear = Fixture::contributionOf<LinearProgramNodeContribution>(f.weldStartTree->getChildren().at(0));
    ASSERT_TRUE(linear);
    EXPECT_TRUE(linear->nodeIsDefine);
    EXPECT_TRUE(linear->endPositionReachable);
    // The taught pose must equal what the installation reports for the robot, so the robot has to
    // stand still between the add and this check.
    EXPECT_EQ(std::vector<double>(linear->endPose), f.install()->getRobotCurrentPose());
    EXPECT_EQ(std::vector<double>(linear->endTcpOffset), std::vector<double>(6, 0.0)) << "the tool offset is not taken";

    // Asking for no point leaves the segment untaught, yet it takes the next number from the same
    // series as the taught one.
    f.weldStart->addLinear(weld_common_datatype::welder_move::WITHOUT_POINT);
    auto plain = Fixture::contributionOf<LinearProgramNodeContribution>(f.weldStartTree->getChildren().at(1));
    EXPECT_FALSE(plain->nodeIsDefine);
    EXPECT_EQ(plain->getTitle(), "Linear_1");
}

TEST(WeldStartTaughtPoint, ArcMiddleAndEndPointsBuildCircularSegments)
{
    Fixture f;
    const std::vector<double> via{0.5, 0.1, 0.2, 3.14, 0, 0};
    const std::vector<double> end{0.6, 0.1, 0.2, 3.14, 0, 0};
    const std::vector<double> joints(6, 0.1);
    const std::vector<double> tcp(6, 0.0);
    f.weldStart->buttonAddArcMiddlePoint(via, joints, tcp);
    EXPECT_EQ(f.undo()->undoActionName(), "add_new_circular_middle_point");
    // A second middle point starts another arc instead of replacing the first one's via point. The
    // end point that follows goes to the newest arc, which leaves the first incomplete.
    f.weldStart->buttonAddArcMiddlePoint(via, joints, tcp);
    f.weldStart->buttonAddArcEndPoint(end, joints, tcp);
    EXPECT_EQ(f.undo()->undoActionName(), "add_new_circular_end_point");
    const auto children = f.weldStartTree->getChildren();
    ASSERT_EQ(children.size(), 2u);
    auto first = Fixture::contributionOf<CircularProgramNodeContribution>(children[0]);
    auto second = Fixture::contributionOf<CircularProgramNodeContribution>(children[1]);
    EXPECT_EQ(second->getTitle(), "Circular_1");
    EXPECT_FALSE(first->isDefined()) << "only its via point";
    EXPECT_EQ(std::vector<double>(second->viaPose), via);
    EXPECT_EQ(std::vector<double>(second->endPose), end);
    EXPECT_TRUE(second->nodeIsDefine);
    EXPECT_EQ(f.weldStart->getWeldUserNodeEndPose(children[1]->getProgramNode()).first, end);
    // Renamed by the user, even to another kind's name, it is still the arc it is.
    second->setNodeName("Linear seam end");
    ASSERT_EQ(second->getTitle(), "Linear seam end");
    EXPECT_EQ(f.weldStart->getWeldUserNodeEndPose(children[1]->getProgramNode()).first, end);

    // The kept child removed from the seam: a further end point changes nothing.
    f.weldStartTree->removeChild(children[1]);
    // The via point is passed as the end point on purpose: its x is 0.5 against the stored 0.6, so
    // a write to the removed arc would show. The test's own pointer keeps that contribution alive
    // for the check.
    EXPECT_NO_THROW(f.weldStart->buttonAddArcEndPoint(via, joints, tcp));
    EXPECT_EQ(std::vector<double>(second->endPose), end);
}
