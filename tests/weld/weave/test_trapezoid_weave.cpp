/*
 * Checks the trapezoid weave, whose period along the seam is four flanks of length a plus two
 * dwells, each a time multiplied by the welding speed. The speed therefore shapes the path, and
 * the path helper passes it beside the parameters. Whole periods are counted first, then three
 * poses are laid out for each in the plane of seam and torch, all with the start's orientation.
 * The last cases give input that must end in an empty path before the client is used.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <velk_sdk/robot_proxy.h>

#include "weave/trapezoidweave.h"
#include "weave_test_support.h"

using weld_common_datatype::welder_move::TrapezoidWeaveParam;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const Pose kOrigin = {0, 0, 0, 0, 0, 0};
const Pose kEnd = {0.01, 0, 0, 0, 0, 0};

TrapezoidWeaveParam param(
    double a = 0.001, double amplitude = 0.002, double t1 = 0.5, double t2 = 0.5, bool direction = true)
{
    TrapezoidWeaveParam p;
    p.a = a;
    p.amplitude = amplitude;
    p.t1 = t1;
    p.t2 = t2;
    p.direction = direction;
    return p;
}

class TrapezoidWeavePath : public ::testing::Test
{
protected:
    // The default speed of 0.004 with dwell times of 0.5 makes each dwell 0.002 long, the figure
    // the expected positions build on.
    Path path(const Pose& start, const Pose& end, const TrapezoidWeaveParam& p, double speed = 0.004)
    {
        return weave.getWeavePathPointPose(start, end, p, client, speed);
    }

    TrapezoidWeave weave;
    // Taken from a proxy that never connected: the pose maths work locally.
    std::shared_ptr<tesk::velk_sdk::RpcClient> client = tesk::velk_sdk::RobotProxy().getRpcClient();
};

TEST_F(TrapezoidWeavePath, RisesDwellsAndCrossesOncePerPeriod)
{
    // T = (0.5 + 0.5) * 0.004 + 4 * 0.001 = 0.008, n = int(0.01 / 0.008 + 1) = 2.
    EXPECT_EQ(weave.numberOfPeriods(kOrigin, kEnd, param(), 0.004), 2);
    const Path result = path(kOrigin, kEnd, param());
    // Per period: rise a to 0.001, dwell 0.002 to 0.003, cross 2 * a to 0.005. The second dwell
    // ends at 0.007 without a pose, and two more flanks lead to 0.009, which is 0.001 + T. As
    // periods are not cut short, the path runs past the seam's end at 0.01.
    expectPositions(result,
        {{0.001, 0.002, 0}, {0.003, 0.002, 0}, {0.005, -0.002, 0}, {0.009, 0.002, 0}, {0.011, 0.002, 0},
            {0.013, -0.002, 0}});
    expectOrientationOf(result, kOrigin);
}

TEST_F(TrapezoidWeavePath, DirectionFalseStartsOnMinusYWithTheSecondDwell)
{
    // First dwell t2 * speed = 0.004; T = (0.25 + 1.0) * 0.004 + 0.004 = 0.009.
    const Path result = path(kOrigin, kEnd, param(0.001, 0.002, 0.25, 1.0, false));
    expectPositions(result,
        {{0.001, -0.002, 0}, {0.005, -0.002, 0}, {0.007, 0.002, 0}, {0.010, -0.002, 0}, {0.014, -0.002, 0},
            {0.016, 0.002, 0}});
}

TEST_F(TrapezoidWeavePath, KeepsTheStartOrientationInARotatedPlane)
{
    // Torch pointing down, seam along base y: plane x = base y, plane y = base x.
    const Pose start = {0.5, 0.1, 0.2, kPi, 0, 0};
    const Path result = path(start, {0.5, 0.105, 0.2, 0, 0, 1.0}, param());
    // A seam of 0.005 is shorter than T = 0.008, but int(0.625 + 1) = 1 still grants one period of
    // three poses. The end's different orientation has no effect.
    ASSERT_EQ(result.size(), 3u);
    expectPositions(result, {{0.502, 0.101, 0.2}, {0.502, 0.103, 0.2}, {0.498, 0.105, 0.2}}, 1e-8);
    expectOrientationOf(result, start);
}

TEST(TrapezoidWeave, FlankAngle)
{
    TrapezoidWeave weave;
    // The angle between flank and seam is that of amplitude over a, here 0.002 / 0.002, and it
    // takes the amplitude's sign.
    EXPECT_NEAR(weave.getAngleWeaveAndForward(param(0.002, 0.002)), kPi / 4, 1e-15);
    EXPECT_NEAR(weave.getAngleWeaveAndForward(param(0.002, -0.002)), -kPi / 4, 1e-15);
}

// The client passed is empty: an empty path must come before any request
// to the controller.
struct NoPathCase
{
    const char* name;
    Pose end;
    TrapezoidWeaveParam param;
    double speed;
};

class TrapezoidWeaveNoPath : public ::testing::TestWithParam<NoPathCase>
{ };

TEST_P(TrapezoidWeaveNoPath, GivesAnEmptyPathWithoutAskingTheController)
{
    const NoPathCase& c = GetParam();
    TrapezoidWeave weave;
    EXPECT_TRUE(weave.getWeavePathPointPose(kOrigin, c.end, c.param, nullptr, c.speed).empty());
}

// NegativePeriod has T = 4 * -0.001 + 0 = -0.004. InfiniteSpeed cannot be caught by the count, as
// 0.01 / infinity + 1 is a plausible 1, though the dwells are infinite. CountBeyondInt has T =
// 4e-300, so the count exceeds int by far.
INSTANTIATE_TEST_SUITE_P(Faults, TrapezoidWeaveNoPath,
    ::testing::Values(NoPathCase{"StartEqualsEnd", {0, 0, 0, 0, 0, 1}, param(), 0.004},
        NoPathCase{"ZeroPeriod", kEnd, param(0.0, 0.002, 0.0, 0.0), 0.004},
        NoPathCase{"NegativePeriod", kEnd, param(-0.001), 0.0}, NoPathCase{"NaNSpeed", kEnd, param(), kNaN},
        NoPathCase{"InfiniteSpeed", kEnd, param(), kInf}, NoPathCase{"NaNFlank", kEnd, param(kNaN), 0.004},
        NoPathCase{"CountBeyondInt", kEnd, param(1e-300, 0.002, 0.0, 0.0), 0.004},
        NoPathCase{"ZeroAmplitude", kEnd, param(0.001, 0.0), 0.004},
        NoPathCase{"NaNAmplitude", kEnd, param(0.001, kNaN), 0.004}),
    [](const ::testing::TestParamInfo<NoPathCase>& info) { return info.param.name; });

} // namespace
