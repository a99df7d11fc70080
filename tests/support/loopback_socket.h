#pragma once

// A raw TCP client on 127.0.0.1 for tests that must send what no well-behaved
// client library would: half a request, endless headers, a stream that never
// ends.

#include <cerrno>
#include <chrono>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

// A bare connection to 127.0.0.1:`port` for crowds that hold hundreds of
// them; -1 when none was made. Non-blocking, it may still be on its way.
inline int connectToLoopback(int port, bool nonBlocking = false)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        || (nonBlocking && errno == EINPROGRESS))
        return fd;
    ::close(fd);
    return -1;
}

// Closes a connection at once, leaving nothing to linger on this side.
inline void dropAtOnce(int fd)
{
    if (fd < 0)
        return;
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

class LoopbackSocket
{
public:
    explicit LoopbackSocket(int port)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // A send the server no longer reads must not block the test for ever.
        timeval limit{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    ~LoopbackSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool connected() const { return connected_; }

    // False once the server has closed the connection or stopped reading.
    bool send(const std::string& data)
    {
        std::size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Tells the server nothing more will come.
    void finishSending() { ::shutdown(fd_, SHUT_WR); }

    // Sends `piece` again and again; answers how many bytes went out before
    // the server refused more, or `limit` if it never did.
    std::size_t sendUntilRefused(const std::string& piece, std::size_t limit)
    {
        std::size_t sent = 0;
        while (sent < limit && send(piece))
            sent += piece.size();
        return sent;
    }

    // What arrives until the server closes the connection, `timeout` passes
    // or `count` times the text `until` has come.
    std::string receive(std::chrono::milliseconds timeout, const std::string& until = {}, std::size_t count = 1)
    {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return text;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closedByPeer_ = true;
                return text;
            }
            text.append(buffer, static_cast<std::size_t>(n));
            if (!until.empty() && occurrences(text, until) >= count)
                return text;
        }
    }

    // Waits until something has arrived to be read, or the server has
    // closed the connection, reading nothing; false after `timeout`.
    bool awaitData(std::chrono::milliseconds timeout)
    {
        pollfd fd{fd_, POLLIN, 0};
        return ::poll(&fd, 1, static_cast<int>(timeout.count())) > 0;
    }

    // Counts what arrives, keeping none of it, until more than `atLeast`
    // bytes have come, the server closes the connection or `timeout` passes.
    std::size_t receiveBytes(std::chrono::milliseconds timeout, std::size_t atLeast)
    {
        std::size_t count = 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (count <= atLeast) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[64 * 1024];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closedByPeer_ = true;
                break;
            }
            count += static_cast<std::size_t>(n);
        }
        return count;
    }

    // Whether receive() saw the server close the connection.
    bool closedByPeer() const { return closedByPeer_; }

    static std::size_t occurrences(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++n;
        return n;
    }

private:
    int fd_;
    bool connected_ = false;
    bool closedByPeer_ = false;
};

} // namespace test_support
