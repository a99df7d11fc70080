// The safe, approach and exit points against the simulated controller: a
// point taught under a user feature keeps the feature's inverse from the
// controller's maths and is written relative to the feature; moving to a
// point asks the controller's inverse kinematics, which a vanished
// controller cannot give.

#include <cmath>

#include <gtest/gtest.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "installation/weld_installation_node.h"
#include "positioning_host.h"

namespace positioning_test {
namespace {

using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

std::vector<double> numbersOf(const std::string& text)
{
    std::vector<double> values;
    for (const QString& part : QString::fromStdString(text).split(','))
        values.push_back(part.toDouble());
    return values;
}

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance = 1e-9)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

class SinglePointOnController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        fixture.addInstallation();
        fixture.addFeature("Plane_1", {0.1, 0.2, 0.3, 0, 0, M_PI / 2});
        fixture.insertRoot();
        pattern = fixture.addPattern();
        approach = PositioningHost::contributionAt<SinglePointMoveContribution>(pattern->getChildren().at(0));
    }

    static ControllerSimProcess::Options simOptions()
    {
        ControllerSimProcess::Options options;
        options.binDir = ChildProcess::binDir();
        return options;
    }

    ControllerSimProcess sim{simOptions()};
    PositioningHost fixture;
    std::shared_ptr<TreeNode> pattern;
    std::shared_ptr<SinglePointMoveContribution> approach;
};

const std::vector<double> kPose{0.45, -0.1, 0.35, 3.14159, 0, 0};

TEST_F(SinglePointOnController, PointTaughtUnderAUserFeatureIsWrittenRelativeToIt)
{
    fixture.root->setFeatureSelection("Plane_1");
    approach->setPose(kPose, std::vector<double>(6, 0.0), std::vector<double>(6, 0.0));
    ASSERT_TRUE(approach->isDefined());
    // The inverse of the feature pose: x, y, z back through the quarter turn.
    expectNear(numbersOf(approach->inverseText()), {-0.2, 0.1, -0.3, 0, 0, -M_PI / 2});

    const auto lines = PositioningHost::scriptOf(pattern->getChildren().at(0));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3],
        "moveJoint(inverseKinematics(Approach_0_q,poseTrans(Plane_1,poseTrans({" + approach->inverseText()
            + "},Approach_0_p))), 1.39626, 1.0472, 0, 0)");
    // Through the feature and back: the point the robot was taught at.
    expectNear(approach->getRunningPose(), kPose, 1e-9);
}

TEST_F(SinglePointOnController, MovingToAPointUsesTheControllersInverseKinematics)
{
    const std::vector<double> joints{0.1, -0.4, 1.2, 0.2, 1.5, -0.3};
    sim.admin().setJointPositions(joints);
    const auto state = sim.admin().state()["robot"];
    const auto pose = state["tcp_pose"].get<std::vector<double>>();
    approach->setPose(pose, joints, std::vector<double>(6, 0.0));
    expectNear(approach->getRunningJointAngle(), joints, 1e-6);
}

// Without the controller there are no joint angles to move to; the point
// keeps what was taught and its script is unchanged.
TEST_F(SinglePointOnController, ControllerGoneGivesNoJointTargetButKeepsTheScript)
{
    fixture.root->setFeatureSelection("Plane_1");
    approach->setPose(kPose, std::vector<double>(6, 0.0), std::vector<double>(6, 0.0));
    const auto before = PositioningHost::scriptOf(pattern->getChildren().at(0));
    sim.kill();
    EXPECT_TRUE(approach->getRunningJointAngle().empty());
    EXPECT_TRUE(approach->isDefined());
    EXPECT_EQ(PositioningHost::scriptOf(pattern->getChildren().at(0)), before);
}

// The points switch no welder: their lines are the same in every welder
// form and with dry run on or off.
TEST_F(SinglePointOnController, LinesDoNotDependOnTheWelderForm)
{
    const auto install = std::dynamic_pointer_cast<WeldInstallationNode>(fixture.host.installationNode());
    ASSERT_TRUE(install);
    const std::vector<std::shared_ptr<TreeNode>> points{
        fixture.rootTree->getChildren().at(0), pattern->getChildren().at(0), pattern->getChildren().back()};
    std::vector<std::vector<std::string>> reference;
    for (const auto& point : points) {
        PositioningHost::contributionAt<SinglePointMoveContribution>(point)->setPose(
            kPose, std::vector<double>(6, 0.1), std::vector<double>(6, 0.0));
        reference.push_back(PositioningHost::scriptOf(point));
    }
    struct Form
    {
        const char* name;
        int weldType;
        short communication;
        bool dryRun;
    };
    for (const Form form : {Form{"device", 0, 1, true}, Form{"laser", 1, 0, true}, Form{"io, welding", 0, 0, false}}) {
        SCOPED_TRACE(form.name);
        install->weldTypeIndex = form.weldType;
        install->communicationTypeIndex = form.communication;
        fixture.root->setImitateRun(form.dryRun);
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(PositioningHost::scriptOf(points[i]), reference[i]);
    }
}

} // namespace
} // namespace positioning_test
