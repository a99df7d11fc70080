#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tesk {
namespace common_interface {

// One keep-alive HTTP/1.1 connection to the controller on this machine. It
// has no thread of its own: whoever holds it writes the requests and reads
// the answers, up to a deadline, and an exchange that is not done by then
// stays where it was, for the next holder to carry on (what is left of the
// requests is written first, then the answers are read). So a request can
// be sent on the caller's own thread and still be answered late without
// being lost. Requests may follow one another before the answers come: the
// controller takes them in order and answers them in that order.
class ControllerConnection
{
public:
    using Clock = std::chrono::steady_clock;
    enum class Step { Answered, Waiting, Failed };

    ControllerConnection(std::string host, int port);
    ~ControllerConnection();
    ControllerConnection(const ControllerConnection&) = delete;
    ControllerConnection& operator=(const ControllerConnection&) = delete;

    // Connects; false with the reason in failure() when the controller
    // cannot be reached by the deadline.
    bool open(Clock::time_point deadline);
    bool isOpen() const { return fd_ >= 0; }
    // Open, and not closed by the controller meanwhile.
    bool alive() const;
    void close();

    // Puts `request` (a whole HTTP request) behind those given before; it
    // goes out with the next advance() or writeOut().
    void send(std::string request);
    // Writes what is left of the requests, up to the deadline, and reads
    // nothing: true once all is out; false when the deadline came first or
    // the connection broke (then it is closed; see failure()).
    bool writeOut(Clock::time_point deadline);
    // Writes what is left, then reads until the answer to the oldest
    // request not answered yet is in, or the deadline.
    // Failed: the connection broke (it is closed; see failure()).
    Step advance(Clock::time_point deadline);
    // Whether any of the request given last has gone out.
    bool requestStarted() const { return written_ > lastRequestAt_; }

    // The answer that advance() reported Answered last.
    int status() const { return status_; }
    const std::string& body() const { return body_; }
    const std::string& failure() const { return failure_; }

private:
    bool writeRest(Clock::time_point deadline, bool& failed);
    // Parses what has come; true once the oldest answer is whole, which is
    // then taken from what has come (the next answers stay).
    bool answerComplete();
    bool fail(const std::string& why);
    void forgetExchanges();

    const std::string host_;
    const int port_;
    int fd_ = -1;
    // The requests given and not all written yet, and how much of them is.
    std::string outgoing_;
    std::size_t written_ = 0;
    // Where in outgoing_ the request given last begins.
    std::size_t lastRequestAt_ = 0;
    std::string received_;
    // Where the answer's body starts, once its head is in; npos before.
    std::size_t bodyStart_ = std::string::npos;
    // The length the head stated; npos: up to the end of the connection.
    std::size_t bodyLength_ = std::string::npos;
    bool closeAfter_ = false;
    bool peerClosed_ = false;
    int status_ = 0;
    std::string body_;
    std::string failure_;
};

} // namespace common_interface
} // namespace tesk
