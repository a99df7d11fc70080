#pragma once

#include <chrono>
#include <string>

#include <unistd.h>

#include "connection_pace.h"
#include "jsonrpccxx/polled_http_server.h"
#include "request_frame.h"

namespace jsonrpccxx {

// One client connection of a PolledHttpServer, owned by its poll loop or by
// the worker serving its request.
struct PolledHttpServer::Connection
{
    using Clock = std::chrono::steady_clock;

    enum class Phase {
        Reading, // a request is awaited or coming in
        Writing, // an answer is going out
        Draining, // the answer is out; what the client still sends is dropped
    };
    // What follows once the answer is out.
    enum class After { NextRequest, Close, Drain };

    Connection(int socket, const HttpServingLimits& limits, Clock::time_point accepted)
        : fd(socket)
        , frame(limits)
        , pace(accepted)
    { }
    ~Connection() { ::close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    Phase phase = Phase::Reading;
    After after = After::NextRequest;
    // Received and not yet served: the request coming in, and whatever the
    // client sent after it.
    std::string pending;
    RequestFrame frame;
    bool requestBegun = false;
    bool bodyBegun = false;
    Clock::time_point bodyBegan;
    // The answer, and how much of it is sent.
    std::string answer;
    std::size_t answerSent = 0;
    std::size_t drained = 0;
    // Until when at most the present wait (idle, a request coming in, an
    // answer going out, a drain) lasts.
    Clock::time_point deadline;
    std::size_t served = 0;
    // Accepted, and not yet looked at by a poll: it has had no chance to
    // send anything.
    bool fresh = true;
    ConnectionPace pace;
    // Since when the loop holds a body under way unread, while the others
    // fill the room for bodies; zero when it does not.
    Clock::time_point heldSince;

    void await(Clock::time_point now, Clock::duration length) { deadline = now + length; }

    // A body the loop does not read is not cut for that: its time stands
    // still while it is held.
    void hold(bool held, Clock::time_point now)
    {
        const bool wasHeld = heldSince != Clock::time_point();
        if (held && !wasHeld) {
            heldSince = now;
        } else if (!held && wasHeld) {
            bodyBegan += now - heldSince;
            deadline += now - heldSince;
            heldSince = Clock::time_point();
        }
    }
    bool held() const { return heldSince != Clock::time_point(); }
};

} // namespace jsonrpccxx
