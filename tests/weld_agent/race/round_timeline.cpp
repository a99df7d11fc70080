/*
 * Collects events in whatever order they are added and sorts them by time only when the text is
 * asked for.
 */
#include "round_timeline.h"

#include <algorithm>
#include <cstdio>

namespace race {

RoundTimeline::RoundTimeline(Clock::time_point roundStart)
    : roundStart_(roundStart)
{ }

void RoundTimeline::add(Clock::time_point at, std::string what)
{
    events_.emplace_back(at, std::move(what));
}

std::string RoundTimeline::text() const
{
    auto events = events_;
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [at, what] : events) {
        // Room for any long long: at most 20 characters, the space and the terminator; 1500 ms is
        // padded to eight columns.
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%8lld ",
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(at - roundStart_).count()));
        text += stamp + what + "\n";
    }
    return text;
}

} // namespace race
