#include "session_connector.h"

#include <httplib.h>

#include "jsonrpccxx/json_rpc_exception.h"
#include "velk_sdk/velk_exception.h"

namespace tesk {
namespace common_interface {

namespace {

constexpr std::chrono::milliseconds kIdleLimit{500};
// A request is sent only with at least this much of its time left, so that
// it is surely on the wire before its caller may give the connection up.
constexpr std::chrono::milliseconds kLeastTimeToSend{50};

} // namespace

struct SessionConnector::Exchange
{
    std::string request;
    std::string session;
    std::chrono::milliseconds timeout{0};
    bool taken = false;
    bool done = false;
    std::string answer;
    int code = Success;
    std::string message;
};

SessionConnector::SessionConnector(
    const std::string& host, int port, std::chrono::milliseconds timeout, LateAnswer lateAnswer)
    : http_(std::make_unique<httplib::Client>(host, port))
    , lateAnswer_(std::move(lateAnswer))
    , timeout_(timeout)
{
    // One connection for all requests, and no Nagle delay on it: a request
    // goes out as header and body in two writes.
    http_->set_keep_alive(true);
    http_->set_tcp_nodelay(true);
    carrier_ = std::thread([this] { carry(); });
}

SessionConnector::~SessionConnector()
{
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    // A request under way is cut: its caller has stopped waiting long ago.
    // Cut again until the carrier has seen it, in case the carrier was just
    // about to send when the first cut came.
    while (!carrierEnded_) {
        lock.unlock();
        http_->stop();
        lock.lock();
        changed_.wait_for(lock, std::chrono::milliseconds(10), [this] { return carrierEnded_; });
    }
    lock.unlock();
    carrier_.join();
}

void SessionConnector::setTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(mutex_);
    timeout_ = timeout;
}

void SessionConnector::setSession(const std::string& session)
{
    std::lock_guard<std::mutex> lock(mutex_);
    session_ = session;
}

bool SessionConnector::requestUnderWay() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return underWay_ != nullptr;
}

bool SessionConnector::lastRequestSent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastSent_;
}

bool SessionConnector::settle()
{
    std::unique_lock<std::mutex> lock(mutex_);
    return awaitUnderWay(lock, std::chrono::steady_clock::now() + timeout_);
}

bool SessionConnector::awaitUnderWay(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline)
{
    if (!underWay_)
        return true;
    const std::shared_ptr<Exchange> late = underWay_;
    if (!changed_.wait_until(lock, deadline, [&late] { return late->done; }))
        return false;
    underWay_.reset();
    if (late->code == Success && lateAnswer_) {
        lock.unlock();
        lateAnswer_(late->request, late->answer);
        lock.lock();
    }
    return true;
}

std::string SessionConnector::Send(const std::string& request)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    lastSent_ = false;
    if (!awaitUnderWay(lock, deadline))
        throw jsonrpccxx::JsonRpcException(RequestTimeout, "the controller has not answered the request before yet");
    if (deadline - std::chrono::steady_clock::now() < kLeastTimeToSend)
        throw jsonrpccxx::JsonRpcException(RequestTimeout, "the controller did not answer in time");
    auto exchange = std::make_shared<Exchange>();
    exchange->request = request;
    exchange->session = session_;
    exchange->timeout = timeout_;
    underWay_ = exchange;
    lastSent_ = true;
    changed_.notify_all();
    if (!changed_.wait_until(lock, deadline, [&exchange] { return exchange->done; }))
        throw jsonrpccxx::JsonRpcException(RequestTimeout, "the controller did not answer in time");
    underWay_.reset();
    if (exchange->code != Success)
        throw jsonrpccxx::JsonRpcException(exchange->code, exchange->message);
    return exchange->answer;
}

void SessionConnector::carry()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || (underWay_ && !underWay_->taken); });
        if (stopping_)
            break;
        const std::shared_ptr<Exchange> exchange = underWay_;
        exchange->taken = true;
        lock.unlock();
        transfer(*exchange);
        lock.lock();
        exchange->done = true;
        changed_.notify_all();
    }
    carrierEnded_ = true;
    changed_.notify_all();
}

void SessionConnector::transfer(Exchange& exchange)
{
    // The controller closes a connection that has been idle for a second; a
    // request sent just then would be lost. So a connection idle for half
    // of that is closed here first and the request goes on a new one.
    if (std::chrono::steady_clock::now() - lastAnswer_ > kIdleLimit)
        http_->stop();
    http_->set_connection_timeout(exchange.timeout);
    http_->set_write_timeout(exchange.timeout);
    // The caller waits for its own time-out; the answer is awaited longer,
    // so that the next request goes out only after it.
    http_->set_read_timeout(kLateAnswerLimit);

    httplib::Headers headers;
    if (!exchange.session.empty())
        headers.emplace(kSessionHeader, exchange.session);
    const auto response = http_->Post("/jsonrpc", headers, exchange.request, "application/json");
    lastAnswer_ = std::chrono::steady_clock::now();
    if (!response) {
        const auto error = response.error();
        // A read or write that runs out of time: the controller is there
        // but slow, so the connection is kept.
        if (error == httplib::Error::Read || error == httplib::Error::Write) {
            exchange.code = RequestTimeout;
            exchange.message = "the controller did not answer in time";
        } else {
            exchange.code = NotConnected;
            exchange.message = "the controller cannot be reached (" + httplib::to_string(error) + ")";
        }
    } else if (response->status != 200) {
        exchange.code = ProtocolError;
        exchange.message = "HTTP status " + std::to_string(response->status);
    } else {
        exchange.answer = response->body;
    }
}

} // namespace common_interface
} // namespace tesk
