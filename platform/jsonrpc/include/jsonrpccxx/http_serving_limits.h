#pragma once

#include <chrono>
#include <cstddef>

#include "jsonrpccxx/request_limits.h"

namespace jsonrpccxx {

// What one HTTP front grants its clients. Every figure bounds something a
// client could otherwise take without end: memory, a worker, a descriptor.
struct HttpServingLimits
{
    // A request body after its transfer coding is undone; longer ones are
    // refused. A server that takes bigger calls (a script upload) raises it.
    std::size_t maxBodyBytes = kMaxRequestBytes;
    // The request line and the header lines together, the blank line that
    // ends them included. Each line may hold at most 8 KiB, its line end
    // included, as the HTTP library reads no longer one: a longer request
    // line is refused with 414, a longer header line with 431.
    std::size_t maxHeaderBytes = 64 * 1024;
    // From a request's first byte until its headers are in, and again from
    // then until its body is in, a second more for every megabyte of the
    // body (the size its headers state, or what has come of it): a client
    // that trickles is let go, an upload that keeps up the pace a client
    // waits on its answer for (AnswerTimeFor) is not.
    std::chrono::milliseconds requestTime{3000};
    // How long a connection may sit idle between two requests.
    std::chrono::milliseconds keepAliveTime{5000};
    // Requests served on one connection before it is closed.
    std::size_t keepAliveRequests = 10000;
    // Open connections. An idle or half-sent connection costs no worker, only
    // a descriptor. A newcomer counts only once it has had the time to send
    // (50 ms); half as many again may wait for that beside these, and more
    // wait in the backlog. Past this many, the slowest connection is closed:
    // one that has sent nothing since it connected first (the one there
    // longest), then one whose refused request is being drained, then the
    // one that has sent and taken fewest bytes a second for the time it has
    // held its place. A request that arrives whole, or comes at a steady
    // pace beside idle or trickling crowds, is never cut (see
    // RoomForNewcomers).
    std::size_t maxConnections = 256;
    // Bytes of requests still coming in, all connections together. A body
    // under way is read on only while the others hold less (its time runs
    // on meanwhile), so many large bodies sent at once cannot exhaust the
    // memory, and one body is always read. A request whose headers bring
    // its whole body is served at once.
    std::size_t maxBufferedBytes = 512u * 1024 * 1024;
    // Requests run side by side.
    std::size_t workers = 32;
    // Requests that nobody waits on for a result (JSON-RPC notifications)
    // run on workers of their own, so that however many come and however
    // long they take, they never hold the workers that calls need. At most
    // this many run and wait for one of them together; more are refused
    // with HTTP 503 until some are done.
    std::size_t notificationWorkers = 4;
    std::size_t maxNotifications = 64;
    // Requests that must not wait for a worker behind the callers (a
    // switch-off of the welder, when every worker is held by callers that
    // wait for the controller) run on workers of their own. They are never
    // refused: past this many running and waiting together, more take the
    // workers of the calls.
    std::size_t urgentWorkers = 4;
    std::size_t maxUrgent = 64;
    // How long a worker that has just answered waits on the connection for
    // the next request, so a client that calls again at once (a poll every
    // controller cycle) is served without a round through the poll loop.
    // Only while at most half the workers are busy: a quiet client never
    // holds a worker that another caller needs, and never longer than this.
    std::chrono::milliseconds lingerTime{10};
    // How long writing one answer may take, and how long the rest of a
    // refused request is read (and dropped) before the connection closes,
    // so that the client reads the refusal rather than a reset.
    std::chrono::milliseconds writeTime{5000};

    // Chunk framing may at most double a body on the wire; past that, the
    // connection is cut even before the body is decoded and measured.
    std::size_t maxBodyWireBytes() const { return 2 * maxBodyBytes + 64 * 1024; }
    // The time a body of `bytes` may take to come in.
    std::chrono::milliseconds bodyTime(std::size_t bytes) const { return AnswerTimeFor(bytes, requestTime); }
};

} // namespace jsonrpccxx
