#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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

    // Waits, within the time-out, for the answer to a request still under
    // way; false when it has not come.
    bool settle();
    bool requestUnderWay() const;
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
    };

    // Reads the answer to the request under way by the deadline; false when
    // it has not come. The line's lock is held.
    bool collectUnderWay(Clock::time_point deadline);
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
    std::optional<UnderWay> underWay_;
    Clock::time_point lastAnswer_;
    // The last answer was read some time after it came: the controller may
    // have closed the connection since, as idle.
    bool answerReadLate_ = false;

    mutable std::mutex mutex_;
    std::chrono::milliseconds timeout_;
    std::string session_;
    // Mirrors of the line's state, for a look without waiting for the line.
    bool requestUnderWay_ = false;
    bool lastSent_ = false;
};

} // namespace common_interface
} // namespace tesk
