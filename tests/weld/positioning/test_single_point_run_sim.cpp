// A weld program of safe, approach and exit points run by the simulated
// controller's script runtime: the robot passes the taught points in tree
// order and ends at the exit point.

#include <gtest/gtest.h>
#include <velk_scope/stored_variable.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "positioning_host.h"
#include "support/wait_support.h"

namespace positioning_test {
namespace {

using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;
using nlohmann::json;

class SinglePointRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        fixture.addInstallation();
        fixture.insertRoot();
        pattern = fixture.addPattern();
    }

    struct Taught
    {
        std::vector<double> pose;
        std::vector<double> joints;
    };

    // The robot's pose at these joint angles, as the controller computes it.
    Taught reachable(const std::vector<double>& joints)
    {
        sim.admin().setJointPositions(joints);
        return {sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>(), joints};
    }

    json runToTheEnd(const std::string& script)
    {
        const json loaded = sim.admin().call("loadScript", json::array({script}));
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump() << "\n" << script;
        sim.admin().call("playScript");
        json run;
        const bool ended = test_support::waitUntil(
            [&] {
                run = sim.admin().call("getRun");
                const std::string state = run.value("state", "");
                return state != "running" && state != "loaded";
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(ended) << run.dump();
        return run;
    }

    // The move targets of the last run, in order.
    std::vector<std::vector<double>> moveTargets()
    {
        std::vector<std::vector<double>> targets;
        for (const json& event : sim.admin().call("getTimeline", json::array({0}))) {
            if (event.value("kind", "") == "move" && event.contains("target"))
                targets.push_back(event["target"].get<std::vector<double>>());
        }
        return targets;
    }

    // The program cut down to the safe point and the pattern's approach
    // point, each taught at a reachable position; the approach reached in a line.
    struct SafeAndApproach
    {
        Taught home;
        Taught near;
    };
    SafeAndApproach teachSafePointAndApproachOnly()
    {
        const auto children = pattern->getChildren();
        for (std::size_t i = 1; i < children.size(); ++i)
            pattern->removeChild(children[i]);
        const SafeAndApproach taught{
            reachable({0, -0.3, 1.2, 0.1, 1.5, 0}), reachable({0.3, -0.5, 1.4, 0.2, 1.4, 0.1})};
        const auto safe
            = PositioningHost::contributionAt<SinglePointMoveContribution>(fixture.rootTree->getChildren().at(0));
        const auto approach
            = PositioningHost::contributionAt<SinglePointMoveContribution>(pattern->getChildren().at(0));
        safe->setPose(taught.home.pose, taught.home.joints, std::vector<double>(6, 0.0));
        approach->setPose(taught.near.pose, taught.near.joints, std::vector<double>(6, 0.0));
        approach->setPbnMoveType(MoveNode::MOVE_L, true);
        sim.admin().setJointPositions({0, 0, 0, 0, 0, 0});
        return taught;
    }

    // The last run moved to the safe point and the approach, both shifted
    // along base x by `shiftX`.
    void expectBothShiftedAlongX(const SafeAndApproach& taught, double shiftX)
    {
        const auto targets = moveTargets();
        ASSERT_EQ(targets.size(), 2u) << "safe point and approach";
        const std::vector<std::vector<double>> poses{taught.home.pose, taught.near.pose};
        for (std::size_t move = 0; move < 2; ++move) {
            EXPECT_NEAR(targets[move][0], poses[move][0] + shiftX, 1e-6) << "move " << move;
            for (std::size_t i = 1; i < 3; ++i)
                EXPECT_NEAR(targets[move][i], poses[move][i], 1e-6) << "move " << move << " coordinate " << i;
        }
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
};

TEST_F(SinglePointRun, RobotPassesTheTaughtPointsAndEndsAtTheExit)
{
    // The weld start has its own run tests; here the pattern moves through
    // its approach and exit points only.
    for (const auto& child : pattern->getChildren()) {
        if (!std::dynamic_pointer_cast<SinglePointMoveContribution>(
                child->getProgramNode()->getProgramNodeContribution()))
            pattern->removeChild(child);
    }
    const auto safe
        = PositioningHost::contributionAt<SinglePointMoveContribution>(fixture.rootTree->getChildren().at(0));
    const auto approach = PositioningHost::contributionAt<SinglePointMoveContribution>(pattern->getChildren().at(0));
    const auto exitPoint = PositioningHost::contributionAt<SinglePointMoveContribution>(pattern->getChildren().at(1));

    const Taught home = reachable({0, -0.3, 1.2, 0.1, 1.5, 0});
    const Taught near = reachable({0.3, -0.5, 1.4, 0.2, 1.4, 0.1});
    const Taught away = reachable({-0.2, -0.4, 1.0, 0.3, 1.6, -0.2});
    // The approach point is reached in a line, the others with joint moves.
    safe->setPose(home.pose, home.joints, std::vector<double>(6, 0.0));
    approach->setPose(near.pose, near.joints, std::vector<double>(6, 0.0));
    approach->setPbnMoveType(MoveNode::MOVE_L, true);
    exitPoint->setPose(away.pose, away.joints, std::vector<double>(6, 0.0));
    sim.admin().setJointPositions({0, 0, 0, 0, 0, 0});

    const json run = runToTheEnd(fixture.host.generateScript());
    ASSERT_EQ(run.value("state", ""), "finished") << run.dump();

    const auto targets = moveTargets();
    ASSERT_EQ(targets.size(), 3u) << "one move per point";
    // Safe point, approach point, exit point.
    const std::vector<std::vector<double>> taught{home.pose, near.pose, away.pose};
    for (std::size_t move = 0; move < 3; ++move) {
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(targets[move][i], taught[move][i], 1e-6) << "move " << move << " coordinate " << i;
    }
    const auto finalPose = sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(finalPose[i], away.pose[i], 1e-6) << i;
}

// Points taught under a user feature are written relative to it by its
// script name; the host declares the feature with its current pose, so the
// program runs, and points follow the feature when it has moved since.
TEST_F(SinglePointRun, PointsTaughtUnderAUserFeatureFollowItsCurrentPose)
{
    struct Case
    {
        const char* feature;
        double shiftX; // the feature moved along base x after teaching
    };
    const std::vector<Case> cases = {
        {"Plane_1", 0.0}, {"Plane_1", 0.05},
        {"\xe7\x84\x8a\xe6\x8e\xa5\xe5\x8f\xb0", 0.0}, // a Chinese name: u710au63a5u53f0
    };
    const std::vector<double> featurePose{0.1, 0.2, 0.3, 0, 0, M_PI / 2};

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + " shifted " + std::to_string(c.shiftX));
        auto feature = std::make_shared<StoredFeature>(c.feature, featurePose);
        ASSERT_TRUE(fixture.host.featureModel()->addFeature(feature));
        fixture.root->setFeatureSelection(c.feature);
        const SafeAndApproach taught = teachSafePointAndApproachOnly();
        std::vector<double> moved = featurePose;
        moved[0] += c.shiftX;
        feature->setPose(moved);

        const std::string script = fixture.host.generateScript();
        const json run = runToTheEnd(script);
        EXPECT_EQ(run.value("state", ""), "finished") << run.dump() << "\n" << script;

        // The feature moved by a pure base translation, so every point moves with it.
        expectBothShiftedAlongX(taught, c.shiftX);
        const auto finalPose = sim.admin().state()["robot"]["tcp_pose"].get<std::vector<double>>();
        EXPECT_NEAR(finalPose[0], taught.near.pose[0] + c.shiftX, 1e-6);
        for (std::size_t i = 1; i < 3; ++i)
            EXPECT_NEAR(finalPose[i], taught.near.pose[i], 1e-6) << i;
        fixture.host.featureModel()->removeFeature(c.feature);
    }
}

// A pose variable the host holds a value for serves the root as its
// feature: the host declares it, the program runs, and points taught in
// the base frame are placed relative to it.
TEST_F(SinglePointRun, APoseVariableChosenAsTheFeatureIsDeclaredAndFollowed)
{
    const SafeAndApproach taught = teachSafePointAndApproachOnly();
    const double shiftX = 0.04;
    ASSERT_TRUE(fixture.host.variableModel()->addVariable(
        std::make_shared<StoredVariable>("pv_1", std::vector<double>{shiftX, 0, 0, 0, 0, 0})));
    ASSERT_TRUE(fixture.root->getFeatureNames().contains("pv_1")) << "the root offers it";
    fixture.root->setFeatureSelection("pv_1");

    const std::string script = fixture.host.generateScript();
    ASSERT_NE(script.find("poseTrans(pv_1,"), std::string::npos) << script;
    const json run = runToTheEnd(script);
    ASSERT_EQ(run.value("state", ""), "finished") << run.dump() << "\n" << script;
    expectBothShiftedAlongX(taught, shiftX);
}

} // namespace
} // namespace positioning_test
