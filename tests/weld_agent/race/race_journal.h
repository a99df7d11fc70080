#pragma once

// Every call the race's clients make, recorded under a lock as each is
// answered.

#include <mutex>
#include <vector>

#include "recorded_call.h"

namespace race {

class RaceJournal
{
public:
    void record(RecordedCall call)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::vector<RecordedCall> calls() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
};

} // namespace race
