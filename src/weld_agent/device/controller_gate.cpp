#include "controller_gate.h"

#include <algorithm>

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
    const auto deadline = std::chrono::steady_clock::now() + std::min(budget, budget_);
    bool free = false;
    if (priority == Priority::Caller) {
        ++waitingCallers_;
        free = free_.wait_until(lock, deadline, [this] { return owner_ == std::thread::id(); });
        --waitingCallers_;
        if (!free)
            free_.notify_all(); // background work may have waited for this caller
    } else {
        free = free_.wait_until(lock, deadline, [this] { return owner_ == std::thread::id() && waitingCallers_ == 0; });
    }
    if (!free)
        return Turn(nullptr);
    owner_ = me;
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
