/*
 * Checks the geometry behind weaving along a circular arc, from the circle through three points up
 * to complete sawtooth paths with torch orientations. The ArcGeometry cases follow the order of
 * the calculation: centre and radius, then the frame lying in the circle's plane, then angles,
 * then points on the arc or beside it. The expected positions come from onCircle, which works them
 * out separately from the weave code. ArcSawtooth adds poses and a proxy, and checks that
 * degenerate input ends in an empty path before that proxy is needed.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <velk_sdk/robot_proxy.h>

#include "weave/crescentweave.h"
#include "weave_test_support.h"

namespace {

constexpr double kPi = 3.141592653589793;
using Point = CrescentWeave::Point;

double distanceOf(const Point& a, const Point& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A circle of radius 0.05 around (0.3, 0.1, 0.2) in a plane tilted about x,
// so that no coordinate axis lines up with it.
class ArcGeometry : public ::testing::Test
{
protected:
    // Angle 0 lies on +x from the centre, at (0.35, 0.1, 0.2); the second in-plane axis is split
    // over y and z by the tilt. A quarter turn therefore gives about (0.3, 0.1413, 0.2282), so an
    // error that mixes up y and z shows.
    Point onCircle(double angle) const
    {
        const double c = std::cos(tilt), s = std::sin(tilt);
        const double u = radius * std::cos(angle), v = radius * std::sin(angle);
        return {center.x + u, center.y + v * c, center.z + v * s};
    }

    CrescentWeave weave;
    const Point center = {0.3, 0.1, 0.2};
    const double radius = 0.05;
    const double tilt = 0.6;
};

// Three points on one line have no circle. The calculator reports that through a radius that is
// not finite, so a caller has to test the radius before using the centre.
TEST_F(ArcGeometry, CircleThroughThreePoints)
{
    const auto circle = weave.CircleCenter2(onCircle(0.2), onCircle(1.4), onCircle(2.9));
    EXPECT_NEAR(circle.center.x, center.x, 1e-12);
    EXPECT_NEAR(circle.center.y, center.y, 1e-12);
    EXPECT_NEAR(circle.center.z, center.z, 1e-12);
    EXPECT_NEAR(circle.radius, radius, 1e-12);

    const auto line = weave.CircleCenter2({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_FALSE(std::isfinite(line.radius));
}

// The frame is built from the same three points as the circle. Local angle 0 is p1, which sits at
// 0.2 on the circle, hence the expected 0.2 + angle: local 1.2 lands on p2 and local 2.7 on p3.
TEST_F(ArcGeometry, FrameMapsTheUnitCircleOntoTheArc)
{
    const Point p1 = onCircle(0.2), p2 = onCircle(1.4), p3 = onCircle(2.9);
    const auto frame = weave.transformationMatrix(p1, p2, p3, weave.CircleCenter2(p1, p2, p3));
    for (double angle : {0.0, 1.2, 2.7}) {
        Point mapped;
        weave.rotatePoint(frame, {radius * std::cos(angle), radius * std::sin(angle), 0.0}, mapped);
        // The frame's x axis points at p1, and angles grow towards p2.
        EXPECT_NEAR(distanceOf(mapped, onCircle(0.2 + angle)), 0.0, 1e-12) << angle;
    }
}

TEST_F(ArcGeometry, AngleAdjustCountsTheLongWayRound)
{
    const Point a = onCircle(0.0), b = onCircle(kPi / 2);
    EXPECT_NEAR(weave.calculateAngleRadians(a, b, center), kPi / 2, 1e-12);
    // The two calls differ only in the sign of the last vector, which decides the sense of
    // rotation. The same pair of points then counts as a quarter turn, pi/2, or as the rest of the
    // circle, 2 * pi - pi/2 = 3 * pi/2.
    EXPECT_NEAR(weave.calculateAngleAndAdjust(a, b, center, {1, 0, 0}, {0, 1, 0}), kPi / 2, 1e-12);
    EXPECT_NEAR(weave.calculateAngleAndAdjust(a, b, center, {1, 0, 0}, {0, -1, 0}), 3 * kPi / 2, 1e-12);
    // Nearly parallel vectors must not give not-a-number through rounding.
    EXPECT_EQ(weave.calculateAngleRadians({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, {0.7, -0.1, 0.05}), 0.0);
}

TEST_F(ArcGeometry, CirclePointsRunFromStartToEndAngle)
{
    const auto frame = weave.transformationMatrix(
        onCircle(0.0), onCircle(1.0), onCircle(2.0), weave.CircleCenter2(onCircle(0.0), onCircle(1.0), onCircle(2.0)));
    // Four parts of the sweep from 0.5 to 1.5 have five ends, so both the start and the end angle
    // are among the points.
    const auto points = weave.calculateCircleVecPoints(radius, 0.5, 1.0, 1.5, 4, frame);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(distanceOf(points.front(), onCircle(0.5)), 0.0, 1e-12);
    EXPECT_NEAR(distanceOf(points.back(), onCircle(1.5)), 0.0, 1e-12);

    // An increment that is not a positive finite number would never end.
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(weave.calculateCircleVecPoints(radius, 0.0, step, 1.0, 4, frame).empty()) << step;
    // Zero parts would leave nothing to divide the sweep by; the answer is again an empty list.
    EXPECT_TRUE(weave.calculateCircleVecPoints(radius, 0.0, 1.0, 1.0, 0, frame).empty());
}

TEST_F(ArcGeometry, SidePointsLieInsideAndOutsideTheArc)
{
    const Point p1 = onCircle(0.0), p2 = onCircle(0.5), p3 = onCircle(1.0);
    const auto circle = weave.CircleCenter2(p1, p2, p3);
    const auto frame = weave.transformationMatrix(p1, p2, p3, circle);
    // The third column of the frame is the normal of the circle's plane; the first two columns
    // span the plane.
    const Point normal = {frame[0][2], frame[1][2], frame[2][2]};

    // With an angle step of 0.25 over a sweep of 1.0, the inner points start on the arc's start
    // angle and the outer ones half a step later. The offset moves them along the radius, to 0.046
    // and 0.054 from the centre.
    const auto inner = weave.calculateIntersectionPoints(center, radius, 0.25, 1.0, frame, normal, 0.0, 0.004, true);
    const auto outer = weave.calculateIntersectionPoints(center, radius, 0.25, 1.0, frame, normal, 0.0, 0.004, false);
    ASSERT_EQ(inner.size(), 5u); // 0, 0.25, ..., 1.0
    ASSERT_EQ(outer.size(), 4u); // 0.125, 0.375, ..., 0.875
    for (const auto& p : inner)
        EXPECT_NEAR(distanceOf(p, center), radius - 0.004, 1e-12);
    for (const auto& p : outer)
        EXPECT_NEAR(distanceOf(p, center), radius + 0.004, 1e-12);

    // Merging takes one point from each list in turn and stops with the shorter list. Five inner
    // and four outer points give 4 * 2 = 8, and the inner point at the full sweep, inner[4], is
    // dropped.
    const auto merged = weave.mergeVectors(inner, outer);
    ASSERT_EQ(merged.size(), 8u);
    EXPECT_EQ(merged[0], inner[0]);
    EXPECT_EQ(merged[1], outer[0]);
    EXPECT_EQ(merged[6], inner[3]);
    EXPECT_EQ(merged[7], outer[3]);
}

class ArcSawtooth : public ArcGeometry
{
protected:
    // Roll pi turns the torch downwards. Only yaw varies between the poses, so a single number
    // tells how far the orientation has turned.
    Pose poseAt(double angle, double rz) const
    {
        const Point p = onCircle(angle);
        return {p.x, p.y, p.z, kPi, 0.0, rz};
    }

    std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy = std::make_shared<tesk::velk_sdk::RobotProxy>();
};

TEST_F(ArcSawtooth, AlternatesSidesAndTurnsTheTorchFromStartToEnd)
{
    const Pose start = poseAt(0.0, 0.0), via = poseAt(0.4, 0.2), end = poseAt(0.8, 0.4);
    // Step 0.01 m along a 0.05 m radius: angle step 0.2, sweep 0.8.
    const Path path
        = weave.obtainArcSawtoothSwingWeldinamplitudgPoints(start, via, end, 0.01, 0.0, 0.002, 0.003, proxy);
    // Inner points at 0, 0.2, ..., 0.8 and outer ones at 0.1, ..., 0.7 merge to 8, as the last
    // inner one finds no partner. The orientation is divided by that count, so the last pose has
    // yaw 0.4 * 7 / 8 = 0.35 and not the end's 0.4.
    ASSERT_EQ(path.size(), 8u);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Point p = {path[i][0], path[i][1], path[i][2]};
        const double expected = i % 2 == 0 ? radius - 0.002 : radius + 0.003;
        EXPECT_NEAR(distanceOf(p, center), expected, 1e-12) << i;
        // Orientation i / 8 of the way from start to end: yaw 0 to 0.4.
        EXPECT_NEAR(path[i][5], 0.4 * static_cast<double>(i) / 8.0, 1e-9) << i;
        // Roll pi and roll -pi are the same orientation, and rounding may yield either, so only
        // the magnitude is compared.
        EXPECT_NEAR(std::fabs(path[i][3]), kPi, 1e-9) << i;
    }
}

TEST_F(ArcSawtooth, OneAmplitudeServesBothSides)
{
    const Pose start = poseAt(0.0, 0.0), via = poseAt(0.4, 0.0), end = poseAt(0.8, 0.0);
    EXPECT_EQ(weave.obtainArcSawtoothSwingWeldingPoints(start, via, end, 0.01, 0.001, 0.002, proxy),
        weave.obtainArcSawtoothSwingWeldinamplitudgPoints(start, via, end, 0.01, 0.001, 0.002, 0.002, proxy));
}

TEST_F(ArcSawtooth, NoCircleOrNoStepGivesNoPathWithoutAskingTheController)
{
    // The null proxy makes any request fail loudly. The straight seam uses 0, 0.25 and 0.5, which
    // binary floating point holds exactly, so the points are collinear without rounding; the
    // second case repeats the start as the via point.
    const Pose start = poseAt(0.0, 0.0), via = poseAt(0.4, 0.0), end = poseAt(0.8, 0.0);
    EXPECT_TRUE(weave
                    .obtainArcSawtoothSwingWeldingPoints(
                        {0, 0, 0, 0, 0, 0}, {0.25, 0, 0, 0, 0, 0}, {0.5, 0, 0, 0, 0, 0}, 0.01, 0.0, 0.002, nullptr)
                    .empty());
    EXPECT_TRUE(weave.obtainArcSawtoothSwingWeldingPoints(start, start, end, 0.01, 0.0, 0.002, nullptr).empty());
    for (double step : {0.0, -0.01, std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(weave.obtainArcSawtoothSwingWeldingPoints(start, via, end, step, 0.0, 0.002, nullptr).empty())
            << step;
}

TEST_F(ArcSawtooth, ProcessedPointsTurnWithTheAngleSwept)
{
    // The point at 4 rad is only 2 * pi - 4 = 2.28 rad from the start by the shorter way, which
    // would be 0.57 of the sweep. Yaw 1.0 there shows that the angle is counted along the arc, and
    // 2.0 / 4.0 puts the middle at 0.5.
    const Pose startPose = poseAt(0.0, 0.0), endPose = poseAt(4.0, 1.0);
    // An arc of 4 rad, longer than half a turn, through its start, middle and end.
    const auto poses = weave.processPoints({onCircle(0.0), onCircle(2.0), onCircle(4.0)}, onCircle(0.0), center,
        onCircle(4.0), 4.0, startPose, endPose, proxy);
    ASSERT_EQ(poses.size(), 3u);
    EXPECT_NEAR(poses[0][5], 0.0, 1e-9);
    EXPECT_NEAR(poses[1][5], 0.5, 1e-9);
    EXPECT_NEAR(poses[2][5], 1.0, 1e-9);
    // Compared exactly: the position is passed through unchanged and only the orientation is
    // computed.
    EXPECT_EQ(poses[1][0], onCircle(2.0).x);
}

} // namespace
