#pragma once

// Everything that happened in a round on one clock, in order: the calls and
// their answers, the controllers' faults, the coil writes, the direct
// driver's calls and weld_agent's log lines.

#include <string>
#include <utility>
#include <vector>

#include "recorded_call.h"

namespace race {

class RoundTimeline
{
public:
    explicit RoundTimeline(Clock::time_point roundStart);

    void add(Clock::time_point at, std::string what);
    // Milliseconds since the round began, one event a line, in order of time
    // (events of the same moment in the order they were added).
    std::string text() const;

private:
    Clock::time_point roundStart_;
    std::vector<std::pair<Clock::time_point, std::string>> events_;
};

} // namespace race
