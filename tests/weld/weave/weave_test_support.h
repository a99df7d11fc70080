/*
 * Shared pose and path aliases with checks for the weave tests; failures name the pose and axis.
 */
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

using Pose = std::vector<double>;
using Path = std::vector<std::vector<double>>;

// Compares the positions of a path with expected (x, y, z) points.
inline void expectPositions(
    const Path& path, const std::vector<std::array<double, 3>>& expected, double tolerance = 1e-9)
{
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(path.size(), expected.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        ASSERT_EQ(path[i].size(), 6u) << "pose " << i;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(path[i][axis], expected[i][axis], tolerance) << "pose " << i << " axis " << axis;
    }
}

inline void expectOrientationOf(const Path& path, const Pose& start)
{
    // Indexes up to 5, so each pose needs six values; an empty path passes.
    for (std::size_t i = 0; i < path.size(); ++i) {
        for (int axis = 3; axis < 6; ++axis)
            EXPECT_DOUBLE_EQ(path[i][axis], start[axis]) << "pose " << i << " axis " << axis;
    }
}

inline bool anyNotANumber(const std::vector<double>& values)
{
    for (double value : values) {
        // NaN never equals itself, so == could not find it.
        if (std::isnan(value))
            return true;
    }
    return false;
}
