#pragma once

#include <chrono>
#include <cstddef>

namespace jsonrpccxx {

// What one connection has done since it was accepted: the bytes its client
// sent and took, and for how long it has held the connection. A full front
// judges by it whom to close (RoomForNewcomers): the client that moves
// fewest bytes a second for the time it has held its place, never the one
// that merely came first or last.
class ConnectionPace
{
public:
    using Clock = std::chrono::steady_clock;

    // The time a client is given after it connects to send its first bytes,
    // also on a busy machine, before it can be judged at all.
    static constexpr std::chrono::milliseconds kFirstByteTime{50};
    // A connection held less than this is judged by its bytes over this
    // long: a client just come is judged by what it has sent, not by the
    // rate of a fraction of a second.
    static constexpr std::chrono::seconds kShortestPace{1};

    explicit ConnectionPace(Clock::time_point accepted)
        : accepted_(accepted)
    { }

    void received(std::size_t bytes) { bytes_ += bytes; }
    void sent(std::size_t bytes) { bytes_ += bytes; }

    // Nothing sent or taken yet.
    bool silent() const { return bytes_ == 0; }
    Clock::time_point accepted() const { return accepted_; }
    bool newcomer(Clock::time_point now) const { return now - accepted_ < kFirstByteTime; }
    // Bytes a second over the time held, counting `unread` bytes that have
    // come but are not read yet.
    double bytesPerSecond(Clock::time_point now, std::size_t unread = 0) const;

private:
    Clock::time_point accepted_;
    std::size_t bytes_ = 0;
};

} // namespace jsonrpccxx
