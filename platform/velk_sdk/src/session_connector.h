#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "jsonrpccxx/iclient_connector.h"

namespace tesk {
namespace common_interface {

class ControllerConnection;

// Posts JSON-RPC requests to the controller with the login's session token
// in a header. Transport failures are thrown as JsonRpcException carrying
// the SDK's code: NotConnected when the controller cannot be reached,
// RequestTimeout when it does not answer in time.
//
// A request goes out on the caller's own thread: no thread is woken to
// carry it. The controller takes the requests in the order they were made:
// a request whose answer does not come within the time-out stays under way
// (its caller is told RequestTimeout), and nothing else is sent before its
// answer has come. The next request reads that answer first, within its own
// time-out, and fails with RequestTimeout, unsent, when it does not come. So
// a write that arrives late can never overtake, or be overtaken by, the one
// made after it; and the answer to a login given up is not lost (see
// LateAnswer). A controller that has not answered after kLateAnswerLimit is
// given up: its connection is closed.
//
// Handing over (handOver): requests then go out at once, each behind those
// under way on the same connection, without waiting for any answer; the
// controller carries them out in order when it gets to them, whether their
// sender still waits or not. Their answers are read later (handedOver).
class SessionConnector : public jsonrpccxx::IClientConnector
{
public:
    static constexpr const char* kSessionHeader = "X-Velk-Session";
    static constexpr std::chrono::seconds kLateAnswerLimit{30};

    // Called with a request whose caller stopped waiting and the answer that
    // came for it later, on the thread that collects it: the one that sends
    // the next request, or settles.
    using LateAnswer = std::function<void(const std::string& request, const std::string& answer)>;

    SessionConnector(
        const std::string& host, int port, std::chrono::milliseconds timeout, LateAnswer lateAnswer = LateAnswer());
    // Cuts a request still under way.
    ~SessionConnector() override;
    SessionConnector(const SessionConnector&) = delete;
    SessionConnector& operator=(const SessionConnector&) = delete;

    std::string Send(const std::string& request) override;

    // Opens the connection now, by the deadline, for requests handed over
    // next; false when the controller cannot be reached.
    bool open(std::chrono::steady_clock::time_point deadline);
    // Waits, within the time-out, for the answers to the requests still
    // under way; false when they have not all come.
    bool settle();
    bool requestUnderWay() const;

    // From handOverNext(true) until handOverNext(false), Send() puts each
    // request on the wire behind those under way and throws RequestTimeout
    // at once: its answer is not waited for.
    void handOverNext(bool on);
    // The requests handed over from now on are counted from the first.
    void forgetHandedOver();
    // What became of one request handed over.
    struct HandedOver
    {
        enum class State { Waiting, Answered, Lost };
        State state = State::Waiting;
        int status = 0;
        std::string body;
    };
    // Reads the answers to the requests under way until all have come or
    // the deadline; then the outcome of each request handed over, in the
    // order they were made (one that could not be sent: Lost).
    std::vector<HandedOver> awaitHandedOver(std::chrono::steady_clock::time_point deadline);
    // Whether the last Send put its request on the wire (it may have failed
    // after that).
    bool lastRequestSent() const;

    void setTimeout(std::chrono::milliseconds timeout);
    void setSession(const std::string& session);

private:
    using Clock = std::chrono::steady_clock;
    struct UnderWay
    {
        std::string request;
        Clock::time_point sentAt;
        // Its place among the requests handed over; none for a request
        // whose caller waited for it.
        std::optional<std::size_t> handedOver;
    };

    // Reads the answers to the requests under way, oldest first, by the
    // deadline; false when they have not all come. The line's lock is held.
    bool collectUnderWay(Clock::time_point deadline);
    // The oldest request under way has its answer, or will not get one.
    void settleOldest(bool answered);
    std::string sendHandedOver(const std::string& request, Clock::time_point deadline);
    void markUnderWay();
    // A connection fit for the next request; throws NotConnected.
    void openLine(Clock::time_point deadline);
    std::string httpRequest(const std::string& body) const;

    const std::string host_;
    const int port_;
    const LateAnswer lateAnswer_;

    // One exchange at a time on the connection: a caller holds the line from
    // its request to its answer, or to its time-out. What follows is the
    // line's, under its lock.
    std::timed_mutex line_;
    std::unique_ptr<ControllerConnection> connection_;
    std::deque<UnderWay> underWay_;
    std::vector<HandedOver> handed_;
    Clock::time_point lastAnswer_;
    // The last answer was read some time after it came: the controller may
    // have closed the connection since, as idle.
    bool answerReadLate_ = false;

    mutable std::mutex mutex_;
    std::chrono::milliseconds timeout_;
    std::string session_;
    bool handingOver_ = false;
    // Mirrors of the line's state, for a look without waiting for the line.
    bool requestUnderWay_ = false;
    bool lastSent_ = false;
};

} // namespace common_interface
} // namespace tesk
