#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "jsonrpccxx/iclient_connector.h"

namespace httplib {
class Client;
}

namespace tesk {
namespace common_interface {

// Posts JSON-RPC requests to the controller with the login's session token
// in a header. Transport failures are thrown as JsonRpcException carrying
// the SDK's code: NotConnected when the controller cannot be reached,
// RequestTimeout when it does not answer in time.
//
// The controller takes the requests in the order they were made: a request
// whose answer does not come within the time-out stays under way (its
// caller is told RequestTimeout), and nothing else is sent before its
// answer has come. The next request waits for that answer first, within its
// own time-out, and fails with RequestTimeout, unsent, when it does not
// come. So a write that arrives late can never overtake, or be overtaken
// by, the one made after it; and the answer to a login given up is not
// lost (see LateAnswer). A controller that has not answered after
// kLateAnswerLimit is given up: its connection is closed.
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
    struct Exchange;

    // Collects the answer to the request under way by the deadline; false
    // when it has not come.
    bool awaitUnderWay(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline);
    // The carrier thread: takes each request to the controller and back.
    void carry();
    void transfer(Exchange& exchange);

    std::unique_ptr<httplib::Client> http_;
    const LateAnswer lateAnswer_;
    // The carrier's alone.
    std::chrono::steady_clock::time_point lastAnswer_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::milliseconds timeout_;
    std::string session_;
    // Handed to the carrier, or on the wire, or answered and not collected.
    std::shared_ptr<Exchange> underWay_;
    bool lastSent_ = false;
    bool stopping_ = false;
    bool carrierEnded_ = false;
    std::thread carrier_;
};

} // namespace common_interface
} // namespace tesk
