#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace tesk {
namespace common_interface {

// One keep-alive HTTP/1.1 connection to the controller on this machine,
// carrying one POST at a time. It has no thread of its own: whoever holds
// it writes the request and reads the answer, up to a deadline, and an
// exchange that is not done by then stays where it was, for the next
// holder to carry on (what is left of the request is written first, then
// the answer is read). So a request can be sent on the caller's own thread
// and still be answered late without being lost.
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

    // Starts the exchange of `request` (the whole HTTP request).
    void begin(std::string request);
    // Carries the exchange on until its answer is in or the deadline.
    // Failed: the connection broke (it is closed; see failure()).
    Step advance(Clock::time_point deadline);
    // Whether any of the current request has gone out.
    bool requestStarted() const { return written_ > 0; }

    // The answer of an exchange that advance() reported Answered.
    int status() const { return status_; }
    const std::string& body() const { return body_; }
    const std::string& failure() const { return failure_; }

private:
    bool writeRest(Clock::time_point deadline, bool& failed);
    // Parses what has come; true once the whole answer is in.
    bool answerComplete();
    bool fail(const std::string& why);

    const std::string host_;
    const int port_;
    int fd_ = -1;
    std::string request_;
    std::size_t written_ = 0;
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
