#include "session_connector.h"

#include "controller_connection.h"
#include "jsonrpccxx/json_rpc_exception.h"
#include "velk_sdk/velk_exception.h"

namespace tesk {
namespace common_interface {

namespace {

// The controller closes a connection that has been idle for a second; a
// request sent just then would be lost. So a connection idle for half of
// that is closed here first and the request goes on a new one.
constexpr std::chrono::milliseconds kIdleLimit{500};
// A request is sent only with at least this much of its time left, so that
// it is surely on the wire before its caller may give the connection up.
constexpr std::chrono::milliseconds kLeastTimeToSend{50};

jsonrpccxx::JsonRpcException timedOut(const char* why)
{
    return jsonrpccxx::JsonRpcException(RequestTimeout, why);
}

} // namespace

SessionConnector::SessionConnector(
    const std::string& host, int port, std::chrono::milliseconds timeout, LateAnswer lateAnswer)
    : host_(host)
    , port_(port)
    , lateAnswer_(std::move(lateAnswer))
    , connection_(std::make_unique<ControllerConnection>(host, port))
    , timeout_(timeout)
{ }

SessionConnector::~SessionConnector()
{
    // A request under way is cut: its caller has stopped waiting long ago.
    std::lock_guard<std::timed_mutex> line(line_);
    connection_->close();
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
    return requestUnderWay_;
}

bool SessionConnector::lastRequestSent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastSent_;
}

bool SessionConnector::open(Clock::time_point deadline)
{
    std::unique_lock<std::timed_mutex> line(line_, std::defer_lock);
    if (!line.try_lock_until(deadline))
        return false;
    try {
        openLine(deadline);
    } catch (const jsonrpccxx::JsonRpcException&) {
        return false;
    }
    // Fresh: the requests handed over next go on it.
    lastAnswer_ = Clock::now();
    answerReadLate_ = false;
    return true;
}

bool SessionConnector::settle()
{
    Clock::time_point deadline;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline = Clock::now() + timeout_;
    }
    std::unique_lock<std::timed_mutex> line(line_, std::defer_lock);
    return line.try_lock_until(deadline) && collectUnderWay(deadline);
}

void SessionConnector::handOverNext(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handingOver_ = on;
}

void SessionConnector::forgetHandedOver()
{
    std::lock_guard<std::timed_mutex> line(line_);
    handed_.clear();
    for (auto& underWay : underWay_)
        underWay.handedOver.reset();
}

std::vector<SessionConnector::HandedOver> SessionConnector::awaitHandedOver(Clock::time_point deadline)
{
    std::unique_lock<std::timed_mutex> line(line_, std::defer_lock);
    if (line.try_lock_until(deadline))
        collectUnderWay(deadline);
    else
        line.lock(); // the outcomes as they stand
    return handed_;
}

void SessionConnector::settleOldest(bool answered)
{
    const UnderWay& oldest = underWay_.front();
    if (oldest.handedOver) {
        HandedOver& outcome = handed_[*oldest.handedOver];
        outcome.state = answered ? HandedOver::State::Answered : HandedOver::State::Lost;
        if (answered) {
            outcome.status = connection_->status();
            outcome.body = connection_->body();
        }
    } else if (answered && connection_->status() == 200 && lateAnswer_) {
        lateAnswer_(oldest.request, connection_->body());
    }
    underWay_.pop_front();
}

bool SessionConnector::collectUnderWay(Clock::time_point deadline)
{
    while (!underWay_.empty()) {
        const auto giveUpAt = underWay_.front().sentAt + kLateAnswerLimit;
        const auto step = connection_->advance(std::min(deadline, giveUpAt));
        if (step == ControllerConnection::Step::Waiting && Clock::now() < giveUpAt)
            return false;
        if (step == ControllerConnection::Step::Answered) {
            lastAnswer_ = Clock::now();
            answerReadLate_ = true;
            settleOldest(true);
        } else {
            // Broken, or given up: the answers will not come on this
            // connection.
            connection_->close();
            while (!underWay_.empty())
                settleOldest(false);
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    requestUnderWay_ = false;
    return true;
}

void SessionConnector::markUnderWay()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requestUnderWay_ = !underWay_.empty();
}

void SessionConnector::openLine(Clock::time_point deadline)
{
    const bool fresh = Clock::now() - lastAnswer_ <= kIdleLimit && !answerReadLate_;
    if (fresh && connection_->alive())
        return;
    answerReadLate_ = false;
    if (!connection_->open(deadline))
        throw jsonrpccxx::JsonRpcException(
            NotConnected, "the controller cannot be reached (" + connection_->failure() + ")");
}

std::string SessionConnector::httpRequest(const std::string& body) const
{
    std::string session;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        session = session_;
    }
    std::string text = "POST /jsonrpc HTTP/1.1\r\nHost: " + host_ + ":" + std::to_string(port_)
        + "\r\nAccept: */*\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n";
    if (!session.empty())
        text += std::string(kSessionHeader) + ": " + session + "\r\n";
    text += "\r\n";
    text += body;
    return text;
}

std::string SessionConnector::Send(const std::string& request)
{
    Clock::time_point deadline;
    bool handingOver = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline = Clock::now() + timeout_;
        lastSent_ = false;
        handingOver = handingOver_;
    }
    std::unique_lock<std::timed_mutex> line(line_, std::defer_lock);
    if (!line.try_lock_until(deadline))
        throw timedOut("the controller has not answered the request before yet");
    if (handingOver)
        return sendHandedOver(request, deadline);
    if (!collectUnderWay(deadline))
        throw timedOut("the controller has not answered the request before yet");
    if (deadline - Clock::now() < kLeastTimeToSend)
        throw timedOut("the controller did not answer in time");
    openLine(deadline);
    connection_->send(httpRequest(request));
    underWay_.push_back(UnderWay{request, Clock::now(), std::nullopt});
    const auto step = connection_->advance(deadline);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastSent_ = connection_->requestStarted();
        requestUnderWay_ = step == ControllerConnection::Step::Waiting;
    }
    switch (step) {
    case ControllerConnection::Step::Waiting:
        if (!connection_->requestStarted()) {
            // Nothing of it went out: it is not under way.
            underWay_.clear();
            connection_->close();
            std::lock_guard<std::mutex> lock(mutex_);
            requestUnderWay_ = false;
        }
        throw timedOut("the controller did not answer in time");
    case ControllerConnection::Step::Failed:
        // The controller went away with it, or broke the connection: it
        // is there no more (a later request connects anew), yet may come
        // back, so it counts as slow rather than gone.
        underWay_.clear();
        throw timedOut("the controller did not answer in time");
    case ControllerConnection::Step::Answered:
        break;
    }
    underWay_.clear();
    lastAnswer_ = Clock::now();
    if (connection_->status() != 200)
        throw jsonrpccxx::JsonRpcException(ProtocolError, "HTTP status " + std::to_string(connection_->status()));
    return connection_->body();
}

// Behind the requests under way, on their connection: a new one would let
// the request overtake them. What the socket does not take at once goes
// out with the next read of the answers.
std::string SessionConnector::sendHandedOver(const std::string& request, Clock::time_point deadline)
{
    handed_.emplace_back();
    const std::size_t place = handed_.size() - 1;
    if (underWay_.empty()) {
        try {
            openLine(deadline);
        } catch (const jsonrpccxx::JsonRpcException&) {
            handed_[place].state = HandedOver::State::Lost;
            throw;
        }
    }
    connection_->send(httpRequest(request));
    underWay_.push_back(UnderWay{request, Clock::now(), place});
    if (!connection_->writeOut(deadline) && !connection_->isOpen()) {
        while (!underWay_.empty())
            settleOldest(false);
        markUnderWay();
        throw jsonrpccxx::JsonRpcException(
            NotConnected, "the controller cannot be reached (" + connection_->failure() + ")");
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastSent_ = true;
    }
    markUnderWay();
    throw timedOut("handed over to the controller: its answer is not waited for");
}

} // namespace common_interface
} // namespace tesk
