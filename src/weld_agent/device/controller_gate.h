#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Takes turns on the one controller connection. The SDK sends one request at
// a time, so callers queue for it; the gate bounds that queue: a turn is
// waited for, and then used, only until a deadline one request time-out after
// the caller arrived, so every caller is answered in time whatever the
// controller does. Turns nest on one thread (an operation calling another
// shares its turn and deadline). Background work (the control loop) lets
// waiting callers go first; the welder's switch-off at the end goes before
// them all.
class ControllerGate
{
public:
    enum class Priority { Ending, Caller, Background };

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
    // arrival: shorter for work that must end sooner, longer for the end's
    // switch-off, which may first have to wait for a request under way.
    Turn enter(Priority priority, std::chrono::milliseconds budget);
    // What is left of the current turn's time; zero when it is up or the
    // calling thread holds no turn.
    std::chrono::milliseconds remaining() const;
    // Whether the calling thread holds a turn entered as Priority::Ending.
    bool holdsEndingTurn() const;

private:
    void leave();

    const std::chrono::milliseconds budget_;
    mutable std::mutex mutex_;
    std::condition_variable free_;
    std::thread::id owner_;
    Priority ownerPriority_ = Priority::Caller;
    int depth_ = 0;
    int waitingCallers_ = 0;
    int waitingEnding_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};
