// The robot script of the safe, approach and exit points: their four lines in
// every move type and feature, the values the lines take from the node and
// from the weld program root, and what a point writes where no root can
// place it.

#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/host_program_node.h>

#include "positioning_host.h"

namespace positioning_test {
namespace {

// One kind of single-point node: where it stands in a new weld program and
// its key and variable names.
struct PointKind
{
    const char* name;
    const char* variable; // script variable base of a new node
    const char* keyPrefix; // "approach", "exit", "initial"
    const char* pointPrefix; // "approachPoint", "exitPoint", "initialPoint"
    std::function<std::shared_ptr<TreeNode>(PositioningHost&, const std::shared_ptr<TreeNode>& pattern)> place;
};

std::shared_ptr<TreeNode> childOf(const std::shared_ptr<TreeNode>& parent, int position)
{
    return parent->getChildren().at(position);
}

const PointKind kKinds[] = {
    {"approach", "Approach_0", "approach", "approachPoint",
        [](PositioningHost&, const std::shared_ptr<TreeNode>& pattern) { return childOf(pattern, 0); }},
    {"exit", "Exit_0", "exit", "exitPoint",
        [](PositioningHost&, const std::shared_ptr<TreeNode>& pattern) { return childOf(pattern, 2); }},
    {"safe", "SafePoint_0", "initial", "initialPoint",
        [](PositioningHost& fixture, const std::shared_ptr<TreeNode>&) { return childOf(fixture.rootTree, 0); }},
};

class SinglePointScript : public ::testing::TestWithParam<PointKind>
{
protected:
    SinglePointScript()
    {
        fixture.insertRoot();
        pattern = fixture.addPattern();
        tree = GetParam().place(fixture, pattern);
        point = PositioningHost::contributionAt<SinglePointMoveContribution>(tree);
        model = std::dynamic_pointer_cast<HostProgramNode>(tree->getProgramNode())->dataModel();
    }

    std::string key(const std::string& suffix) const { return GetParam().keyPrefix + suffix; }
    std::string pointKey(const std::string& suffix) const { return GetParam().pointPrefix + suffix; }
    std::string var(const std::string& suffix) const { return GetParam().variable + suffix; }

    std::vector<std::string> script() const { return PositioningHost::scriptOf(tree); }

    PositioningHost fixture;
    std::shared_ptr<TreeNode> pattern;
    std::shared_ptr<TreeNode> tree;
    std::shared_ptr<SinglePointMoveContribution> point;
    std::shared_ptr<MemoryDataModel> model;
};

const std::vector<double> kPose{0.5, -0.12, 0.3, 3.14, 0, 1.57};
const std::vector<double> kJoints{0, -0.12, 1.57, 0.3, 1.57, 0};

TEST_P(SinglePointScript, TaughtPointInTheBaseFrameWritesOffsetPoseJointsAndMove)
{
    ASSERT_TRUE(point);
    EXPECT_EQ(point->getTitle(), GetParam().variable);
    point->setPose(kPose, kJoints, {0, 0, 0.1, 0, 0, 0});

    const std::string p = var("_p"), q = var("_q");
    EXPECT_EQ(script(),
        (std::vector<std::string>{
            "setTcpOffset({0,0,0,0,0,0})",
            p + " = {0.5,-0.12,0.3,3.14,0,1.57}",
            q + " = {0,-0.12,1.57,0.3,1.57,0}",
            "moveJoint(inverseKinematics(" + q + "," + p + "), 1.39626, 1.0472, 0, 0)",
        }));
}

// The move line by the stored values; the other lines stay as above.
TEST_P(SinglePointScript, MoveLineFollowsTypeTimeFlagAndBlend)
{
    point->setPose(kPose, kJoints, std::vector<double>(6, 0.0));
    const std::string p = var("_p"), q = var("_q");
    struct Case
    {
        const char* what;
        std::function<void(MemoryDataModel&)> store;
        std::string line;
    };
    const std::vector<Case> cases{
        {"MoveL defaults", [&](MemoryDataModel& m) { m.set("pbnMovejSelect", false); },
            "moveLine(" + p + ",1.2, 0.25, 0, 0)"},
        {"MoveL whatever pbnMovelSelect holds",
            [&](MemoryDataModel& m) {
                m.set("pbnMovejSelect", false);
                m.set("pbnMovelSelect", false);
            },
            "moveLine(" + p + ",1.2, 0.25, 0, 0)"},
        {"MoveL time without its flag",
            [&](MemoryDataModel& m) {
                m.set("pbnMovejSelect", false);
                m.set(key("MovelTime"), 2.5);
            },
            "moveLine(" + p + ",1.2, 0.25, 0, 0)"},
        {"MoveL time with its flag",
            [&](MemoryDataModel& m) {
                m.set("pbnMovejSelect", false);
                m.set(key("MovelTime"), 2.5);
                m.set("rdoMovelTimeIsClicked", true);
            },
            "moveLine(" + p + ",1.2, 0.25, 0, 2.5)"},
        {"MoveJ time without its flag", [&](MemoryDataModel& m) { m.set(key("MovejTime"), 2.5); },
            "moveJoint(inverseKinematics(" + q + "," + p + "), 1.39626, 1.0472, 0, 0)"},
        {"MoveJ blend is written as stored",
            [&](MemoryDataModel& m) {
                m.set(key("MovejBlend"), 0.01);
                m.set("rdoMovejStopIsClicked", true);
            },
            "moveJoint(inverseKinematics(" + q + "," + p + "), 1.39626, 1.0472, 0.01, 0)"},
        {"MoveL blend is written even when stopping",
            [&](MemoryDataModel& m) {
                m.set("pbnMovejSelect", false);
                m.set(key("MovelBlend"), 0.005);
                m.set("rdoMovelStopIsClicked", true);
            },
            "moveLine(" + p + ",1.2, 0.25, 0.005, 0)"},
        {"MoveJ speed and acceleration, six digits",
            [&](MemoryDataModel& m) {
                m.set(key("MovejSpeed"), 0.123456789);
                m.set(key("MovejAcc"), 12.3456789);
            },
            "moveJoint(inverseKinematics(" + q + "," + p + "), 12.3457, 0.123457, 0, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto saved = model->toJson();
        c.store(*model);
        const auto lines = script();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3], c.line);
        model->loadJson(saved, {});
    }
}

TEST_P(SinglePointScript, PoseIsExpressedInTheRootsFeature)
{
    fixture.addFeature("Plane_1", {0.1, 0.2, 0.3, 0, 0, 0});
    const std::string p = var("_p");
    struct Case
    {
        const char* feature;
        const char* storedInverse;
        std::string pose;
    };
    const std::vector<Case> cases{
        {"Base", "", p},
        {"Tool", "", p},
        {"Base", "-0.1,-0.2,-0.3,0,0,0", "poseTrans({-0.1,-0.2,-0.3,0,0,0}," + p + ")"},
        {"Plane_1", "-0.1,-0.2,-0.3,0,0,0", "poseTrans(Plane_1,poseTrans({-0.1,-0.2,-0.3,0,0,0}," + p + "))"},
        {"Plane_1", "", "poseTrans(Plane_1," + p + ")"},
        // A point never taught holds "0"; it must never become "{0}".
        {"Plane_1", "0", "poseTrans(Plane_1," + p + ")"},
        {"Base", "0", p},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " / " + c.storedInverse);
        fixture.root->setFeatureSelection(QString::fromLatin1(c.feature));
        model->set("inverseSolutionOfCoordinateSystem", std::string(c.storedInverse));
        const auto lines = script();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[3], "moveJoint(inverseKinematics(" + var("_q") + "," + c.pose + "), 1.39626, 1.0472, 0, 0)");
    }
    // Neither may a damaged text reach the script: the point would be welded
    // where the feature's frame does not put it. It is refused naming the key.
    for (const char* damaged : {"1,2,3", "0,0,0,0,0,nan", "0,0,0,0,0,x);halt("}) {
        SCOPED_TRACE(damaged);
        model->set("inverseSolutionOfCoordinateSystem", std::string(damaged));
        try {
            script();
            ADD_FAILURE() << "the script was written";
        } catch (const std::exception& refusal) {
            EXPECT_NE(std::string(refusal.what()).find("key 'inverseSolutionOfCoordinateSystem' holds the text"),
                std::string::npos)
                << refusal.what();
        }
    }
}

TEST_P(SinglePointScript, ToolOffsetIsTheRootsChoiceAtRunTime)
{
    fixture.host.tcpModel()->addTcp(std::make_shared<StoredTcp>("Torch", std::vector<double>{0, 0, 0.25, 0, 0, 0}));
    fixture.host.tcpModel()->setDefaultTcp("Torch");
    point->setPose(kPose, kJoints, {9, 9, 9, 9, 9, 9});
    EXPECT_EQ(script().at(0), "setTcpOffset({0,0,0.25,0,0,0})");
    fixture.root->setTcpSelection(fixture.root->getTcpNames().value(1)); // ignore the active TCP
    EXPECT_EQ(script().at(0), "setTcpOffset({0,0,0,0,0,0})");
}

TEST_P(SinglePointScript, RenamedPointKeepsItsScriptVariables)
{
    point->setShowName("Entry");
    EXPECT_EQ(point->getTitle(), "Entry");
    const auto lines = script();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].rfind(var("_p") + " = ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind(var("_q") + " = ", 0), 0u) << lines[2];
}

// The script text of a point never taught stays as it is; the host refuses
// to run it because the node is not defined.
TEST_P(SinglePointScript, UntaughtPointIsNotDefinedAndWritesZeroVectors)
{
    EXPECT_FALSE(point->isDefined());
    const auto lines = script();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], var("_p") + " = {0,0,0,0,0,0}");
    point->setPose(kPose, kJoints, std::vector<double>(6, 0.0));
    EXPECT_TRUE(point->isDefined());
}

TEST_P(SinglePointScript, ListOfAnotherLengthIsWrittenAsNotAWaypoint)
{
    model->set(pointKey("Pose"), std::vector<double>{1, 2, 3});
    EXPECT_EQ(script().at(1), var("_p") + " = this is not a waypoint!");
}

// A user may move a point out of its weld program: without a root there is
// no tool offset or frame to write, so the point writes no move, only its children.
TEST_P(SinglePointScript, PointOutsideAWeldProgramWritesNoMove)
{
    const auto outside
        = fixture.programRoot()->addChild(fixture.host.programModel()->getProgramNodeFactory()->createUserProgramNode(
            tree->getProgramNode()->getTypeName()));
    const auto moved = PositioningHost::contributionAt<SinglePointMoveContribution>(outside);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(PositioningHost::scriptOf(outside).empty());
    moved->setPose(kPose, kJoints, std::vector<double>(6, 0.0));
    EXPECT_TRUE(moved->isDefined());
    EXPECT_TRUE(moved->getRunningPose().empty());
    EXPECT_TRUE(moved->getRunningJointAngle().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, SinglePointScript, ::testing::ValuesIn(kKinds),
    [](const ::testing::TestParamInfo<PointKind>& info) { return std::string(info.param.name); });

} // namespace
} // namespace positioning_test
