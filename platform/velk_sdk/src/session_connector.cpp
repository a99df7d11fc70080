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

bool SessionConnector::collectUnderWay(Clock::time_point deadline)
{
    if (!underWay_)
        return true;
    const auto giveUpAt = underWay_->sentAt + kLateAnswerLimit;
    const auto step = connection_->advance(std::min(deadline, giveUpAt));
    if (step == ControllerConnection::Step::Waiting && Clock::now() < giveUpAt)
        return false;
    if (step == ControllerConnection::Step::Answered) {
        lastAnswer_ = Clock::now();
        answerReadLate_ = true;
        if (connection_->status() == 200 && lateAnswer_)
            lateAnswer_(underWay_->request, connection_->body());
    } else {
        // Broken, or given up: the answer will not come on this connection.
        connection_->close();
    }
    underWay_.reset();
    std::lock_guard<std::mutex> lock(mutex_);
    requestUnderWay_ = false;
    return true;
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline = Clock::now() + timeout_;
        lastSent_ = false;
    }
    std::unique_lock<std::timed_mutex> line(line_, std::defer_lock);
    if (!line.try_lock_until(deadline) || !collectUnderWay(deadline))
        throw timedOut("the controller has not answered the request before yet");
    if (deadline - Clock::now() < kLeastTimeToSend)
        throw timedOut("the controller did not answer in time");
    openLine(deadline);
    connection_->begin(httpRequest(request));
    underWay_ = UnderWay{request, Clock::now()};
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
            underWay_.reset();
            connection_->close();
            std::lock_guard<std::mutex> lock(mutex_);
            requestUnderWay_ = false;
        }
        throw timedOut("the controller did not answer in time");
    case ControllerConnection::Step::Failed:
        // The controller went away with it, or broke the connection: it
        // is there no more (a later request connects anew), yet may come
        // back, so it counts as slow rather than gone.
        underWay_.reset();
        throw timedOut("the controller did not answer in time");
    case ControllerConnection::Step::Answered:
        break;
    }
    underWay_.reset();
    lastAnswer_ = Clock::now();
    if (connection_->status() != 200)
        throw jsonrpccxx::JsonRpcException(ProtocolError, "HTTP status " + std::to_string(connection_->status()));
    return connection_->body();
}

} // namespace common_interface
} // namespace tesk
