#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "jsonrpccxx/polled_http_server.h"

namespace jsonrpccxx {

// How a full front makes room: by what each connection does, never by its
// age alone.
//
// A newcomer is first given the time to send (ConnectionPace::
// kFirstByteTime, and at least one look of the poll loop): until then it
// is not judged, and it does not count against the front's limit, so that
// a request sent whole at once is always read. Up to newcomerRoom() of
// them wait so beside the connections the front keeps.
//
// Past the limit, the slowest connection is closed. First one that has
// sent nothing at all since it connected: a client that holds a connection
// idle, or reconnects idle as soon as it is closed, goes first (the one
// there longest). Then one whose refused request is being drained. Then
// the slowest sender, by the bytes a second it has sent and taken for the
// time it has held its place (ConnectionPace): a trickling crowd gives way
// before a caller whose request comes at a steady pace. Bytes that have
// come since the loop last read count.
class RoomForNewcomers
{
public:
    using Clock = std::chrono::steady_clock;
    using Connections = std::vector<std::unique_ptr<PolledHttpServer::Connection>>;

    struct Newcomers
    {
        std::size_t count = 0;
        // When the first of them is judged; zero when there are none.
        Clock::time_point firstJudged;
    };

    // How many newcomers may wait beside `maxConnections` others.
    static std::size_t newcomerRoom(std::size_t maxConnections) { return std::max<std::size_t>(1, maxConnections / 2); }

    static Newcomers newcomers(const Connections& waiting, Clock::time_point now);
    // The connection to close first among those judged; none when every
    // one is a newcomer.
    static std::optional<std::size_t> slowest(const Connections& waiting, Clock::time_point now);
};

} // namespace jsonrpccxx
