#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Requests to the controller that nobody waits for (the installation's
// first login, a status output switched, the switch-off and logout as the
// installation goes), made one after the other on a thread of their own,
// in the order they were asked for. Beside a slow controller each takes
// seconds: the screens go on meanwhile.
class ControllerJobs
{
public:
    using Job = std::function<void()>;

    ControllerJobs();
    // Does the jobs asked for before, then ends.
    ~ControllerJobs();
    ControllerJobs(const ControllerJobs&) = delete;
    ControllerJobs& operator=(const ControllerJobs&) = delete;

    void post(Job job);
    // No job comes any more: the thread ends after the last one.
    void finish();
    // Finished and every job done.
    bool done() const;
    // Until done.
    void waitUntilDone();

private:
    void work();

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_finishing = false;
    bool m_done = false;
    std::thread m_thread;
};
