/*
 * Serves reads from a buffer that is refilled from the socket, and sends writes straight to the
 * socket, both under time limits. A read takes leftover bytes first and calls recv only when the
 * buffer is used up; each byte handed out lowers the budget. Reads share one fixed deadline, while
 * each write gets a fresh one. The caller checks the spoiled flag and the recorded status
 * afterwards, and takes the unread bytes back last.
 */
#include "bounded_socket_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace jsonrpccxx {
namespace {

constexpr std::size_t kReadChunk = 16 * 1024;

void addressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    // Another address family leaves the text empty and the port as it was.
    ip = text;
}

} // namespace

BoundedSocketStream::BoundedSocketStream(int socket, std::string received, std::size_t budget,
    Clock::time_point readDeadline, std::chrono::milliseconds writeTime)
    : socket_(socket)
    , buffer_(std::move(received))
    , budget_(budget)
    , readDeadline_(readDeadline)
    , writeTime_(writeTime)
{ }

bool BoundedSocketStream::waitFor(short events, Clock::time_point deadline) const
{
    // Each turn works out the remaining time anew, so neither an interrupted poll nor the
    // one-second slices stretch the deadline. Less than a whole millisecond left counts as
    // expired.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{socket_, events, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, 1000)));
        // Errors and hang-ups also count as ready; the recv or send that follows reports them.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool BoundedSocketStream::is_readable() const
{
    return offset_ < buffer_.size() || waitFor(POLLIN, readDeadline_);
}

bool BoundedSocketStream::is_writable() const
{
    return waitFor(POLLOUT, Clock::now() + writeTime_);
}

bool BoundedSocketStream::fill()
{
    // Only consumed bytes are dropped, so the offset has to return to 0 with them.
    buffer_.erase(0, offset_);
    offset_ = 0;
    for (;;) {
        char chunk[kReadChunk];
        const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
        // The client's orderly close is no spoiling: read() then answers 0, the end of the stream,
        // instead of -1.
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !waitFor(POLLIN, readDeadline_)) {
            spoiled_ = true;
            return false;
        }
    }
}

ssize_t BoundedSocketStream::read(char* ptr, std::size_t size)
{
    if (budget_ == 0) {
        spoiled_ = true;
        return -1;
    }
    if (offset_ == buffer_.size() && !fill())
        return spoiled_ ? -1 : 0;
    // With 500 bytes unread, 100 left in the budget and room for 4096, this hands out 100; the
    // next read finds the budget at 0 and spoils the stream.
    const std::size_t n = std::min({size, buffer_.size() - offset_, budget_});
    std::memcpy(ptr, buffer_.data() + offset_, n);
    offset_ += n;
    budget_ -= n;
    return static_cast<ssize_t>(n);
}

ssize_t BoundedSocketStream::write(const char* ptr, std::size_t size)
{
    // The library writes the status line first and by itself.
    static constexpr char kStatusLine[] = "HTTP/1.1 ";
    constexpr std::size_t kPrefix = sizeof kStatusLine - 1;
    if (status_ == 0 && size >= kPrefix + 3 && std::memcmp(ptr, kStatusLine, kPrefix) == 0) {
        const int status = std::atoi(std::string(ptr + kPrefix, 3).c_str());
        // An interim 100 leaves the status at 0, so the final status line that follows is still
        // recorded.
        if (status != 100)
            status_ = status;
    }
    // One deadline covers the whole text, however many partial sends it takes.
    const auto deadline = Clock::now() + writeTime_;
    std::size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a connection closed by the client into an error return; SIGPIPE would
        // by default end the process.
        const ssize_t n = ::send(socket_, ptr + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT, deadline))
            continue;
        return -1;
    }
    return static_cast<ssize_t>(sent);
}

void BoundedSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

void BoundedSocketStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

std::string BoundedSocketStream::takeUnread()
{
    buffer_.erase(0, offset_);
    offset_ = 0;
    // The buffer is moved out, so this belongs after the last read.
    return std::move(buffer_);
}

} // namespace jsonrpccxx
