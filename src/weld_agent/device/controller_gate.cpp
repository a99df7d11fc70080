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

bool ControllerGate::mayEnter(Priority priority, std::uint64_t ticket) const
{
    if (owner_ != std::thread::id() || reclaiming_)
        return false;
    switch (priority) {
    case Priority::Ending:
        return !lent_;
    case Priority::SwitchOff:
        // A lent turn is lent to them, the end waiting or not.
        return lent_ || waitingEnding_ == 0;
    case Priority::Caller:
        return !lent_ && waitingEnding_ == 0 && waitingSwitchOffs_ == 0 && !backgroundOverdue_
            && *waitingCallers_.begin() == ticket;
    case Priority::Background:
        break;
    }
    return !lent_ && waitingEnding_ == 0 && waitingSwitchOffs_ == 0 && (waitingCallers_.empty() || backgroundOverdue_);
}

ControllerGate::Turn ControllerGate::enter(Priority priority, std::chrono::milliseconds budget, Lending lending)
{
    return wait(priority, budget, lending, nullptr);
}

ControllerGate::Turn ControllerGate::enterUnless(const std::function<bool()>& answered)
{
    return wait(Priority::Caller, budget_, Lending::None, &answered);
}

void ControllerGate::wake()
{
    // Under the lock: a waiter that has just found itself unanswered is
    // inside its wait before this wakes it.
    std::lock_guard<std::mutex> lock(mutex_);
    free_.notify_all();
}

ControllerGate::Turn ControllerGate::wait(
    Priority priority, std::chrono::milliseconds budget, Lending lending, const std::function<bool()>* answered)
{
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    if (owner_ == me) {
        ++depth_;
        return Turn(this);
    }
    const auto deadline = std::chrono::steady_clock::now() + budget;
    // Each waiter counts itself so that lower priorities let it go first;
    // one that gives up wakes them, they may have waited for it. Callers
    // take a ticket: the oldest one waiting goes first.
    int* waiting = priority == Priority::Ending ? &waitingEnding_
        : priority == Priority::SwitchOff       ? &waitingSwitchOffs_
        : priority == Priority::Background      ? &waitingBackground_
                                                : nullptr;
    const std::uint64_t ticket = priority == Priority::Caller ? nextCaller_++ : 0;
    if (waiting)
        ++*waiting;
    if (priority == Priority::Caller)
        waitingCallers_.insert(ticket);
    // A turn that lends may be waiting for this one.
    if (priority == Priority::SwitchOff)
        free_.notify_all();
    const auto isAnswered = [answered] { return answered && (*answered)(); };
    bool free = free_.wait_until(lock, deadline, [&] { return isAnswered() || mayEnter(priority, ticket); });
    if (!free && priority == Priority::Background) {
        // Every caller that came before it has had its turn or given up by
        // now: it goes before those that came after it, so that callers
        // that keep coming cannot hold background work up for ever.
        backgroundOverdue_ = true;
        free = free_.wait_until(lock, deadline + budget, [&] { return mayEnter(priority, ticket); });
        backgroundOverdue_ = false;
    }
    // Answered meanwhile, it needs no turn, even one it could have now.
    if (isAnswered())
        free = false;
    if (waiting)
        --*waiting;
    if (priority == Priority::Caller)
        waitingCallers_.erase(ticket);
    if (!free) {
        free_.notify_all();
        return Turn(nullptr);
    }
    owner_ = me;
    ownerPriority_ = priority;
    ownerLends_ = lending == Lending::ToSwitchOffs;
    depth_ = 1;
    deadline_ = priority == Priority::Background ? std::chrono::steady_clock::now() + budget : deadline;
    return Turn(this);
}

void ControllerGate::letSwitchOffsIn()
{
    const auto me = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    if (owner_ != me || !ownerLends_ || waitingSwitchOffs_ == 0)
        return;
    const Priority priority = ownerPriority_;
    const int depth = depth_;
    const auto deadline = deadline_;
    owner_ = std::thread::id();
    lent_ = true;
    free_.notify_all();
    // Back once no switch-off waits: each of them is bounded by its own
    // deadline. Once this turn's own time is up, back as soon as the one
    // that has it leaves, however many come after it (the switch-off worker
    // takes one turn for each off): the turn's caller is owed its answer,
    // and the switch-offs still waiting go as soon as it has it.
    const auto back = [this] { return owner_ == std::thread::id() && waitingSwitchOffs_ == 0; };
    if (!free_.wait_until(lock, deadline, back)) {
        reclaiming_ = true;
        free_.wait(lock, [this] { return owner_ == std::thread::id(); });
        reclaiming_ = false;
    }
    lent_ = false;
    owner_ = me;
    ownerPriority_ = priority;
    ownerLends_ = true;
    depth_ = depth;
    deadline_ = deadline;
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

std::optional<ControllerGate::Priority> ControllerGate::turnPriority() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (owner_ != std::this_thread::get_id())
        return std::nullopt;
    return ownerPriority_;
}

std::size_t ControllerGate::callersWaiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return waitingCallers_.size();
}

std::size_t ControllerGate::waiting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(waitingEnding_ + waitingSwitchOffs_ + waitingBackground_) + waitingCallers_.size();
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
