#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace controller_sim {

// The controller's text command port: a plain TCP port that takes the
// words "play", "stop" and "pause". They arrive without a line end, back to back or
// split across packets, so the port cuts the byte stream into those words
// itself; other bytes are skipped. Nothing is answered. The port records
// each word with the time it arrived.
class TextCommandPort
{
public:
    struct Word
    {
        std::string word;
        std::chrono::system_clock::time_point at;
    };

    TextCommandPort() = default;
    ~TextCommandPort();
    TextCommandPort(const TextCommandPort&) = delete;
    TextCommandPort& operator=(const TextCommandPort&) = delete;

    // Binds 127.0.0.1:port (0: any free port) and starts serving; false
    // with a reason when the port cannot be bound.
    bool start(int port, std::string& why);
    int port() const { return port_; }
    void stop();

    // Called (on the port's thread) with each word as it arrives.
    void setListener(std::function<void(const std::string&)> listener);
    std::vector<Word> words() const;
    void clear();
    // Connections accepted so far, and those open now.
    int connections() const { return connections_; }
    int openConnections() const { return open_; }

private:
    struct Client
    {
        std::string pending; // bytes that may still become a word
        uint64_t lastHeard = 0;
        bool heard = false; // a byte has come
    };
    using Clients = std::map<int, Client>;

    void serve();
    // Reads what the client has sent; false once it has closed its side.
    bool hear(int fd, Client& client);
    bool makeRoom(Clients& clients);
    void take(std::string& pending, const char* data, size_t size);

    int listenFd_ = -1;
    int port_ = 0;
    int wakeFds_[2] = {-1, -1};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Word> words_;
    std::function<void(const std::string&)> listener_;
    std::atomic<int> connections_{0};
    uint64_t tick_ = 0; // the port's thread only
    std::atomic<int> open_{0};
};

} // namespace controller_sim
