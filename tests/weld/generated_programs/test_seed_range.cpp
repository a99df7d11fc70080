// The ranges a run of generated programs is cut into hold every program of
// the run exactly once: a program in no range would never be run by CI, one
// in two would be run twice and its failure reported twice.

#include <gtest/gtest.h>

#include "seed_range.h"

using generated_programs::SeedRange;

TEST(SeedRange, EveryProgramOfARunIsInExactlyOneRange)
{
    const std::uint64_t counts[] = {0, 1, 5, 7, 8, 20, 120, 400};
    const int rangeCounts[] = {1, 2, 3, 8};
    for (const std::uint64_t count : counts) {
        for (const int of : rangeCounts) {
            SCOPED_TRACE(std::to_string(count) + " programs in " + std::to_string(of) + " ranges");
            const auto ranges = SeedRange::all(of);
            ASSERT_EQ(ranges.size(), std::size_t(of));
            // Side by side, from the first program to the last.
            EXPECT_EQ(ranges.front().begin(count), 0u);
            EXPECT_EQ(ranges.back().end(count), count);
            for (std::size_t i = 1; i < ranges.size(); ++i)
                EXPECT_EQ(ranges[i].begin(count), ranges[i - 1].end(count));
            // Past the run's end too: a seed of a longer run, asked for by
            // hand, is run by one range alone.
            for (std::uint64_t program = 0; program < count + 3; ++program) {
                int holding = 0;
                for (const auto& range : ranges)
                    holding += range.holds(program, count) ? 1 : 0;
                EXPECT_EQ(holding, 1) << "program " << program;
            }
        }
    }
}
