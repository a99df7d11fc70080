#include <gtest/gtest.h>
#include <velk_sdk/math.h>

#include "weave/crescentweave.h"
#include "weave/welding_plane_map.h"
#include "weave_test_support.h"

namespace {

// The weave's points go into the script digit for digit: mapped once per
// seam or once per point through the pose maths, each point must come out
// the same double, not merely a close one.
TEST(WeldingPlaneMap, GivesThePoseMathsCompositionToTheLastBit)
{
    struct Case
    {
        const char* name;
        Pose start;
        Pose end;
    };
    const Case cases[] = {
        {"along x, torch down", {0.1, 0.2, 0.3, 3.14159265358979, 0, 0}, {0.2, 0.2, 0.3, 3.14159265358979, 0, 0}},
        {"skew seam, tilted torch", {-0.412, 0.0731, 0.2915, 2.9, 0.31, -1.2},
            {-0.3011, 0.1722, 0.2406, 2.9, 0.31, -1.2}},
        {"climbing seam", {0.5, -0.25, 0.05, 2.5, -0.4, 0.7}, {0.52, -0.21, 0.31, 2.5, -0.4, 0.7}},
        {"far from the base", {123.456, -98.7654, 12.5, 1.0, 0.2, 3.0}, {123.556, -98.6654, 12.6, 1.0, 0.2, 3.0}},
    };
    const std::pair<double, double> points[]
        = {{0.0, 0.0}, {0.001, 0.002}, {0.0371, -0.002}, {-1e-7, 1e-9}, {0.0993, 0.0025}, {12.5, -3.75}};
    CrescentWeave weave; // carries the welding plane
    const tesk::common_interface::Math math;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pose plane = weave.getWeldingPlane(c.start, c.end, 0.0);
        const WeldingPlaneMap map(math, plane, c.start);
        for (const auto& [x, y] : points) {
            SCOPED_TRACE(testing::Message() << "point " << x << ", " << y);
            const Pose composed = math.poseTrans(plane, {x, y, 0, 0, 0, 0});
            const auto mapped = map.pose(x, y);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(mapped[axis], composed[axis]) << "axis " << axis;
            for (int axis = 3; axis < 6; ++axis)
                EXPECT_EQ(mapped[axis], c.start[axis]) << "the torch keeps the start's orientation";
        }
    }
}

} // namespace
