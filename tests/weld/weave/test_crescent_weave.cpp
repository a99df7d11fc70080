/*
 * Checks the weave path along a straight seam, given as start pose, end pose and weave parameters.
 * A depth other than zero gives the crescent layout, side points with a bulge between them; depth
 * zero gives the flat layout, pairs of points spaced by the hold distances. Positions are worked
 * out in a plane spanned by the seam and the torch, then turned into base poses that keep the
 * start's orientation. The later cases feed unusable input and compare the empty path with the
 * reason that fitOf gives, which is a separate answer and can be None even where no path comes
 * out.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <velk_sdk/robot_proxy.h>

#include "weave/crescentweave.h"
#include "weave_test_support.h"

using weld_common_datatype::welder_move::CrescentWeaveParam;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// With zero orientation the torch's z is base z, so for a seam along base x the plane's axes
// coincide with base x and y. Expected positions can then be read directly as (along the seam,
// across it).
const Pose kOrigin = {0, 0, 0, 0, 0, 0};

// A proxy that never connected still offers the pose maths locally.
class CrescentWeavePath : public ::testing::Test
{
protected:
    // The depth of 0.2 is what selects the crescent layout. The hold distances are left at their
    // defaults, as this layout ignores them.
    static CrescentWeaveParam crescent(double step = 0.001, double amplitude = 0.002, bool direction = true)
    {
        CrescentWeaveParam param;
        param.step = step;
        param.amplitude = amplitude;
        param.depth = 0.2;
        param.direction = direction;
        return param;
    }

    // Depth 0 selects the flat layout. hold0 spaces the pair on the first side and hold1 enters
    // the advance per period.
    static CrescentWeaveParam flat(
        double step = 0.002, double amplitude = 0.001, double hold0 = 0.0005, double hold1 = 0.0005)
    {
        CrescentWeaveParam param;
        param.step = step;
        param.amplitude = amplitude;
        param.depth = 0.0;
        param.hold_distance[0] = hold0;
        param.hold_distance[1] = hold1;
        return param;
    }

    // Passes the fixture's proxy along, since turning plane positions into poses needs its pose
    // maths; the cases without a path pass null instead.
    Path path(const Pose& start, const Pose& end, const CrescentWeaveParam& param)
    {
        return weave.getWeavePathPointPoseByHoldDistance(start, end, param, proxy);
    }

    CrescentWeave weave;
    std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy = std::make_shared<tesk::velk_sdk::RobotProxy>();
};

TEST_F(CrescentWeavePath, AlternatesSidePointsAndForwardBulges)
{
    // Side points come at 1 and 3 steps. Each bulge starts from the midpoint between neighbouring
    // side points, here (0.002, 0), and moves 0.00016 forwards at right angles to the line joining
    // them: 0.00016 * (2, 1) / sqrt(5) = (0.000143, 0.0000716). That is why a bulge is slightly
    // off the seam line, and on alternating sides.
    const Path result = path(kOrigin, {0.006, 0, 0, 0, 0, 0}, crescent());
    expectPositions(result,
        {{0.001, 0.002, 0}, {0.0021431084, 0.0000715542, 0}, {0.003, -0.002, 0}, {0.0041431084, -0.0000715542, 0}},
        1e-10);
    expectOrientationOf(result, kOrigin);
}

TEST_F(CrescentWeavePath, DirectionFalseMirrorsTheSides)
{
    // Only the sign of y changes; the distances along the seam stay as they are for direction
    // true.
    const Path result = path(kOrigin, {0.006, 0, 0, 0, 0, 0}, crescent(0.001, 0.002, false));
    expectPositions(result,
        {{0.001, -0.002, 0}, {0.0021431084, -0.0000715542, 0}, {0.003, 0.002, 0}, {0.0041431084, 0.0000715542, 0}},
        1e-10);
}

TEST_F(CrescentWeavePath, LongerSeamGivesTwoPosesPerPairOfSteps)
{
    // n = 10 steps, m = 5: four side points at 1, 3, 5, 7 steps.
    const Path result = path(kOrigin, {0.0105, 0, 0, 0, 0, 0}, crescent());
    // Two poses for each of the m - 1 = 4 side points. By the same count the 0.006 seam has m = 3
    // and four poses. The extra half step in 0.0105 keeps the truncated count at 10 whatever the
    // division rounds to.
    ASSERT_EQ(result.size(), 8u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(result[2 * k][0], 0.001 + 0.002 * k, 1e-12);
        EXPECT_NEAR(result[2 * k][1], k % 2 == 0 ? 0.002 : -0.002, 1e-12);
    }
}

// Three whole steps are too few for the crescent layout, four fit: the fit
// of the short seam says how long the shortest one is.
TEST_F(CrescentWeavePath, TooShortASeamGivesNoPathAndTheShortestThatFits)
{
    // Three steps give m = 1 and so m - 1 = 0 side points, hence no path. The fit reports the
    // seam's own length and the least length needed, 4 * 0.001.
    const Pose threeSteps = {0.003, 0, 0, 0, 0, 0};
    EXPECT_TRUE(path(kOrigin, threeSteps, crescent()).empty());
    EXPECT_EQ(weave.getNumberOfPeriods(kOrigin, threeSteps, crescent()), 3);
    const auto fit = weave.fitOf(kOrigin, threeSteps, crescent());
    EXPECT_EQ(fit.misfit, CrescentWeave::Misfit::TooShort);
    EXPECT_NEAR(fit.length, 0.003, 1e-15);
    EXPECT_NEAR(fit.shortest, 0.004, 1e-15);

    const Pose fourSteps = {0.0041, 0, 0, 0, 0, 0};
    EXPECT_EQ(weave.fitOf(kOrigin, fourSteps, crescent()).misfit, CrescentWeave::Misfit::None);
    EXPECT_FALSE(path(kOrigin, fourSteps, crescent()).empty());
}

TEST_F(CrescentWeavePath, FlatLayoutDwellsInPairsOnAlternatingSides)
{
    // The pair on one side is 0.0005 apart, the hold distance, and four points advance by one step
    // of 0.002. One whole step gives 4 + 3 = 7 poses, and the last of them lie beyond the seam's
    // end.
    const Path result = path(kOrigin, {0.002, 0, 0, 0, 0, 0}, flat());
    expectPositions(result,
        {{0.00025, 0.001, 0}, {0.00075, 0.001, 0}, {0.00125, -0.001, 0}, {0.00175, -0.001, 0}, {0.00225, 0.001, 0},
            {0.00275, 0.001, 0}, {0.00325, -0.001, 0}});
    expectOrientationOf(result, kOrigin);
}

TEST_F(CrescentWeavePath, FlatLayoutOfAShortSeamStillGivesThreePoses)
{
    // The seam is half a step long, so no whole period fits, yet the three closing poses remain.
    // The crescent layout returns nothing in the same situation.
    EXPECT_EQ(path(kOrigin, {0.001, 0, 0, 0, 0, 0}, flat()).size(), 3u);
}

TEST_F(CrescentWeavePath, UnequalHoldDistancesShiftEachPeriod)
{
    // Four points advance step + hold0 - hold1 = 0.002 + 0.0006 - 0.0002.
    const Path result = path(kOrigin, {0.002, 0, 0, 0, 0, 0}, flat(0.002, 0.001, 0.0006, 0.0002));
    ASSERT_EQ(result.size(), 7u);
    // With equal hold distances the two terms cancel and the advance is exactly one step; here the
    // difference of 0.0004 adds up with every period.
    EXPECT_NEAR(result[4][0] - result[0][0], 0.0024, 1e-12);
    EXPECT_NEAR(result[1][0] - result[0][0], 0.0006, 1e-12);
}

TEST_F(CrescentWeavePath, HoldTimesAndCrescentHoldDistancesDoNotMoveThePoints)
{
    const Pose end = {0.006, 0, 0, 0, 0, 0};
    auto param = crescent();
    // The plain path is kept before the parameters change, and the comparison is exact: these
    // fields must not even alter the rounding.
    const Path plain = path(kOrigin, end, param);
    param.hold_time[0] = 0.5;
    param.hold_time[1] = 0.7;
    param.hold_distance[0] = 0.0004;
    param.hold_distance[1] = 0.0003;
    EXPECT_EQ(path(kOrigin, end, param), plain);

    auto flatParam = flat();
    const Path flatPlain = path(kOrigin, {0.002, 0, 0, 0, 0, 0}, flatParam);
    flatParam.hold_time[0] = 1.0;
    EXPECT_EQ(path(kOrigin, {0.002, 0, 0, 0, 0, 0}, flatParam), flatPlain);
}

TEST_F(CrescentWeavePath, EveryPoseKeepsTheStartOrientation)
{
    const Pose start = {0, 0, 0, 0.1, -0.05, 0.2};
    // The end pose has quite different angles; only its position is used.
    const Path result = path(start, {0.006, 0, 0, 0.5, 0.4, -1.0}, crescent());
    ASSERT_EQ(result.size(), 4u);
    expectOrientationOf(result, start);
}

TEST_F(CrescentWeavePath, PointsAreLaidOutInTheWeldingPlane)
{
    // Torch pointing down, seam along base y from (0.5, 0.1, 0.2): the plane's
    // x axis is base y and its y axis (torch z x seam) is base x.
    const Pose start = {0.5, 0.1, 0.2, kPi, 0, 0};
    // Six whole steps with half a step to spare, so that rounding in 0.1065 - 0.1 cannot lower the
    // count. The first plane point (0.001, 0.002) becomes base x 0.5 + 0.002 and base y 0.1 +
    // 0.001.
    const Path result = path(start, {0.5, 0.1065, 0.2, kPi, 0, 0}, crescent());
    expectPositions(result,
        {{0.502, 0.101, 0.2}, {0.5000715542, 0.1021431084, 0.2}, {0.498, 0.103, 0.2},
            {0.4999284458, 0.1041431084, 0.2}},
        1e-8);
    expectOrientationOf(result, start);
}

TEST_F(CrescentWeavePath, SwingSpeedFollowsTheZigzag)
{
    // The speed along the zigzag combines travel with four amplitudes of sideways motion per
    // period: sqrt(10^2 + (4 * 3 * 2)^2) = sqrt(100 + 576) = 26. With no amplitude the travel
    // speed is left. For the last case, 200 * 200 = 40000 would wrap to 64 in eight bits and give
    // 32 instead of 800.
    EXPECT_NEAR(weave.weldingSpeedToSwingWeldingSpeed(10, 2.0, 3), 26.0, 1e-12);
    EXPECT_DOUBLE_EQ(weave.weldingSpeedToSwingWeldingSpeed(10, 2.0, 0), 10.0);
    // The square of the amplitude must not wrap in an 8-bit type.
    EXPECT_NEAR(weave.weldingSpeedToSwingWeldingSpeed(0, 1.0, 200), 800.0, 1e-9);
}

// Inputs for which no weave path exists, and why the calculator says none
// fits (what the segment's undefined reason tells). The proxy passed is
// empty: an empty path must come before any request to the controller.
using Misfit = CrescentWeave::Misfit;
struct NoPathCase
{
    const char* name;
    Pose end;
    CrescentWeaveParam param;
    // None does not promise a path: it also stands for input that fitOf has no reason for, such as
    // a depth that is not a number.
    Misfit misfit;
};

// The parameters are taken by value, so the base set stays intact; fields other than these three
// keep the base set's values.
CrescentWeaveParam with(CrescentWeaveParam param, double step, double amplitude, double depth)
{
    param.step = step;
    param.amplitude = amplitude;
    param.depth = depth;
    return param;
}

class CrescentWeaveNoPath : public ::testing::TestWithParam<NoPathCase>
{ };

TEST_P(CrescentWeaveNoPath, GivesAnEmptyPathWithoutAskingTheController)
{
    const NoPathCase& c = GetParam();
    CrescentWeave weave;
    // Dereferencing the null proxy would crash, so reaching the assertions already shows that the
    // input was refused first.
    const Path result = weave.getWeavePathPointPoseByHoldDistance(kOrigin, c.end, c.param, nullptr);
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(weave.fitOf(kOrigin, c.end, c.param).misfit, c.misfit);
}

// A seam of six steps on which neither parameter set has a misfit. Each case below spoils one
// thing, so the reported reason can only come from that.
const Pose kSeamEnd = {0.006, 0, 0, 0, 0, 0};
const CrescentWeaveParam kCrescent = with({}, 0.001, 0.002, 0.2);
const CrescentWeaveParam kFlat = with({}, 0.001, 0.002, 0.0);

CrescentWeaveParam flatWithHold(double hold)
{
    CrescentWeaveParam param = kFlat;
    param.hold_distance[0] = hold;
    return param;
}

// StartEqualsEnd differs in orientation alone, which makes no seam. SeamAlongTheTorch runs along
// the torch's z, so their cross product is zero and the plane has no sideways axis. NaN needs its
// own cases because it compares false with everything, so a test such as step <= 0 lets it
// through. The names given by the lambda must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Faults, CrescentWeaveNoPath,
    ::testing::Values(NoPathCase{"StartEqualsEnd", {0, 0, 0, 1, 2, 3}, kCrescent, Misfit::NoSeam},
        NoPathCase{"SeamAlongTheTorch", {0, 0, 0.006, 0, 0, 0}, kCrescent, Misfit::SeamAlongTheTorch},
        NoPathCase{"ZeroStepCrescent", kSeamEnd, with(kCrescent, 0.0, 0.002, 0.2), Misfit::NoStep},
        NoPathCase{"ZeroStepFlat", kSeamEnd, with(kFlat, 0.0, 0.002, 0.0), Misfit::NoStep},
        NoPathCase{"NegativeStepCrescent", kSeamEnd, with(kCrescent, -0.001, 0.002, 0.2), Misfit::NoStep},
        NoPathCase{"NegativeStepFlat", kSeamEnd, with(kFlat, -0.001, 0.002, 0.0), Misfit::NoStep},
        NoPathCase{"NaNStep", kSeamEnd, with(kFlat, kNaN, 0.002, 0.0), Misfit::NoStep},
        NoPathCase{"InfiniteStep", kSeamEnd, with(kCrescent, kInf, 0.002, 0.2), Misfit::NoStep},
        // Steps so fine that the count does not fit an int: no row and no
        // taught seam asks for it (the segment refuses such counts first).
        NoPathCase{"CountBeyondInt", kSeamEnd, with(kFlat, 1e-300, 0.002, 0.0), Misfit::None},
        NoPathCase{"ZeroAmplitudeCrescent", kSeamEnd, with(kCrescent, 0.001, 0.0, 0.2), Misfit::NoAmplitude},
        NoPathCase{"ZeroAmplitudeFlat", kSeamEnd, with(kFlat, 0.001, 0.0, 0.0), Misfit::NoAmplitude},
        NoPathCase{"NaNAmplitude", kSeamEnd, with(kCrescent, 0.001, kNaN, 0.2), Misfit::NoAmplitude},
        NoPathCase{"NaNDepth", kSeamEnd, with(kCrescent, 0.001, 0.002, kNaN), Misfit::None},
        NoPathCase{"InfiniteDepth", kSeamEnd, with(kCrescent, 0.001, 0.002, kInf), Misfit::None},
        NoPathCase{"NaNHoldDistanceFlat", kSeamEnd, flatWithHold(kNaN), Misfit::None}),
    [](const ::testing::TestParamInfo<NoPathCase>& info) { return info.param.name; });

TEST(CrescentWeavePeriods, CountsWholeStepsAndZeroForAnUnusableStep)
{
    CrescentWeave weave;
    // A 3-4-5 triangle, so the seam is 0.005 long: 0.005 / 0.001 = 5 steps, and 0.005 / 0.0011 =
    // 4.5 is cut to 4. For 1e-300 the quotient is far beyond int, where the conversion would be
    // undefined behaviour, so the count is 0.
    const Pose end = {0.003, 0.004, 0, 0, 0, 0};
    EXPECT_EQ(weave.getNumberOfPeriods(kOrigin, end, with({}, 0.001, 0.002, 0.2)), 5);
    EXPECT_EQ(weave.getNumberOfPeriods(kOrigin, end, with({}, 0.0011, 0.002, 0.2)), 4);
    for (double step : {0.0, -0.001, kNaN, kInf, 1e-300})
        EXPECT_EQ(weave.getNumberOfPeriods(kOrigin, end, with({}, step, 0.002, 0.2)), 0) << step;
}

} // namespace
