#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

// Takes turns on the one controller connection. The SDK sends one request at
// a time, so callers queue for it; the gate bounds that queue: a turn is
// waited for, and then used, only until a deadline one request time-out after
// the caller arrived, so every caller is answered in time whatever the
// controller does. Background work has no caller waiting for its answer:
// its time counts from when it has the turn, so that the callers it let go
// first leave it the whole time for its request. Turns nest on one thread
// (an operation calling another shares its turn and deadline). Whoever
// waits goes in the order of the priorities: the end of the service first,
// then switch-offs, then callers, then background work (the control loop),
// which once it has waited a whole request time-out goes before callers too
// (those that came before it have been served or given up by then), then
// readings for display.
// Work of many requests that switches nothing on (moving or registering the
// welder's signals) may lend its turn between two requests to switch-offs
// that wait meanwhile, so that a switch-off waits for one request at most.
// Each waiter has a wake-up of its own: a turn that ends wakes the one
// waiter that goes next, not every waiter (beside dozens of callers, each
// turn would wake them all to find that one of them goes).
class ControllerGate
{
public:
    enum class Priority { Ending, SwitchOff, Caller, Background };
    enum class Lending { None, ToSwitchOffs };

    class Turn
    {
    public:
        Turn(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn();
        // False when the controller was not free before the deadline.
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        friend class ControllerGate;
        explicit Turn(ControllerGate* gate)
            : gate_(gate)
        { }
        ControllerGate* gate_;
    };

    explicit ControllerGate(std::chrono::milliseconds budget);

    Turn enter(Priority priority = Priority::Caller);
    // A turn with another time than the request time-out, counted from the
    // arrival (background work's from the turn's start): shorter for work
    // that must end sooner, longer for the end's switch-off, which may first
    // have to wait for a request under way.
    // A nested turn keeps the outer turn's priority, deadline and lending.
    Turn enter(Priority priority, std::chrono::milliseconds budget, Lending lending = Lending::None);
    // A caller's turn, for one whom another's turn may answer while it waits
    // (a reading that shares the request of identical ones): it stops
    // waiting, with no turn, as soon as `answered` holds. That is looked at
    // under the gate's lock: whoever makes it hold calls wake() afterwards.
    Turn enterUnless(const std::function<bool()>& answered);
    void wake();
    // Within a turn entered with Lending::ToSwitchOffs, between two of its
    // requests: the switch-offs waiting go first, then the turn goes on
    // (its deadline running meanwhile); once that deadline has passed, it
    // comes back after the switch-off that has the turn then. Elsewhere it
    // does nothing.
    void letSwitchOffsIn();
    // What is left of the current turn's time; zero when it is up or the
    // calling thread holds no turn.
    std::chrono::milliseconds remaining() const;
    // The priority of the calling thread's turn; nothing without one.
    std::optional<Priority> turnPriority() const;
    // How many callers wait for their turns.
    std::size_t callersWaiting() const;
    // How many wait for their turns, whatever their priority.
    std::size_t waiting() const;

private:
    // One thread waiting at the gate, with its own wake-up.
    struct Waiter
    {
        Priority priority = Priority::Caller;
        std::uint64_t ticket = 0;
        // Waits for its lent turn to come back (letSwitchOffsIn).
        bool lender = false;
        const std::function<bool()>* answered = nullptr;
        std::condition_variable wakeUp;
    };
    // Keeps a waiter in the gate's list while it waits.
    class Queued;

    void leave();
    bool mayEnter(Priority priority, std::uint64_t ticket) const;
    bool mayGo(const Waiter& waiter) const;
    static bool isAnswered(const Waiter& waiter);
    // Under the lock, after anything that may let a waiter go: wakes the
    // first waiter, in the order they came, that may go now.
    void handOver();
    Turn wait(
        Priority priority, std::chrono::milliseconds budget, Lending lending, const std::function<bool()>* answered);

    const std::chrono::milliseconds budget_;
    mutable std::mutex mutex_;
    // Every waiter, in the order they came.
    std::list<Waiter*> waiters_;
    std::thread::id owner_;
    Priority ownerPriority_ = Priority::Caller;
    bool ownerLends_ = false;
    int depth_ = 0;
    // A turn is lent to the switch-offs: nobody else may enter.
    bool lent_ = false;
    // A lent turn whose time is up is taken back: nobody may enter.
    bool reclaiming_ = false;
    int waitingEnding_ = 0;
    int waitingSwitchOffs_ = 0;
    int waitingBackground_ = 0;
    // The callers waiting, by the order they came in.
    std::set<std::uint64_t> waitingCallers_;
    std::uint64_t nextCaller_ = 0;
    // Background work has waited a whole request time-out: callers let it go
    // first.
    bool backgroundOverdue_ = false;
    std::chrono::steady_clock::time_point deadline_;
};
