/*
 * Runs posted jobs one by one on a single thread; callers and thread share the queue and two flags
 * under one lock, with one condition variable for every change.
 */
#include "installation/device_service/controller_jobs.h"

#include <utility>

// The thread is the last member, so work() finds the others already built.
ControllerJobs::ControllerJobs()
    : m_thread([this] { work(); })
{ }

ControllerJobs::~ControllerJobs()
{
    finish();
    m_thread.join();
}

void ControllerJobs::post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_finishing)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void ControllerJobs::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_finishing = true;
    }
    m_changed.notify_all();
}

bool ControllerJobs::done() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_done;
}

void ControllerJobs::waitUntilDone()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_done; });
}

void ControllerJobs::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_finishing || !m_jobs.empty(); });
        // Empty here means finishing: jobs queued before finish() still run first.
        if (m_jobs.empty())
            break;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Unlocked so that post() and done() need not wait out a slow job.
        lock.unlock();
        job();
        lock.lock();
    }
    m_done = true;
    m_changed.notify_all();
}
