#pragma once

// A flood of new connections to a front that keeps a bounded number: threads
// connect some thousands of times a second, send nothing, and keep more
// connections open than the front does, so that the front must close one
// of its own to make room for nearly every newcomer. Loopback only; stops
// when destroyed.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/loopback_socket.h"
#include "support/wait_support.h"

namespace test_support {

class ConnectionFlood
{
public:
    // `kept`: connections each thread holds open at most; together more
    // than the front keeps (an HTTP front: 256, and half as many again
    // newcomers not judged yet). `held`: how long a thread holds each of
    // them at least before it lets the oldest go for a new one; a front
    // that judges its newcomers by what they send closes only connections
    // that live that long, however fast this machine floods.
    explicit ConnectionFlood(
        int port, int threads = 2, int kept = 400, std::chrono::milliseconds held = std::chrono::milliseconds(0))
        : port_(port)
        , kept_(kept)
        , held_(held)
    {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this] { flood(); });
    }
    ~ConnectionFlood()
    {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
    }
    ConnectionFlood(const ConnectionFlood&) = delete;
    ConnectionFlood& operator=(const ConnectionFlood&) = delete;

    // Waits until the front has closed `count` connections of the flood;
    // false after `limit`.
    bool awaitClosed(long count, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return waitUntil([&] { return closed_ >= count; }, limit);
    }

private:
    struct Open
    {
        int fd;
        std::chrono::steady_clock::time_point since;
    };

    // Counts and lets go the connections the front has closed.
    void sweep(std::deque<Open>& open)
    {
        std::vector<pollfd> fds;
        for (const Open& connection : open)
            fds.push_back({connection.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 0) <= 0)
            return;
        for (const pollfd& fd : fds) {
            char byte;
            if (fd.revents && ::recv(fd.fd, &byte, 1, MSG_DONTWAIT) <= 0) {
                ++closed_;
                dropAtOnce(fd.fd);
                open.erase(std::find_if(open.begin(), open.end(), [&](const Open& o) { return o.fd == fd.fd; }));
            }
        }
    }

    void flood()
    {
        // Some thousands a second: faster, the backlog overflows and the
        // flood stalls on dropped connection requests.
        constexpr auto kPace = std::chrono::microseconds(300);
        std::deque<Open> open;
        for (unsigned n = 0; !stop_; ++n) {
            std::this_thread::sleep_for(kPace);
            const auto now = std::chrono::steady_clock::now();
            if (static_cast<int>(open.size()) >= kept_ && now - open.front().since < held_) {
                sweep(open);
                continue;
            }
            const int fd = connectToLoopback(port_);
            if (fd < 0)
                continue;
            open.push_back({fd, now});
            if (n % 16 == 0)
                sweep(open);
            if (static_cast<int>(open.size()) > kept_) {
                dropAtOnce(open.front().fd);
                open.pop_front();
            }
        }
        for (const Open& connection : open)
            dropAtOnce(connection.fd);
    }

    int port_;
    int kept_;
    std::chrono::milliseconds held_;
    std::atomic<bool> stop_{false};
    std::atomic<long> closed_{0};
    std::vector<std::thread> threads_;
};

// Sends `request` in two parts: the first, then, while a flood runs, the
// second (from `split` on) once the front has closed `closes` connections
// of the flood. Each connection of the flood lives a second at least, so
// that the front, not the flood, is what ends them. Answers what came back
// until `answered` arrived, the front closed the connection or 10 s passed.
inline std::string sentAcrossAFlood(
    int port, const std::string& request, std::size_t split, long closes, const std::string& answered, int kept = 400)
{
    LoopbackSocket client(port);
    if (!client.send(request.substr(0, split)))
        return "(the first part was not taken)";
    ConnectionFlood flood(port, 2, kept, std::chrono::seconds(1));
    if (!flood.awaitClosed(closes))
        return "(the front closed too few connections of the flood)";
    if (!client.send(request.substr(split)))
        return "(the second part was not taken)";
    return client.receive(std::chrono::seconds(10), answered);
}

} // namespace test_support
