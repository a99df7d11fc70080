#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace weld_agent {

// A thread that carries a piece of work out whenever it is woken, and keeps
// at it until the work says it is done: at once again when an attempt ran
// out of time (the next attempt then meets whatever the last one waited
// for), after a pause, or sooner when woken, when it could not begin.
class RetryingWorker
{
public:
    enum class Outcome { Done, Again, Later };
    using Attempt = std::function<Outcome()>;

    RetryingWorker(Attempt attempt, std::chrono::milliseconds pause);
    ~RetryingWorker();
    RetryingWorker(const RetryingWorker&) = delete;
    RetryingWorker& operator=(const RetryingWorker&) = delete;

    // There is work: an attempt follows, or a pause ends.
    void wake();
    // No attempt after the one under way, which is waited for. Once only;
    // later calls do nothing.
    void stop();

private:
    void run();
    // Waits until woken (or the pause is up); false once stopping.
    bool waitForWork(std::chrono::milliseconds pause);

    const Attempt attempt_;
    const std::chrono::milliseconds pause_;
    std::mutex mutex_;
    std::condition_variable woken_;
    bool wakeUp_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace weld_agent
