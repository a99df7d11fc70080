#pragma once

// One of the ranges a run of generated programs is cut into. ctest runs each
// range as a test of its own, in a process of its own, so that a small
// machine runs a long run's ranges side by side instead of one after the
// other. Range `index` of `of` holds the programs [begin, end) of a run of
// `count`: together the ranges hold every program of the run once, whatever
// its count, and each program keeps the seed (and so the form and the
// ending) it has in the whole run.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace generated_programs {

struct SeedRange
{
    int index = 0;
    int of = 1;

    std::uint64_t begin(std::uint64_t count) const { return count * std::uint64_t(index) / std::uint64_t(of); }
    std::uint64_t end(std::uint64_t count) const { return count * std::uint64_t(index + 1) / std::uint64_t(of); }

    // Whether program `program` (counted from the run's first) is this
    // range's; one past the run's end (a seed asked for by hand) is the last
    // range's, so that exactly one range runs it.
    bool holds(std::uint64_t program, std::uint64_t count) const
    {
        return program >= begin(count) && (program < end(count) || index == of - 1);
    }

    static std::vector<SeedRange> all(int of)
    {
        std::vector<SeedRange> ranges;
        for (int index = 0; index < of; ++index)
            ranges.push_back({index, of});
        return ranges;
    }

    // "Range2Of8", counted from 1: the name of the test that runs it.
    std::string text() const { return "Range" + std::to_string(index + 1) + "Of" + std::to_string(of); }
    static std::string name(const ::testing::TestParamInfo<SeedRange>& info) { return info.param.text(); }
    friend void PrintTo(const SeedRange& range, std::ostream* out) { *out << range.text(); }
};

} // namespace generated_programs
