#include "room_for_newcomers.h"

#include <algorithm>
#include <tuple>

#include <sys/ioctl.h>

#include "polled_connection.h"

namespace jsonrpccxx {
namespace {

using Connection = PolledHttpServer::Connection;

bool isNewcomer(const Connection& connection, std::chrono::steady_clock::time_point now)
{
    return connection.fresh || connection.pace.newcomer(now);
}

// Bytes that have come and wait in the socket for the loop to read them.
std::size_t unreadBytes(const Connection& connection)
{
    int count = 0;
    if (connection.phase != Connection::Phase::Reading || ::ioctl(connection.fd, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<std::size_t>(count);
}

} // namespace

RoomForNewcomers::Newcomers RoomForNewcomers::newcomers(const Connections& waiting, Clock::time_point now)
{
    Newcomers newcomers;
    for (const auto& connection : waiting) {
        if (!isNewcomer(*connection, now))
            continue;
        ++newcomers.count;
        // One not looked at yet is judged once the loop has looked.
        const auto judged = std::max(connection->pace.accepted() + ConnectionPace::kFirstByteTime, now);
        if (newcomers.firstJudged == Clock::time_point() || judged < newcomers.firstJudged)
            newcomers.firstJudged = judged;
    }
    return newcomers;
}

std::optional<std::size_t> RoomForNewcomers::slowest(const Connections& waiting, Clock::time_point now)
{
    std::vector<std::size_t> unread(waiting.size(), 0);
    std::vector<bool> looked(waiting.size(), false);
    // Lower closes first: what the connection does, then its pace, then
    // the one there longest.
    const auto rank = [&](std::size_t i) {
        const Connection& c = *waiting[i];
        const bool silent = c.pace.silent() && unread[i] == 0;
        const int kind = silent ? 0 : c.phase == Connection::Phase::Draining ? 1 : 2;
        return std::make_tuple(kind, silent ? 0.0 : c.pace.bytesPerSecond(now, unread[i]), c.pace.accepted());
    };
    for (;;) {
        std::optional<std::size_t> chosen;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (!isNewcomer(*waiting[i], now) && (!chosen || rank(i) < rank(*chosen)))
                chosen = i;
        }
        if (!chosen || looked[*chosen])
            return chosen;
        // What it sent since the loop last read may change its place.
        looked[*chosen] = true;
        unread[*chosen] = unreadBytes(*waiting[*chosen]);
        if (unread[*chosen] == 0)
            return chosen;
    }
}

} // namespace jsonrpccxx
