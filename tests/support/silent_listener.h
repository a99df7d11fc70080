#pragma once

// A port on 127.0.0.1 that takes connections and never answers: a client
// that calls it waits for its own time-out.

#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

class SilentListener
{
public:
    // Port 0 takes a free one.
    explicit SilentListener(int port = 0)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(fd_, 16) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool listening() const { return port_ != 0; }
    int port() const { return port_; }
    // Whether a client has connected since (it waits to be taken).
    bool called() const
    {
        pollfd waiting{fd_, POLLIN, 0};
        return fd_ >= 0 && ::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN);
    }
    // Stops listening: waiting callers and new ones are refused.
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    int port_ = 0;
};

} // namespace test_support
