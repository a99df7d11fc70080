// Teaching a weld start, a seam segment or a bind point under a user
// feature: the point needs the feature's inverse. When it cannot be had
// (here: a feature pose that is no pose) the point stays undefined, as the
// safe, approach, exit, transition and spot points do, instead of running in
// the wrong frame.

#include "seam/seam_host.h"

#include <velk_scope/stored_feature.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace seam_test;

namespace {

// Teaches each kind of seam point through a table of small functions and runs the same table
// twice: under a feature that has no inverse, where each node must stay undefined, and under the
// base feature, where each must be defined. The second run guards the first, since a table entry
// that never taught anything would pass the undefined check alone. The via point taken from the
// robot is tested apart because it is only half of a circular segment.
const std::vector<double> kPose{0.5, 0, 0.3, 3.14, 0, 0};
const std::vector<double> kJoints{0, 1, 2, 3, 4, 5};
// The parentheses matter: they make six zeros, while braces would make a vector of the two values
// 6 and 0.
const std::vector<double> kNoOffset(6, 0.0);

struct TaughtPoint
{
    const char* name;
    // Teaches the point and answers the node it belongs to.
    std::function<ProgramNodeContribution*(SeamHost&)> teach;
};

// The table is built on the first call and shared by both tests. Its functions hold no state; they
// act only on the host passed in, so each point can have a new one.
const std::vector<TaughtPoint>& taughtPoints()
{
    static const std::vector<TaughtPoint> points{
        {"weld start",
            [](SeamHost& s) -> ProgramNodeContribution* {
                s.weldStart->setPose(kPose, kJoints, kNoOffset);
                return s.weldStart.get();
            }},
        {"linear segment",
            [](SeamHost& s) -> ProgramNodeContribution* {
                const auto linear = s.addLinear();
                linear->setPose(kPose, kJoints, kNoOffset);
                // The local shared pointer ends here, but the node lives on in the tree of s, so
                // the raw pointer is good for as long as the caller keeps s.
                return linear.get();
            }},
        {"circular segment",
            [](SeamHost& s) -> ProgramNodeContribution* {
                const auto circular = s.addCircular();
                // Both points are taught, because with only one of them the segment would be
                // undefined under the base feature too.
                circular->setPose(weld_common_datatype::welder_move::VIA_POINT, kPose, kJoints, kNoOffset);
                circular->setPose(weld_common_datatype::welder_move::END_POINT, kPose, kJoints, kNoOffset);
                return circular.get();
            }},
        {"linear segment taught from the robot's pose",
            [](SeamHost& s) -> ProgramNodeContribution* {
                // Here the weld start creates the segment and teaches it in one call. The new node
                // is appended, so it is found as the last child.
                s.weldStart->addLinear(weld_common_datatype::welder_move::TAKE_CURRENT_POSE);
                return SeamHost::contributionAt<LinearProgramNodeContribution>(s.weldStartTree->getChildren().back())
                    .get();
            }},
        {"bind point",
            [](SeamHost& s) -> ProgramNodeContribution* {
                const auto bind = s.addBindFolder(1).front();
                bind->setPose(kPose, kJoints, kNoOffset);
                return bind.get();
            }},
    };
    return points;
}

} // namespace

TEST(SeamTeachFrame, UnderAUserFeatureWithoutItsInverseEveryTaughtPointStaysUndefined)
{
    for (const TaughtPoint& point : taughtPoints()) {
        SCOPED_TRACE(point.name);
        // A new host for each point keeps earlier nodes and the feature selection from affecting
        // the next one.
        SeamHost s;
        // The NaN in the fourth value spoils the feature's transform, so no inverse can be
        // computed. The feature is added first because the selection below refers to it by name.
        s.host.featureModel()->addFeature(
            std::make_shared<StoredFeature>("Plane_1", std::vector<double>{0.1, 0, 0, std::nan(""), 0, 0}));
        s.root->setFeatureSelection("Plane_1");
        EXPECT_FALSE(point.teach(s)->isDefined());
    }
}

TEST(SeamTeachFrame, UnderTheBaseFeatureEveryTaughtPointIsDefined)
{
    for (const TaughtPoint& point : taughtPoints()) {
        SCOPED_TRACE(point.name);
        SeamHost s;
        EXPECT_TRUE(point.teach(s)->isDefined());
    }
}

TEST(SeamTeachFrame, CircularViaPointTakenFromTheRobotUnderAnUninvertibleFeatureIsNotTaught)
{
    SeamHost s;
    s.host.featureModel()->addFeature(
        std::make_shared<StoredFeature>("Plane_1", std::vector<double>{0.1, 0, 0, std::nan(""), 0, 0}));
    s.root->setFeatureSelection("Plane_1");
    s.weldStart->addCircular(weld_common_datatype::welder_move::TAKE_CURRENT_POSE);
    const auto circular
        = SeamHost::contributionAt<CircularProgramNodeContribution>(s.weldStartTree->getChildren().back());
    // The cast gives null if the last child is not a circular node; ASSERT stops before the
    // pointer is used.
    ASSERT_TRUE(circular);
    // The via point's own flag is read, as isDefined would be false anyway while the end point is
    // missing.
    EXPECT_FALSE(bool(circular->viaPositionAccess));

    // The same command on a second host without the feature does teach the via point, so the
    // feature is what prevented it above.
    SeamHost base;
    base.weldStart->addCircular(weld_common_datatype::welder_move::TAKE_CURRENT_POSE);
    EXPECT_TRUE(bool(SeamHost::contributionAt<CircularProgramNodeContribution>(base.weldStartTree->getChildren().back())
                         ->viaPositionAccess));
}
