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

bool ControllerGate::mayGo(const Waiter& waiter) const
{
    // A lent turn comes back once no switch-off waits for it, or, its time
    // being up, as soon as the one that has it leaves.
    if (waiter.lender)
        return owner_ == std::thread::id() && (reclaiming_ || waitingSwitchOffs_ == 0);
    return mayEnter(waiter.priority, waiter.ticket);
}

bool ControllerGate::isAnswered(const Waiter& waiter)
{
    return waiter.answered && (*waiter.answered)();
}

void ControllerGate::handOver()
{
    // Only one can take the turn; the one woken goes back to its wait
    // should another have taken it first, and is woken again as that one
    // leaves. A reading answered meanwhile, woken so, leaves without the
    // turn and hands it on in its turn.
    for (Waiter* waiter : waiters_) {
        if (isAnswered(*waiter) || mayGo(*waiter)) {
            waiter->wakeUp.notify_one();
            return;
        }
    }
}

class ControllerGate::Queued
{
public:
    Queued(std::list<Waiter*>& waiters, Waiter& waiter)
        : waiters_(waiters)
        , at_(waiters.insert(waiters.end(), &waiter))
    { }
    Queued(const Queued&) = delete;
    Queued& operator=(const Queued&) = delete;
    ~Queued() { waiters_.erase(at_); }

private:
    std::list<Waiter*>& waiters_;
    std::list<Waiter*>::iterator at_;
};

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
    for (Waiter* waiter : waiters_) {
        if (isAnswered(*waiter))
            waiter->wakeUp.notify_one();
    }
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
    // one that gives up hands the turn on, they may have waited for it.
    // Callers take a ticket: the oldest one waiting goes first.
    int* waiting = priority == Priority::Ending ? &waitingEnding_
        : priority == Priority::SwitchOff       ? &waitingSwitchOffs_
        : priority == Priority::Background      ? &waitingBackground_
                                                : nullptr;
    Waiter waiter;
    waiter.priority = priority;
    waiter.ticket = priority == Priority::Caller ? nextCaller_++ : 0;
    waiter.answered = answered;
    bool free = false;
    {
        const Queued queued(waiters_, waiter);
        if (waiting)
            ++*waiting;
        if (priority == Priority::Caller)
            waitingCallers_.insert(waiter.ticket);
        const auto ready = [&] { return isAnswered(waiter) || mayGo(waiter); };
        free = waiter.wakeUp.wait_until(lock, deadline, ready);
        if (!free && priority == Priority::Background) {
            // Every caller that came before it has had its turn or given up
            // by now: it goes before those that came after it, so that
            // callers that keep coming cannot hold background work up for
            // ever.
            backgroundOverdue_ = true;
            free = waiter.wakeUp.wait_until(lock, deadline + budget, [&] { return mayGo(waiter); });
            backgroundOverdue_ = false;
        }
        // Answered meanwhile, it needs no turn, even one it could have now.
        if (isAnswered(waiter))
            free = false;
        if (waiting)
            --*waiting;
        if (priority == Priority::Caller)
            waitingCallers_.erase(waiter.ticket);
    }
    if (!free) {
        handOver();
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
    handOver();
    // Back once no switch-off waits: each of them is bounded by its own
    // deadline. Once this turn's own time is up, back as soon as the one
    // that has it leaves, however many come after it (the switch-off worker
    // takes one turn for each off): the turn's caller is owed its answer,
    // and the switch-offs still waiting go as soon as it has it.
    Waiter lender;
    lender.lender = true;
    {
        const Queued queued(waiters_, lender);
        const auto back = [&] { return mayGo(lender); };
        if (!lender.wakeUp.wait_until(lock, deadline, back)) {
            reclaiming_ = true;
            lender.wakeUp.wait(lock, back);
            reclaiming_ = false;
        }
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
    std::lock_guard<std::mutex> lock(mutex_);
    if (--depth_ > 0)
        return;
    owner_ = std::thread::id();
    handOver();
}
