#pragma once

// Clients that hold an HTTP front's connections without ever finishing a
// request, for tests that check that the calls of another client are still
// answered: senders that trickle the body of a POST whose headers are
// complete, and threads that keep opening connections and send nothing.
// Loopback only; everything stops by itself after the time given, or when
// the crowd is destroyed.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "support/loopback_socket.h"
#include "support/wait_support.h"

namespace test_support {

class HostileCrowd
{
public:
    struct Options
    {
        int port = 0;
        int slowSenders = 256;
        int floodThreads = 4;
        // Idle connections each flooding thread keeps open at most; older
        // ones are let go as new ones come.
        int floodConnectionsPerThread = 200;
        std::chrono::milliseconds length{15000};
    };

    explicit HostileCrowd(Options options)
        : options_(options)
        , until_(std::chrono::steady_clock::now() + options.length)
    {
        threads_.emplace_back([this] { trickle(); });
        for (int i = 0; i < options_.floodThreads; ++i)
            threads_.emplace_back([this] { flood(); });
    }
    ~HostileCrowd()
    {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
    }
    HostileCrowd(const HostileCrowd&) = delete;
    HostileCrowd& operator=(const HostileCrowd&) = delete;

    // True once every slow sender has sent its headers at least once.
    bool gathered() const { return gathered_; }
    // Slow senders the server has let go (each then starts again).
    int sendersCut() const { return cut_; }
    int floodConnections() const { return flooded_; }

private:
    static std::string headers()
    {
        return "POST /jsonrpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               "Content-Length: 4096\r\n\r\n{";
    }

    bool going() const { return !stop_ && std::chrono::steady_clock::now() < until_; }

    // Every sender's headers, then a byte of the body each half second.
    void trickle()
    {
        std::vector<std::unique_ptr<LoopbackSocket>> senders;
        for (int i = 0; i < options_.slowSenders && going(); ++i) {
            senders.push_back(std::make_unique<LoopbackSocket>(options_.port));
            senders.back()->send(headers());
        }
        gathered_ = true;
        while (going()) {
            for (auto& sender : senders) {
                if (sender->send(" "))
                    continue;
                ++cut_;
                sender = std::make_unique<LoopbackSocket>(options_.port);
                sender->send(headers());
            }
            for (int i = 0; i < 10 && going(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    void flood()
    {
        std::deque<std::unique_ptr<LoopbackSocket>> open;
        while (going()) {
            open.push_back(std::make_unique<LoopbackSocket>(options_.port));
            ++flooded_;
            if (static_cast<int>(open.size()) > options_.floodConnectionsPerThread)
                open.pop_front();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Options options_;
    std::chrono::steady_clock::time_point until_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> gathered_{false};
    std::atomic<int> cut_{0};
    std::atomic<int> flooded_{0};
    std::vector<std::thread> threads_;
};

// Posts `body` to "/jsonrpc" on a connection of its own; true when the
// answer holds `expected`. Waits long enough to see a late answer.
inline bool answers(int port, const std::string& body, const std::string& expected)
{
    httplib::Client http("127.0.0.1", port);
    const auto wait = std::chrono::duration_cast<std::chrono::seconds>(asBuilt(std::chrono::seconds(10)));
    http.set_connection_timeout(wait.count(), 0);
    http.set_read_timeout(wait.count(), 0);
    const auto reply = http.Post("/jsonrpc", body, "application/json");
    return reply && reply->status == 200 && reply->body.find(expected) != std::string::npos;
}

// Makes `calls` calls one after another (each its own connection, as a
// client does whose connection the crowd's flood has closed) and answers
// how long the slowest took, or a negative duration when one was not
// answered. `call` answers whether its call got the right answer.
inline std::chrono::milliseconds slowestCall(int calls, const std::function<bool()>& call)
{
    std::chrono::milliseconds slowest{0};
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!call())
            return std::chrono::milliseconds(-1);
        slowest = std::max(
            slowest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return slowest;
}

// Ten calls one after another beside a crowd: each is answered, within the
// 5 s the fronts promise (as built: see asBuilt).
inline void expectTenCallsAnsweredWithin5s(const std::function<bool()>& call)
{
    const auto slowest = slowestCall(10, call);
    EXPECT_GE(slowest.count(), 0) << "a call was not answered";
    EXPECT_LE(slowest, asBuilt(std::chrono::seconds(5))) << slowest.count() << " milliseconds";
}

} // namespace test_support
