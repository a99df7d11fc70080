/*
 * Runs the attempt on a thread of its own, which sleeps until wake() and then repeats it until it
 * returns Done. wake() and stop() set flags under the mutex and notify; the thread looks at them
 * between attempts, so one under way is not cut short.
 */
#include "retrying_worker.h"

namespace weld_agent {

namespace {

// An attempt that ran out of time at once (its turn had none left) must
// not spin.
constexpr std::chrono::milliseconds kLeastBetweenAttempts{10};

} // namespace

RetryingWorker::RetryingWorker(Attempt attempt, std::chrono::milliseconds pause)
    : attempt_(std::move(attempt))
    , pause_(pause)
{
    thread_ = std::thread([this] { run(); });
}

RetryingWorker::~RetryingWorker()
{
    stop();
}

void RetryingWorker::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    woken_.notify_all();
    // A stop() called from within the attempt is on this very thread, which cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

void RetryingWorker::wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wakeUp_ = true;
    }
    woken_.notify_all();
}

bool RetryingWorker::waitForWork(std::chrono::milliseconds pause)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto woken = [this] { return stopping_ || wakeUp_; };
    if (pause.count() > 0)
        woken_.wait_for(lock, pause, woken);
    else
        woken_.wait(lock, woken);
    // Cleared before the attempt starts, so a wake() during it stays set and brings another, even
    // after Done.
    wakeUp_ = false;
    return !stopping_;
}

void RetryingWorker::run()
{
    while (waitForWork(std::chrono::milliseconds(0))) {
        for (;;) {
            const auto began = std::chrono::steady_clock::now();
            const Outcome outcome = attempt_();
            if (outcome == Outcome::Done)
                break;
            const auto spent = std::chrono::steady_clock::now() - began;
            // Again after an attempt of 3 ms waits about 7 ms more; after 10 ms or longer it
            // follows at once.
            const auto pause = outcome == Outcome::Later ? pause_
                : spent < kLeastBetweenAttempts
                ? std::chrono::duration_cast<std::chrono::milliseconds>(kLeastBetweenAttempts - spent)
                : std::chrono::milliseconds(0);
            if (pause.count() > 0 && !waitForWork(pause))
                return;
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
        }
    }
}

} // namespace weld_agent
