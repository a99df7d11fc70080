#pragma once

// weld_agent's log stamps its lines to the second; a race is decided in
// milliseconds. This reads the log file as it grows, on a thread of its
// own, and stamps each new line with the steady clock when it was seen
// (within a few milliseconds of its writing).

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "recorded_call.h"

namespace race {

class LogStamper
{
public:
    struct Line
    {
        Clock::time_point seen;
        std::string text;
    };

    explicit LogStamper(std::string path);
    ~LogStamper();
    LogStamper(const LogStamper&) = delete;
    LogStamper& operator=(const LogStamper&) = delete;

    // The lines seen from `from` on.
    std::vector<Line> linesSince(Clock::time_point from) const;
    // Forgets the lines seen before `before`.
    void forget(Clock::time_point before);

private:
    void run();

    std::string path_;
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace race
