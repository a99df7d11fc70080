#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// Calls that wait for the controller, made one after the other on a
// thread of their own; each result is handed to what the caller asked to
// be done with it on the thread that made the object (the window's),
// through its event loop. Beside a slow controller, or one that stands
// still, the window goes on meanwhile. A result that comes once the object
// is gone (the window closed) is dropped: nothing of it reaches a screen.
class BackgroundCalls
{
public:
    // `cut`, called from the thread that made the object as it goes, ends
    // the call under way at once (it is called again until that call has
    // ended); empty: the call is waited for.
    explicit BackgroundCalls(std::function<void()> cut = {});
    // Drops the calls not begun, cuts the one under way and waits for it.
    ~BackgroundCalls();
    BackgroundCalls(const BackgroundCalls&) = delete;
    BackgroundCalls& operator=(const BackgroundCalls&) = delete;

    // `work` runs on the calls' thread after the calls asked for before;
    // `then` gets its result on the thread that made the object.
    template <typename Result>
    void call(std::function<Result()> work, std::function<void(Result)> then)
    {
        post([work = std::move(work), then = std::move(then)]() -> std::function<void()> {
            auto result = std::make_shared<Result>(work());
            return [then, result] { then(std::move(*result)); };
        });
    }
    // A call asked for has not handed its result over yet.
    bool busy() const { return m_unanswered > 0; }

private:
    // Runs on the calls' thread; answers what to do on the other one.
    using Work = std::function<std::function<void()>()>;
    void post(Work work);
    void work();

    std::function<void()> m_cut;
    // Lives on the thread that made the object; results go through it and
    // die with it.
    std::unique_ptr<QObject> m_home;
    int m_unanswered = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Work> m_queue;
    bool m_working = false;
    bool m_ending = false;
    std::thread m_thread;
};
