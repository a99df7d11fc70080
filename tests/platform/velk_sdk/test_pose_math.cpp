/*
 * Checks the pose arithmetic of Math: composing, inverting and interpolating poses, and refusing
 * malformed ones. A pose is six doubles, x, y, z and then roll, pitch and yaw in radians. Results
 * go through one of two comparisons: samePose wants the same numbers up to full turns, sameFrame
 * only the same position and orientation, which is needed where pitch may be at +-90 degrees.
 * Fixed cases with known results come first, then laws that must hold for the poses in kPoses,
 * then interpolation and errors. None of it needs a controller.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "velk_sdk/robot_proxy.h"

using tesk::common_interface::InvalidParameter;
using tesk::common_interface::Math;
using tesk::common_interface::VelkException;
using Pose = std::vector<double>;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTolerance = 1e-12;

// Angles compare on the circle: pi and -pi are the same yaw.
::testing::AssertionResult samePose(const Pose& expected, const Pose& actual)
{
    // Must come first, as the loop below reads six entries of both poses without further checks.
    if (expected.size() != 6 || actual.size() != 6)
        return ::testing::AssertionFailure() << "pose sizes " << expected.size() << " and " << actual.size();
    for (size_t i = 0; i < 6; ++i) {
        // remainder() gives the difference to the nearest multiple of a full turn. Expected pi and
        // actual -pi differ by 2 pi, which becomes 0, while pi against pi/2 stays pi/2 and fails.
        const double d = i < 3 ? expected[i] - actual[i] : std::remainder(expected[i] - actual[i], 2 * kPi);
        if (std::abs(d) > 1e-9) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << "value " << i << ": expected " << expected[i] << ", got " << actual[i] << " (pose";
            for (double v : actual)
                failure << " " << v;
            return failure << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Compares the frames two poses describe, so that two spellings of one
// orientation (as at pitch +-90 degrees) count as equal.
::testing::AssertionResult sameFrame(const Pose& expected, const Pose& actual)
{
    // The matrix Rz(yaw) * Ry(pitch) * Rx(roll), row by row. At pitch +90 degrees its entries
    // depend only on roll minus yaw, so angles (0.4, pi/2, 0) and (0.5, pi/2, 0.1) give the same
    // nine numbers.
    auto rotation = [](const Pose& p) {
        const double cx = std::cos(p[3]), sx = std::sin(p[3]), cy = std::cos(p[4]), sy = std::sin(p[4]),
                     cz = std::cos(p[5]), sz = std::sin(p[5]);
        return std::vector<double>{cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx, sz * cy,
            sz * sy * sx + cz * cx, sz * sy * cx - cz * sx, -sy, cy * sx, cy * cx};
    };
    if (expected.size() != 6 || actual.size() != 6)
        return ::testing::AssertionFailure() << "pose sizes " << expected.size() << " and " << actual.size();
    const std::vector<double> a = rotation(expected), b = rotation(actual);
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(expected[i] - actual[i]) > 1e-9)
            return ::testing::AssertionFailure() << "position " << i << ": " << expected[i] << " vs " << actual[i];
    }
    for (size_t i = 0; i < 9; ++i) {
        if (std::abs(a[i] - b[i]) > 1e-9)
            return ::testing::AssertionFailure() << "rotation entry " << i << ": " << a[i] << " vs " << b[i];
    }
    return ::testing::AssertionSuccess();
}

// One composition: `to` is given in the frame of `from`. The result is checked with samePose, so
// `expected` must spell the angles as poseTrans does, also at pitch +-90 degrees.
struct TransCase
{
    const char* name;
    Pose from;
    Pose to;
    Pose expected;
};

class VelkPoseTrans : public ::testing::TestWithParam<TransCase>
{ };

TEST_P(VelkPoseTrans, ComposesInTheFrameOfTheFirstPose)
{
    const TransCase& c = GetParam();
    EXPECT_TRUE(samePose(c.expected, Math().poseTrans(c.from, c.to)));
}

// The weave case traced: a yaw of pi turns the offset (0.001, 0.002) into (-0.001, -0.002), and
// added to (0.5, 0.1) this gives (0.499, 0.098). Each name becomes part of a GoogleTest test name,
// so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Velk, VelkPoseTrans,
    ::testing::Values(
        TransCase{"identity", {0, 0, 0, 0, 0, 0}, {0.4, -0.2, 0.1, 0.3, -0.2, 1.0}, {0.4, -0.2, 0.1, 0.3, -0.2, 1.0}},
        TransCase{"translations_add", {1, 2, 3, 0, 0, 0}, {0.1, 0.2, 0.3, 0, 0, 0}, {1.1, 2.2, 3.3, 0, 0, 0}},
        TransCase{"yaw_turns_the_offset", {0, 0, 0, 0, 0, kPi / 2}, {1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, kPi / 2}},
        TransCase{"roll_turns_the_offset", {0, 0, 0, kPi / 2, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 1, kPi / 2, 0, 0}},
        TransCase{"pitches_about_one_axis_add", {0, 0, 0, 0, 0.3, 0}, {0, 0, 0, 0, 0.4, 0}, {0, 0, 0, 0, 0.7, 0}},
        // Rz(90) * Rx(90) is exactly the pose (rx, ry, rz) = (90, 0, 90).
        TransCase{"yaw_then_roll_is_the_pose_order", {0, 0, 0, 0, 0, kPi / 2}, {0, 0, 0, kPi / 2, 0, 0},
            {0, 0, 0, kPi / 2, 0, kPi / 2}},
        // Rx(90) * Rz(90) has its pitch at -90 degrees: the turn is all roll.
        TransCase{"gimbal_lock_puts_the_turn_in_roll", {0, 0, 0, kPi / 2, 0, 0}, {0, 0, 0, 0, 0, kPi / 2},
            {0, 0, 0, kPi / 2, -kPi / 2, 0}},
        TransCase{"weave_point_in_a_shifted_plane", {0.5, 0.1, 0.2, 0, 0, kPi}, {0.001, 0.002, 0, 0, 0, 0},
            {0.499, 0.098, 0.2, 0, 0, kPi}}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the law tests below. The entry at index 1 also serves as the third pose of the
// associativity check, so keep that in mind when reordering.
const std::vector<Pose> kPoses = {
    {0, 0, 0, 0, 0, 0}, {0.3, -0.1, 0.45, 3.1, 0.02, -1.2}, {-0.2, 0.6, 0.05, -0.7, 1.1, 2.9},
    {0.1, 0.1, 0.1, 0.4, kPi / 2, 0.0}, // pitch exactly at the singularity
    {1.0, 2.0, 3.0, kPi, 0, kPi}, {0.0, -0.3, 0.2, 0.5, -kPi / 2, 1.2}, // the other singularity, with yaw
};

TEST(VelkPoseInverse, UndoesThePoseOnBothSides)
{
    const Math math;
    for (const Pose& p : kPoses) {
        SCOPED_TRACE(::testing::PrintToString(p));
        // The product is the identity, whose pitch is 0, so samePose is enough here even for the
        // poses with pitch at +-90 degrees.
        EXPECT_TRUE(samePose({0, 0, 0, 0, 0, 0}, math.poseTrans(p, math.poseInverse(p))));
        EXPECT_TRUE(samePose({0, 0, 0, 0, 0, 0}, math.poseTrans(math.poseInverse(p), p)));
    }
}

TEST(VelkPoseInverse, KnownInverse)
{
    // The inverse turns by -90 degrees and moves by the negated, turned-back offset: (1, 0) turned
    // by -90 degrees is (0, -1), negated (0, 1).
    EXPECT_TRUE(samePose({0, 1, 0, 0, 0, -kPi / 2}, Math().poseInverse({1, 0, 0, 0, 0, kPi / 2})));
}

TEST(VelkPoseTrans, RoundTripsThroughAFrameAndIsAssociative)
{
    const Math math;
    for (const Pose& a : kPoses) {
        for (const Pose& b : kPoses) {
            SCOPED_TRACE(::testing::PrintToString(a) + " / " + ::testing::PrintToString(b));
            // Expressing b relative to a and back gives b again (how taught
            // points follow a feature).
            const Pose relative = math.poseTrans(math.poseInverse(a), b);
            // Needs sameFrame, because a pose with pitch at -90 degrees may come back spelt
            // differently: (0.5, -pi/2, 1.2) and (1.7, -pi/2, 0) are one orientation, as only the
            // sum of roll and yaw counts there.
            EXPECT_TRUE(sameFrame(b, math.poseTrans(a, relative)));
            const Pose c = kPoses[1];
            EXPECT_TRUE(sameFrame(math.poseTrans(math.poseTrans(a, b), c), math.poseTrans(a, math.poseTrans(b, c))));
        }
    }
}

TEST(VelkInterpolatePose, EndsAndMiddle)
{
    const Math math;
    const Pose from{0, 0, 0, 0, 0, 0};
    const Pose to{2, 0, -1, 0, 0, kPi / 2};
    // Compared exactly, without a tolerance: at 0 and 1 the given poses must come back unrounded.
    EXPECT_EQ(from, math.interpolatePose(from, to, 0.0));
    EXPECT_EQ(to, math.interpolatePose(from, to, 1.0));
    EXPECT_TRUE(samePose({1, 0, -0.5, 0, 0, kPi / 4}, math.interpolatePose(from, to, 0.5)));
    EXPECT_TRUE(samePose({0.5, 0, -0.25, 0, 0, kPi / 8}, math.interpolatePose(from, to, 0.25)));
}

TEST(VelkInterpolatePose, TurnsTheShortWayRound)
{
    // From yaw +170 to -170 degrees the short way passes 180, not 0.
    const double deg = kPi / 180;
    // The plain difference is -340 degrees, the short one +20. Half of that added to 170 gives 180
    // degrees.
    const Pose middle = Math().interpolatePose({0, 0, 0, 0, 0, 170 * deg}, {0, 0, 0, 0, 0, -170 * deg}, 0.5);
    EXPECT_TRUE(samePose({0, 0, 0, 0, 0, kPi}, middle));
}

TEST(VelkPoseErrors, MalformedPosesAreRefused)
{
    const Math math;
    const Pose good{0, 0, 0, 0, 0, 0};
    // In order: empty, one value short, one too many, a NaN position and an infinite angle.
    const std::vector<Pose> bad
        = {{}, {1, 2, 3, 0, 0}, {1, 2, 3, 0, 0, 0, 0}, {0, 0, NAN, 0, 0, 0}, {0, 0, 0, INFINITY, 0, 0}};
    for (const Pose& p : bad) {
        SCOPED_TRACE(::testing::PrintToString(p));
        EXPECT_THROW(math.poseTrans(good, p), VelkException);
        EXPECT_THROW(math.poseTrans(p, good), VelkException);
        EXPECT_THROW(math.poseInverse(p), VelkException);
        EXPECT_THROW(math.interpolatePose(good, p, 0.5), VelkException);
    }
    // NaN is listed because it compares false with everything, so a test for "below 0 or above 1"
    // alone would let it through.
    for (double alpha : {-0.1, 1.1, double(NAN)}) {
        try {
            math.interpolatePose(good, good, alpha);
            // Reached only if nothing was thrown. The try block stands in for EXPECT_THROW so that
            // the code of the exception can be checked as well.
            ADD_FAILURE() << "alpha " << alpha << " accepted";
        } catch (const VelkException& e) {
            EXPECT_EQ(InvalidParameter, e.code());
        }
    }
}

TEST(VelkUnconnectedProxy, MathWorksWithoutAController)
{
    // Never connected: the arithmetic is done in the client, whereas reading the robot's state has
    // to throw.
    tesk::velk_sdk::RobotProxy proxy;
    const auto math = proxy.getRpcClient()->getMath();
    ASSERT_TRUE(math);
    EXPECT_TRUE(samePose({1, 1, 0, 0, 0, 0}, math->poseTrans({1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0})));
    EXPECT_FALSE(proxy.hasConnected());
    EXPECT_THROW(proxy.getRealTimeState(), VelkException);
}

} // namespace
