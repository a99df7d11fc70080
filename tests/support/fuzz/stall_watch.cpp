/*
 * A background thread polls the start time of the input under way and ends the process once it
 * exceeds the limit. started() and finished() bracket each input, passing that time through an
 * atomic.
 */
#include "support/fuzz/stall_watch.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The thread is declared last, so all that watch() reads is built before it starts.
StallWatch::StallWatch(std::chrono::seconds limit, std::function<void()> onStall)
    : limit_(limit)
    , onStall_(std::move(onStall))
    , thread_([this] { watch(); })
{ }

StallWatch::~StallWatch()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StallWatch::started()
{
    startedAt_ = std::chrono::steady_clock::now().time_since_epoch().count();
}

void StallWatch::finished()
{
    // Zero means no input is running.
    startedAt_ = 0;
}

void StallWatch::watch()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; })) {
        const auto started = startedAt_.load();
        if (started == 0)
            continue;
        const auto running
            = std::chrono::steady_clock::now().time_since_epoch() - std::chrono::steady_clock::duration(started);
        if (running > limit_) {
            onStall_();
            std::fprintf(stderr, "fuzz: one input ran longer than %lld s\n", static_cast<long long>(limit_.count()));
            // Skips destructors: ours would join this very thread.
            std::_Exit(3);
        }
    }
}

} // namespace fuzz
