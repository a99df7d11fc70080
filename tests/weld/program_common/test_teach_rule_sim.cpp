// Every kind of taught point follows one rule: it stores the inverse of the
// feature the weld program root uses when it is taught. Under a user feature
// whose inverse the controller cannot give (here: a feature pose that is no
// pose) the point stays undefined instead of running in the wrong frame;
// under the base and under a feature the simulated controller inverts, it is
// defined.

#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <velk_scope/stored_feature.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "positioning/approach/approach_program_node_contribution.h"
#include "positioning/exit/exit_program_node_contribution.h"
#include "positioning/initial/initial_program_node_contribution.h"
#include "positioning/transition/transition_program_node_contribution.h"
#include "positioning/transition/transition_program_node_service.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
#include "program_root/multi_weld/multi_weld_program_node_service.h"
#include "seam/seam_host.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot/spot_program_node_service.h"

using namespace seam_test;
using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

namespace {

// The pose and the joint list each hold six finite numbers, so an undefined answer in these tests
// doesn't come from the length or finiteness of what is taught.
const std::vector<double> kPose{0.5, 0, 0.3, 3.14, 0, 0};
const std::vector<double> kJoints{0, 1, 2, 3, 4, 5};
// Round brackets matter here: (6, 0.0) makes six zeros, while {6, 0.0} would make a list of two
// numbers, 6 and 0.
const std::vector<double> kNoOffset(6, 0.0);

// A weld program whose root, pattern and weld start hold one of every kind
// of taught point, all of them the real node types.
struct TeachHost : SeamHost
{
    // The SeamHost part is built first, so weldStartTree already exists when its parent is read at
    // the end.
    TeachHost()
    {
        real<InitialProgramNodeService>();
        real<ApproachProgramNodeService>();
        real<ExitProgramNodeService>();
        real<TransitionProgramNodeService>();
        real<SpotProgramNodeService>();
        real<MultiWeldProgramNodeService>();
        patternTree = weldStartTree->getParent();
    }

    // Chooses a user feature "Plane_1" at `pose` in the root.
    void chooseFeature(std::vector<double> pose)
    {
        // The pose goes in unchecked, so a caller can pass one that has no inverse. The selection
        // refers to the feature by name, so the feature is added first. Call this before teaching,
        // because a point stores the inverse of the feature in use at that moment.
        host.featureModel()->addFeature(std::make_shared<StoredFeature>("Plane_1", std::move(pose)));
        root->setFeatureSelection("Plane_1");
    }

    // Parent of the weld start; approach points, exit points and multi-layer beads are appended
    // here, whereas transition and spot points go under the weld start itself.
    std::shared_ptr<TreeNode> patternTree;
};

// One row of the table both TeachRule tests run through; the name only labels a failure.
struct TaughtPoint
{
    const char* name;
    // Teaches the point and answers whether it counts as taught.
    std::function<bool(TeachHost&)> teach;
};

// Appends a node of the given service under the parent and hands back its contribution in its own
// type, so the caller can teach it directly.
template <typename Service, typename Contribution>
std::shared_ptr<Contribution> placed(TeachHost& h, const std::shared_ptr<TreeNode>& parent)
{
    return h.append<Service, Contribution>(parent);
}

// Built once, on the first call, and shared by the tests. The lambdas capture nothing and work
// only on the host they are given, so nothing taught in one case reaches the next as long as each
// gets a new host.
const std::vector<TaughtPoint>& taughtPoints()
{
    static const std::vector<TaughtPoint> points{
        {"safe point",
            [](TeachHost& h) {
                const auto point = placed<InitialProgramNodeService, InitialProgramNodeContribution>(h, h.rootTree);
                point->setPose(kPose, kJoints, kNoOffset);
                return point->isDefined();
            }},
        {"approach point",
            [](TeachHost& h) {
                const auto point
                    = placed<ApproachProgramNodeService, ApproachProgramNodeContribution>(h, h.patternTree);
                point->setPose(kPose, kJoints, kNoOffset);
                return point->isDefined();
            }},
        {"exit point",
            [](TeachHost& h) {
                const auto point = placed<ExitProgramNodeService, ExitProgramNodeContribution>(h, h.patternTree);
                point->setPose(kPose, kJoints, kNoOffset);
                return point->isDefined();
            }},
        {"transition point",
            [](TeachHost& h) {
                const auto point
                    = placed<TransitionProgramNodeService, TransitionProgramNodeContribution>(h, h.weldStartTree);
                point->setNodePose(kPose, kJoints, kNoOffset);
                return point->isDefined();
            }},
        {"spot point",
            [](TeachHost& h) {
                const auto point = placed<SpotProgramNodeService, SpotProgramNodeContribution>(h, h.weldStartTree);
                point->setNodePose(kPose, kJoints, kNoOffset);
                return point->isDefined();
            }},
        {"weld start",
            [](TeachHost& h) {
                h.weldStart->setPose(kPose, kJoints, kNoOffset);
                return h.weldStart->isDefined();
            }},
        {"linear segment",
            [](TeachHost& h) {
                const auto linear = h.addLinear();
                linear->setPose(kPose, kJoints, kNoOffset);
                return linear->isDefined();
            }},
        {"circular segment",
            [](TeachHost& h) {
                const auto circular = h.addCircular();
                // A circular segment has two taught points, and both are set before it is asked.
                // The answer covers the segment as a whole; the via point alone is looked at in
                // the last test.
                circular->setPose(weld_common_datatype::welder_move::VIA_POINT, kPose, kJoints, kNoOffset);
                circular->setPose(weld_common_datatype::welder_move::END_POINT, kPose, kJoints, kNoOffset);
                return circular->isDefined();
            }},
        {"linear segment taught from the robot's pose",
            [](TeachHost& h) {
                // The new segment is fetched back as the weld start's last child, so nothing may
                // be appended between the two statements.
                h.weldStart->addLinear(weld_common_datatype::welder_move::TAKE_CURRENT_POSE);
                return SeamHost::contributionAt<LinearProgramNodeContribution>(h.weldStartTree->getChildren().back())
                    ->isDefined();
            }},
        {"bind point",
            [](TeachHost& h) {
                const auto bind = h.addBindFolder(1).front();
                bind->setPose(kPose, kJoints, kNoOffset);
                return bind->isDefined();
            }},
        {"multi-layer bead",
            [](TeachHost& h) {
                const auto pass
                    = placed<MultiWeldProgramNodeService, MultiWeldProgramNodeContribution>(h, h.patternTree);
                pass->setNodePose(0, kPose, kJoints, kNoOffset);
                // Reads the status of bead 0, the one just taught, instead of asking the whole
                // node. The bool(...) is needed: at(0) on a vector<bool> gives a proxy into a
                // temporary list, and a lambda returning that proxy would refer to a list already
                // destroyed.
                return bool(std::vector<bool>(pass->allStartPositionEditStatus).at(0));
            }},
    };
    return points;
}

// Each test gets its own simulated controller process. Hosts are locals of the test body, so they
// are gone before the fixture releases the process.
class TeachRule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ControllerSimProcess::Options options;
        options.binDir = ChildProcess::binDir();
        sim = std::make_unique<ControllerSimProcess>(options);
        std::string why;
        // A failed assertion in SetUp keeps the test body from running, so a controller that
        // didn't start is reported with its reason and not as points wrongly undefined.
        ASSERT_TRUE(sim->start(&why)) << why;
    }

    std::unique_ptr<ControllerSimProcess> sim;
};

TEST_F(TeachRule, UnderAUserFeatureWithoutItsInverseEveryTaughtPointStaysUndefined)
{
    for (const TaughtPoint& point : taughtPoints()) {
        SCOPED_TRACE(point.name);
        TeachHost h;
        // Only the first rotation component is not a number; the position stays finite. The
        // feature is chosen before teach, as the rule depends on that order.
        h.chooseFeature({0.1, 0, 0, std::nan(""), 0, 0});
        EXPECT_FALSE(point.teach(h));
    }
}

TEST_F(TeachRule, UnderTheBaseOrAFeatureTheControllerInvertsEveryTaughtPointIsDefined)
{
    // Runs all eleven points twice, 22 cases, each on a new host. These are the counterpart to the
    // test above: without them, points that were never defined at all would pass there.
    for (const bool userFeature : {false, true}) {
        for (const TaughtPoint& point : taughtPoints()) {
            SCOPED_TRACE(std::string(point.name) + (userFeature ? " under Plane_1" : " under the base"));
            TeachHost h;
            if (userFeature)
                h.chooseFeature({0.1, 0.2, 0.3, 0, 0, M_PI / 2});
            EXPECT_TRUE(point.teach(h));
        }
    }
}

// Runs outside the fixture, so it starts no controller process itself.
TEST(TeachRuleCircular, ViaPointTakenFromTheRobotUnderAnUninvertibleFeatureIsNotTaught)
{
    SeamHost s;
    s.host.featureModel()->addFeature(
        std::make_shared<StoredFeature>("Plane_1", std::vector<double>{0.1, 0, 0, std::nan(""), 0, 0}));
    s.root->setFeatureSelection("Plane_1");
    s.weldStart->addCircular(weld_common_datatype::welder_move::TAKE_CURRENT_POSE);
    const auto circular
        = SeamHost::contributionAt<CircularProgramNodeContribution>(s.weldStartTree->getChildren().back());
    ASSERT_TRUE(circular);
    // Reads the via point's own flag, since isDefined would answer for the whole segment.
    EXPECT_FALSE(bool(circular->viaPositionAccess));

    // The same step on a second host with no feature chosen does mark the via point taught, which
    // ties the refusal above to the feature and not to taking the robot's pose.
    SeamHost base;
    base.weldStart->addCircular(weld_common_datatype::welder_move::TAKE_CURRENT_POSE);
    EXPECT_TRUE(bool(SeamHost::contributionAt<CircularProgramNodeContribution>(base.weldStartTree->getChildren().back())
                         ->viaPositionAccess));
}

} // namespace
