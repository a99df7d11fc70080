#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace fuzz {

// Ends the process (exit status 3) when one input runs longer than the limit,
// after `onStall` has saved it: a front that stops answering is a failure,
// not a slow run.
class StallWatch
{
public:
    StallWatch(std::chrono::seconds limit, std::function<void()> onStall);
    ~StallWatch();
    StallWatch(const StallWatch&) = delete;
    StallWatch& operator=(const StallWatch&) = delete;

    void started();
    void finished();

private:
    void watch();

    std::chrono::seconds limit_;
    std::function<void()> onStall_;
    std::atomic<long long> startedAt_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace fuzz
