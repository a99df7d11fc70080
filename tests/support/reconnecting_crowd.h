#pragma once

// A crowd above an HTTP front's connection cap that comes back as soon as
// the front closes one of its connections: clients that hold idle
// connections, or that trickle a request a byte at a time, beside an
// optional flood of new connections a second. Tests check with it that
// callers who send their request whole, or at a steady pace, are still
// answered. Loopback only; every socket is non-blocking, so a full backlog
// slows the crowd down but never stalls it; stops when destroyed.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/loopback_socket.h"
#include "support/wait_support.h"

namespace test_support {

class ReconnectingCrowd
{
public:
    enum class Conduct {
        Idle, // sends nothing
        Trickling, // sends a request a byte at a time, never its end
    };
    struct Options
    {
        const char* name = "";
        int port = 0;
        Conduct conduct = Conduct::Idle;
        int clients = 300;
        std::chrono::milliseconds tricklePace{100};
        // New connections a second beside the clients (each held until
        // `floodKept` newer ones have come); 0 for none.
        int floodPerSecond = 0;
        int floodKept = 200;
    };

    explicit ReconnectingCrowd(Options options)
        : options_(options)
    {
        threads_.emplace_back([this] { hold(); });
        if (options_.floodPerSecond > 0)
            threads_.emplace_back([this] { flood(); });
    }
    ~ReconnectingCrowd()
    {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
    }
    ReconnectingCrowd(const ReconnectingCrowd&) = delete;
    ReconnectingCrowd& operator=(const ReconnectingCrowd&) = delete;

    // Connections of the clients that the front closed (each reopened at
    // once), and the flood's connections made.
    long closedByTheFront() const { return closed_; }
    long flooded() const { return flooded_; }

private:
    using Clock = std::chrono::steady_clock;

    struct Client
    {
        int fd = -1;
        std::size_t sent = 0;
        bool established = false;
    };

    // A request that is never whole: the headers of a call go on without end.
    static const std::string& trickled()
    {
        static const std::string text
            = "POST /jsonrpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              "X-Trickle: "
            + std::string(4096, 'a');
        return text;
    }

    int connect() const { return connectToLoopback(options_.port, true); }

    void reopen(Client& client)
    {
        dropAtOnce(client.fd);
        client = Client{connect()};
    }

    // Whether the front has closed the connection (or refused it).
    static bool closedByPeer(Client& client, short revents)
    {
        if (revents & POLLOUT)
            client.established = true;
        if (!(revents & (POLLIN | POLLERR | POLLHUP)))
            return false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                continue; // a refusal: the close follows
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        }
    }

    void trickle(Client& client)
    {
        if (!client.established)
            return;
        const std::string& text = trickled();
        const ssize_t n = ::send(client.fd, text.data() + client.sent % text.size(), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == 1)
            ++client.sent;
    }

    void hold()
    {
        std::vector<Client> clients(static_cast<std::size_t>(options_.clients));
        for (auto& client : clients)
            client.fd = connect();
        auto nextTrickle = Clock::now();
        while (!stop_) {
            std::vector<pollfd> fds;
            for (const auto& client : clients)
                fds.push_back({client.fd, static_cast<short>(client.established ? POLLIN : POLLIN | POLLOUT), 0});
            ::poll(fds.data(), fds.size(), 10);
            for (std::size_t i = 0; i < clients.size(); ++i) {
                if (clients[i].fd < 0) {
                    reopen(clients[i]);
                } else if (closedByPeer(clients[i], fds[i].revents)) {
                    reopen(clients[i]);
                    ++closed_;
                }
            }
            if (options_.conduct == Conduct::Trickling && Clock::now() >= nextTrickle) {
                nextTrickle += options_.tricklePace;
                for (auto& client : clients)
                    trickle(client);
            }
        }
        for (const auto& client : clients)
            dropAtOnce(client.fd);
    }

    // Keeps the pace by the clock: on a busy machine it catches up rather
    // than falling behind for good.
    void flood()
    {
        std::deque<int> open;
        const auto start = Clock::now();
        while (!stop_) {
            const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()
                * options_.floodPerSecond / 1000;
            for (int burst = 0; flooded_ < due && burst < 50; ++burst) {
                const int fd = connect();
                if (fd < 0)
                    break;
                ++flooded_;
                open.push_back(fd);
                if (static_cast<int>(open.size()) > options_.floodKept) {
                    dropAtOnce(open.front());
                    open.pop_front();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (const int fd : open)
            dropAtOnce(fd);
    }

    Options options_;
    std::atomic<bool> stop_{false};
    std::atomic<long> closed_{0};
    std::atomic<long> flooded_{0};
    std::vector<std::thread> threads_;
};

// Callers of one kind beside a crowd: each connects, waits `firstByteDelay`
// (as a client on a busy machine may), sends `request` in `parts` parts
// `gap` apart (1: whole), and waits for an answer holding `expected`.
struct Callers
{
    const char* name;
    std::chrono::milliseconds firstByteDelay;
    int parts;
    std::chrono::milliseconds gap;
    int count;
    int together; // callers under way at once
};

struct CallerTally
{
    int answered = 0;
    // Not answered, having sent its first byte later than a front lets a
    // newcomer be silent: the machine held the caller up, and beside a
    // crowd above the cap a front may close such a connection as idle.
    int silentTooLong = 0;
    // The longest wait for an answer, from the caller's connect on, the
    // gaps between its parts not counted.
    std::chrono::milliseconds slowest{0};
};

// How long a front lets a newcomer send nothing before it judges it
// (its connections' first-byte time).
constexpr std::chrono::milliseconds kNewcomersSilence{50};

struct CallOutcome
{
    // How long after its connect the caller got its answer, its own pauses
    // not counted; -1 ms when it did not within 10 s of its last part (as
    // built: see asBuilt).
    std::chrono::milliseconds took{-1};
    // Whether its first byte went out later than kNewcomersSilence after
    // its connect.
    bool silentTooLong = false;
};

inline CallOutcome oneCall(int port, const std::string& request, const Callers& callers, const std::string& expected)
{
    CallOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    LoopbackSocket client(port);
    const auto connected = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(callers.firstByteDelay);
    const auto parts = static_cast<std::size_t>(callers.parts);
    const std::size_t part = (request.size() + parts - 1) / parts;
    for (std::size_t at = 0; at < request.size(); at += part) {
        if (at > 0)
            std::this_thread::sleep_for(callers.gap);
        else
            outcome.silentTooLong = std::chrono::steady_clock::now() - connected > kNewcomersSilence;
        if (!client.send(request.substr(at, part)))
            return outcome;
    }
    if (client.receive(asBuilt(std::chrono::seconds(10)), expected).find(expected) == std::string::npos)
        return outcome;
    outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        - callers.firstByteDelay - (callers.parts - 1) * callers.gap;
    return outcome;
}

inline CallerTally call(int port, const std::string& request, const Callers& callers, const std::string& expected)
{
    CallerTally tally;
    std::mutex mutex;
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < callers.together; ++i) {
        threads.emplace_back([&] {
            while (next++ < callers.count) {
                const CallOutcome outcome = oneCall(port, request, callers, expected);
                std::lock_guard<std::mutex> lock(mutex);
                if (outcome.took.count() >= 0) {
                    ++tally.answered;
                    tally.slowest = std::max(tally.slowest, outcome.took);
                } else if (outcome.silentTooLong) {
                    ++tally.silentTooLong;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    return tally;
}

// The crowds a front must hold against, above its cap of 256 connections.
inline std::vector<ReconnectingCrowd::Options> crowdsAboveTheCap(int port)
{
    using Conduct = ReconnectingCrowd::Conduct;
    ReconnectingCrowd::Options idle{"300 idle clients and 1,000 new connections a second", port, Conduct::Idle};
    idle.floodPerSecond = 1000;
    const ReconnectingCrowd::Options tricklers{"300 clients trickling a byte every 100 ms", port, Conduct::Trickling};
    return {idle, tricklers};
}

// The callers every such crowd must leave answered.
inline std::vector<Callers> callersBesideACrowd()
{
    using std::chrono::milliseconds;
    return {
        {"whole calls", milliseconds(0), 1, milliseconds(0), 24, 4},
        {"whole calls sent 10 ms after connecting", milliseconds(10), 1, milliseconds(0), 24, 4},
        {"calls sent in three parts over 1.2 s", milliseconds(0), 3, milliseconds(600), 12, 4},
    };
}

// Runs each crowd above the cap against the front on `port` and, once the
// front closes the crowd's connections, every kind of caller beside it at
// once: each caller is answered, within the 5 s the fronts promise (as
// built: see asBuilt), but
// one that a loaded machine kept from sending its first byte within a
// newcomer's silence, which the front may take for one of the crowd.
inline void expectCallersAnsweredBesideCrowds(int port, const std::string& request, const std::string& expected)
{
    // The crowd, the callers and a front in the same process need more
    // descriptors than a soft limit of 1,024 may leave.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 16384);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    for (const auto& options : crowdsAboveTheCap(port)) {
        SCOPED_TRACE(options.name);
        ReconnectingCrowd crowd(options);
        ASSERT_TRUE(waitUntil(
            [&] { return crowd.closedByTheFront() >= options.clients && crowd.flooded() >= options.floodPerSecond; },
            std::chrono::seconds(30)))
            << "the front closed " << crowd.closedByTheFront() << " connections of the crowd";
        const auto kinds = callersBesideACrowd();
        std::vector<CallerTally> tallies(kinds.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            threads.emplace_back([&, i] { tallies[i] = call(port, request, kinds[i], expected); });
        for (auto& thread : threads)
            thread.join();
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            SCOPED_TRACE(kinds[i].name);
            EXPECT_EQ(tallies[i].answered + tallies[i].silentTooLong, kinds[i].count)
                << tallies[i].silentTooLong << " not answered after a silence the machine made too long";
            EXPECT_LT(tallies[i].silentTooLong, kinds[i].count) << "no caller sent in time";
            EXPECT_LE(tallies[i].slowest, asBuilt(std::chrono::seconds(5)))
                << tallies[i].slowest.count() << " milliseconds";
        }
    }
}

// A POST of `body` to "/jsonrpc" as a client writes it.
inline std::string post(const std::string& body)
{
    return "POST /jsonrpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace test_support
