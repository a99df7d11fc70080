#include "background_calls.h"

#include <QMetaObject>
#include <chrono>
#include <csignal>

#include <pthread.h>

BackgroundCalls::BackgroundCalls(std::function<void()> cut)
    : m_cut(std::move(cut))
    , m_home(std::make_unique<QObject>())
{
    m_thread = std::thread([this] {
        // A cut shuts a call's connection down, maybe while it is written:
        // the write is to fail, not to end the pendant with SIGPIPE.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        work();
    });
}

BackgroundCalls::~BackgroundCalls()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_ending = true;
    m_queue.clear();
    m_changed.notify_all();
    // A cut that comes before the call has opened its connection cuts
    // nothing: it is cut again until the call has ended.
    while (m_working && m_cut) {
        lock.unlock();
        m_cut();
        lock.lock();
        m_changed.wait_for(lock, std::chrono::milliseconds(5), [this] { return !m_working; });
    }
    lock.unlock();
    m_thread.join();
    // Results on their way go with it.
    m_home.reset();
}

void BackgroundCalls::post(Work work)
{
    ++m_unanswered;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(std::move(work));
    }
    m_changed.notify_all();
}

void BackgroundCalls::work()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || !m_queue.empty(); });
        if (m_ending)
            return;
        Work next = std::move(m_queue.front());
        m_queue.pop_front();
        m_working = true;
        lock.unlock();
        std::function<void()> then = next();
        lock.lock();
        m_working = false;
        m_changed.notify_all();
        if (m_ending)
            return;
        // Under the lock: the object's end, which deletes m_home, waits
        // for this thread before it does.
        QMetaObject::invokeMethod(
            m_home.get(),
            [this, then = std::move(then)] {
                --m_unanswered;
                then();
            },
            Qt::QueuedConnection);
    }
}
