/*
 * Works out a connection's byte rate over at least one second: 500 bytes after 0.1 seconds give
 * 500, not 5000.
 */
#include "connection_pace.h"

#include <algorithm>

namespace jsonrpccxx {

double ConnectionPace::bytesPerSecond(Clock::time_point now, std::size_t unread) const
{
    const std::chrono::duration<double> held = std::max<Clock::duration>(now - accepted_, kShortestPace);
    return static_cast<double>(bytes_ + unread) / held.count();
}

} // namespace jsonrpccxx
