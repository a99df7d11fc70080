#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class ControllerGate;

// Readings of one signal that wait for their turns together share one
// request to the controller: whichever of them has its turn first asks for
// them all, and the others take its answer instead of a turn of their own.
// A crowd of callers polling the same input so costs the controller one
// request per answer time, not one per caller. An answer is only ever
// shared with readings asked before its request went out: one asked while
// a request of its signal is under way waits for the next one, as an answer
// that began before it was asked is not its answer.
class SharedReadings
{
public:
    // What the controller answered; nothing when the request brought no
    // answer to share (not reached, not in time, refused).
    using Answer = std::optional<int>;

    class Share
    {
    public:
        Share(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        Share& operator=(Share&&) = delete;
        // Leaves the reading's group.
        ~Share();

        // Whether the request made for this reading has been answered.
        bool answered() const;
        Answer answer() const;
        // Within this reading's turn: sends the request for it and those
        // that share it (a reading asked from here on waits for another),
        // and hands its answer to them all. A request that throws answers
        // them with nothing, then throws on.
        int ask(const std::function<int()>& request);

    private:
        friend class SharedReadings;
        struct Group;
        Share(SharedReadings* readings, std::shared_ptr<Group> group);

        void publish(Answer answer);

        SharedReadings* readings_;
        std::shared_ptr<Group> group_;
    };

    // Waiting readings are woken through the gate they wait at.
    explicit SharedReadings(ControllerGate& gate);
    ~SharedReadings();
    SharedReadings(const SharedReadings&) = delete;
    SharedReadings& operator=(const SharedReadings&) = delete;

    // A reading of `key` (the signal, and what else must be the same for
    // two readings to share an answer) joins those waiting for it, or
    // begins a group of its own.
    Share join(const std::string& key);

private:
    // Under the lock: the group takes no more readings.
    void stopWaiting(const std::shared_ptr<Share::Group>& group);

    ControllerGate& gate_;
    std::mutex mutex_;
    // The groups whose request has not gone out yet, by key.
    std::map<std::string, std::shared_ptr<Share::Group>> waiting_;
};
