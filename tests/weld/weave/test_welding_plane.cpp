/*
 * Checks the frame maths behind a weave through a CrescentWeave: poses to matrices and back, the
 * plane set by a seam and the torch axis, and helpers for products, speeds and re-arc points.
 * Expected rotations come from rotationOf, which multiplies elementary matrices without calling
 * the code under test. The seam layout cases compare orientations as matrices, because different
 * angle triples can describe one frame. Poses hold x, y, z, then roll, pitch and yaw in radians.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "weave/crescentweave.h"
#include "weave_test_support.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Frame angles carry single-precision resolution in degrees.
constexpr double kAngleTolerance = 1e-6;

// R = Rz(rz) * Ry(ry) * Rx(rx), built from the elementary rotations.
std::vector<std::vector<double>> rotationOf(double rx, double ry, double rz)
{
    const double cx = std::cos(rx), sx = std::sin(rx);
    const double cy = std::cos(ry), sy = std::sin(ry);
    const double cz = std::cos(rz), sz = std::sin(rz);
    const double x[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const double y[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const double z[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    // Both products accumulate with +=, so zy and r have to start at zero.
    double zy[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                zy[i][j] += z[i][k] * y[k][j];
    std::vector<std::vector<double>> r(3, std::vector<double>(3, 0.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += zy[i][k] * x[k][j];
    return r;
}

class WeldingPlane : public ::testing::Test
{
protected:
    CrescentWeave math; // every calculator carries the plane helpers
};

TEST_F(WeldingPlane, PoseToMatrixFollowsRollPitchYawAboutFixedAxes)
{
    // The three angles differ and none is zero, so a swapped axis or order shows up. The pitch
    // lies inside -pi/2 to pi/2, so the round trip must return the same triple.
    const Pose pose = {0.4, -0.2, 0.7, 0.3, -0.5, 1.2};
    const auto m = math.poseToMatrix(pose);
    const auto r = rotationOf(0.3, -0.5, 1.2);
    ASSERT_EQ(m.size(), 4u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m[i][j], r[i][j], 1e-12) << i << "," << j;
    EXPECT_DOUBLE_EQ(m[0][3], 0.4);
    EXPECT_DOUBLE_EQ(m[1][3], -0.2);
    EXPECT_DOUBLE_EQ(m[2][3], 0.7);
    EXPECT_EQ(m[3], (std::vector<double>{0, 0, 0, 1}));

    const auto back = math.matrixToPose(m);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(back[i], pose[i], kAngleTolerance) << i;
}

TEST_F(WeldingPlane, ToolZAxisIsTheThirdColumn)
{
    // Rx(pi) turns z into (0, -sin(pi), cos(pi)), about (0, 0, -1). The position 5, 6, 7 must not
    // enter the direction.
    const auto z = math.calculationToolZAxisvector({5, 6, 7, kPi, 0, 0});
    EXPECT_NEAR(z[0], 0.0, 1e-12);
    EXPECT_NEAR(z[1], 0.0, 1e-12);
    EXPECT_NEAR(z[2], -1.0, 1e-12);
}

struct PlaneCase
{
    const char* name;
    Pose start;
    Pose end;
    // The first three values are compared directly, the last three only through their rotation
    // matrix.
    Pose expected;
};

class WeldingPlaneLayout : public WeldingPlane, public ::testing::WithParamInterface<PlaneCase>
{ };

TEST_P(WeldingPlaneLayout, PutsXAlongTheSeamAndYSquareToTheTorch)
{
    const PlaneCase& c = GetParam();
    const auto plane = math.getWeldingPlane(c.start, c.end, 0.0);
    ASSERT_EQ(plane.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(plane[i], c.expected[i]) << i;
    // Roll of +pi and -pi are the same frame.
    const auto m = math.poseToMatrix(plane);
    const auto r = rotationOf(c.expected[3], c.expected[4], c.expected[5]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m[i][j], r[i][j], kAngleTolerance) << i << "," << j;
}

// In AlongBaseY the seam gives x = (0, 1, 0) and tool z is (0, 0, 1), so y = tool z cross x = (-1,
// 0, 0): a yaw of pi/2.
INSTANTIATE_TEST_SUITE_P(Seams, WeldingPlaneLayout,
    ::testing::Values(
        PlaneCase{"AlongBaseX", {0.1, 0.2, 0.3, 0, 0, 0}, {0.2, 0.2, 0.3, 0, 0, 0}, {0.1, 0.2, 0.3, 0, 0, 0}},
        PlaneCase{"AlongBaseY", {0.1, 0.2, 0.3, 0, 0, 0}, {0.1, 0.3, 0.3, 0, 0, 0}, {0.1, 0.2, 0.3, 0, 0, kPi / 2}},
        // Torch pointing down: y = tool z x seam = -base y, z = -base z.
        PlaneCase{
            "TorchDownAlongBaseX", {0.1, 0.2, 0.3, kPi, 0, 0}, {0.4, 0.2, 0.3, kPi, 0, 0}, {0.1, 0.2, 0.3, kPi, 0, 0}},
        // Only the start's orientation counts, never the end's.
        PlaneCase{"EndOrientationIgnored", {0, 0, 0, 0, 0, 0}, {0.1, 0, 0, 0.7, -0.4, 2.0}, {0, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return info.param.name; });

TEST_F(WeldingPlane, CannotBeBuiltForAPointOrASeamAlongTheTorch)
{
    // With equal positions the seam has no direction. In the second case it is parallel to tool z,
    // so their cross product is zero and gives no y axis. Both must show up as NaN in the returned
    // pose.
    EXPECT_TRUE(anyNotANumber(math.getWeldingPlane({0.1, 0.1, 0.1, 0, 0, 0}, {0.1, 0.1, 0.1, 1, 2, 3}, 0.0)));
    EXPECT_TRUE(anyNotANumber(math.getWeldingPlane({0, 0, 0, 0, 0, 0}, {0, 0, 0.05, 0, 0, 0}, 0.0)));
}

TEST_F(WeldingPlane, AngleTurnsThePlaneAboutTheSeam)
{
    // The seam runs along base x and the untilted plane is the base frame, so the whole angle
    // appears as positive roll.
    const auto plane = math.getWeldingPlane({0, 0, 0, 0, 0, 0}, {0.1, 0, 0, 0, 0, 0}, kPi / 2);
    EXPECT_NEAR(plane[3], kPi / 2, kAngleTolerance);
    EXPECT_NEAR(plane[4], 0.0, kAngleTolerance);
    EXPECT_NEAR(plane[5], 0.0, kAngleTolerance);
}

TEST_F(WeldingPlane, MatrixToPoseAtPitchNinetyDegreesGivesYawZero)
{
    // Rz(0.4) * Ry(pi/2): R00 = R10 = 0.
    const std::vector<std::vector<double>> m
        = {{0, -std::sin(0.4), std::cos(0.4), 1}, {0, std::cos(0.4), std::sin(0.4), 2}, {-1, 0, 0, 3}, {0, 0, 0, 1}};
    // With R00 and R10 both zero, yaw cannot be read from them, and roll and yaw turn about the
    // same line. Yaw is fixed at exactly 0; the same frame then has a roll of -0.4.
    const auto pose = math.matrixToPose(m);
    EXPECT_EQ(pose[0], 1.0);
    EXPECT_EQ(pose[1], 2.0);
    EXPECT_EQ(pose[2], 3.0);
    EXPECT_NEAR(pose[4], kPi / 2, kAngleTolerance);
    EXPECT_EQ(pose[5], 0.0);
}

TEST_F(WeldingPlane, MatrixProductOfMismatchedSizesIsSixZeros)
{
    const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Nine values times six yields zeros, not an exception.
    EXPECT_EQ(math.materixMultiply(identity, {1, 2, 3, 4, 5, 6}), std::vector<double>(6, 0.0));
    const std::vector<double> a = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(math.materixMultiply(a, identity), a);
    // First entry: 1*1 + 2*4 + 3*7 = 30.
    EXPECT_EQ(math.materixMultiply(a, a), (std::vector<double>{30, 36, 42, 66, 81, 96, 102, 126, 150}));
}

TEST_F(WeldingPlane, WeaveDirectionSpeed)
{
    EXPECT_DOUBLE_EQ(math.getWeaveDirectionSpeed(0.01, 0.0), 0.01);
    EXPECT_NEAR(math.getWeaveDirectionSpeed(0.01, kPi / 3), 0.02, 1e-12);
    // 6.3 lies just past 2*pi. Dividing by its cosine would give about 0.01, so the expected 0
    // means the angle is refused.
    EXPECT_EQ(math.getWeaveDirectionSpeed(0.01, 6.3), 0.0);
}

TEST_F(WeldingPlane, ReArcPointStopsShortOfTheProjection)
{
    // The first point projects onto the seam at x = 0.05; stepping back 0.01 towards the second
    // pose gives 0.04. Orientation comes from that second pose, so the nines must not appear.
    const auto point
        = math.weldingReArcPoint({0.05, 0.03, 0, 9, 9, 9}, {0, 0, 0, 0.1, 0.2, 0.3}, {0.1, 0, 0, 0, 0, 0}, 0.01);
    ASSERT_EQ(point.size(), 6u);
    EXPECT_NEAR(point[0], 0.04, 1e-12);
    EXPECT_NEAR(point[1], 0.0, 1e-12);
    EXPECT_NEAR(point[2], 0.0, 1e-12);
    EXPECT_EQ(std::vector<double>(point.begin() + 3, point.end()), (std::vector<double>{0.1, 0.2, 0.3}));
}

} // namespace
