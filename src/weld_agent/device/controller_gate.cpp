#include "controller_gate.h"

ControllerGate::Turn::Turn(Turn&& other) noexcept
    : gate_(other.gate_)
{
    other.gate_ = nullptr;
}

ControllerGate::Turn::~Turn()
{
    if (gate_)
        gate_->leave();
}

ControllerGate::ControllerGate(std::chrono::milliseconds budget)
    : budget_(budget)
{ }

ControllerGate::Turn ControllerGate::enter(Priority priority)
{
    return enter(priority, budget_);
}

ControllerGate::Turn ControllerGate::enter(Priority priority, std::chrono::milliseconds budget)
{
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    if (owner_ == me) {
        ++depth_;
        return Turn(this);
    }
    const auto deadline = std::chrono::steady_clock::now() + budget;
    // Each waiter counts itself so that lower priorities let it go first;
    // one that gives up wakes them, they may have waited for it.
    int* waiting = priority == Priority::Ending ? &waitingEnding_
        : priority == Priority::Caller          ? &waitingCallers_
                                                : nullptr;
    if (waiting)
        ++*waiting;
    const bool free = free_.wait_until(lock, deadline, [this, priority] {
        if (owner_ != std::thread::id())
            return false;
        switch (priority) {
        case Priority::Ending:
            return true;
        case Priority::Caller:
            return waitingEnding_ == 0;
        case Priority::Background:
            break;
        }
        return waitingEnding_ == 0 && waitingCallers_ == 0;
    });
    if (waiting) {
        --*waiting;
        if (!free)
            free_.notify_all();
    }
    if (!free)
        return Turn(nullptr);
    owner_ = me;
    ownerPriority_ = priority;
    depth_ = 1;
    deadline_ = deadline;
    return Turn(this);
}

std::chrono::milliseconds ControllerGate::remaining() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (owner_ != std::this_thread::get_id())
        return std::chrono::milliseconds(0);
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

bool ControllerGate::holdsEndingTurn() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return owner_ == std::this_thread::get_id() && ownerPriority_ == Priority::Ending;
}

void ControllerGate::leave()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--depth_ > 0)
            return;
        owner_ = std::thread::id();
    }
    free_.notify_all();
}
