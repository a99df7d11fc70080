// The weld root against the simulated controller: a torch press teaches the
// robot's pose and gives the success pulse, the arc-state lamp follows dry
// run, and the root's joint solution comes from the controller.

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "positioning/single_point/single_point_move_contribution.h"
#include "weld_root_host.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

using namespace root_test;
using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

namespace {

bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

class RootOnController : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        sim.admin().setJointPositions(kJoints);
        fixture = std::make_unique<WeldRootHost>(false);
        fixture->real<InitialProgramNodeService>();
        fixture->real<ApproachProgramNodeService>();
        fixture->real<WeldStartProgramNodeService>();
        fixture->real<ExitProgramNodeService>();
        root = fixture->insertRoot();
    }
    void TearDown() override { fixture.reset(); }

    static ControllerSimProcess::Options simOptions()
    {
        ControllerSimProcess::Options options;
        options.binDir = ChildProcess::binDir();
        return options;
    }
    bool output(int index)
    {
        return sim.admin().state()["robot"]["io"]["standard_digital_outputs"].at(index).get<bool>();
    }
    void setInput(int index, bool pressed) { fixture->host.ioModel()->digital(0, true, index)->simulateValue(pressed); }

    const std::vector<double> kJoints{0.1, -0.5, 1.2, -0.4, 1.57, 0.2};
    ControllerSimProcess sim{simOptions()};
    std::unique_ptr<WeldRootHost> fixture;
    std::shared_ptr<WeldProgramNodeContribution> root;
};

} // namespace

TEST_F(RootOnController, LinePressTeachesTheRobotsPoseAndPulsesTheSuccessOutput)
{
    const auto robotPose = sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>();
    root->buttonAddProgram(); // lists the inputs
    setInput(3, true);
    root->buttonAddProgram();
    setInput(3, false);

    auto safePoint = WeldRootHost::contributionAt<SinglePointMoveContribution>(fixture->rootChild(0));
    ASSERT_TRUE(safePoint);
    EXPECT_TRUE(safePoint->isDefined());
    ASSERT_EQ(safePoint->pose().size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(safePoint->pose()[i], robotPose[i], 1e-6) << i;

    EXPECT_TRUE(waitUntil([&] { return output(5); }, 1000)) << "no success pulse";
    EXPECT_TRUE(waitUntil([&] { return !output(5); }, 3000)) << "the success pulse does not end";
}

TEST_F(RootOnController, ArcStateLampFollowsDryRun)
{
    ScreenOf<WeldProgramNodeView> screen(*fixture, serviceTypeName<WeldProgramNodeService>(), root);
    root->openView();
    EXPECT_TRUE(waitUntil([&] { return !output(6); }, 1000)) << "dry run on: lamp off";
    screen.w<QCheckBox>("chk_imitate_run")->click();
    EXPECT_TRUE(waitUntil([&] { return output(6); }, 1000)) << "dry run off: lamp on";
    screen.w<QCheckBox>("chk_imitate_run")->click();
    EXPECT_TRUE(waitUntil([&] { return !output(6); }, 1000));
}

TEST_F(RootOnController, JointSolutionOfAPointComesFromTheController)
{
    const auto robotPose = sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>();
    const auto joints = root->getRunningJointPositions("", robotPose, kJoints);
    ASSERT_EQ(joints.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(joints[i], kJoints[i], 1e-4) << i;

    // Out of reach: no joints rather than wrong ones.
    EXPECT_TRUE(root->getRunningJointPositions("", {5, 5, 5, 0, 0, 0}, kJoints).empty());
}

// The success pulse tells the operator at the torch that a press taught
// something. A weld start whose process row the installation does not hold
// (as a stored program can name one) takes its point all the same: that
// press pulses, the run is refused for the row. An arc point that adds no
// circular segment (no such node type here) teaches nothing and gives no
// pulse, where the presses before it do.
TEST_F(RootOnController, APressThatTeachesNothingGivesNoSuccessPulse)
{
    root->buttonAddProgram(); // lists the inputs
    const auto pressPulses = [&](int input) {
        EXPECT_TRUE(waitUntil([&] { return !output(5); }, 3000)) << "an earlier pulse does not end";
        setInput(input, true);
        root->buttonAddProgram();
        setInput(input, false);
        // The pulse goes on once the controller has taken it, on the
        // installation connection's thread.
        const bool pulsed = waitUntil([&] { return output(5); }, 1000);
        root->buttonAddProgram();
        return pulsed;
    };
    EXPECT_TRUE(pressPulses(3)) << "line: the safe point";
    EXPECT_TRUE(pressPulses(4)) << "new weld process";
    const auto weldStart
        = WeldRootHost::contributionAt<WeldStartProgramNodeContribution>(fixture->rootChild(1)->getChildren().at(1));
    ASSERT_TRUE(weldStart);
    weldStart->parameterID = 9;
    EXPECT_TRUE(pressPulses(3)) << "line: the approach point";
    EXPECT_TRUE(pressPulses(0)) << "arc start";
    EXPECT_TRUE(pressPulses(3)) << "line: the weld start's point, taught while its row is missing";
    EXPECT_FALSE(weldStart->isDefined());
    EXPECT_FALSE(pressPulses(2)) << "arc point: no circular segment added";
    EXPECT_TRUE(fixture->rootChild(1)->getChildren().at(1)->getChildren().empty());
}
