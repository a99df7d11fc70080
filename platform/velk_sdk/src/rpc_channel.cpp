#include "rpc_channel.h"

#include <chrono>
#include <limits>

#include "jsonrpccxx/json_rpc_client.h"
#include "jsonrpccxx/json_rpc_exception.h"
#include "session_connector.h"

namespace tesk {
namespace common_interface {

namespace {

using nlohmann::json;

// This stand-in only talks to controllers on the local machine.
bool isLoopback(const std::string& host)
{
    return host == "localhost" || host.rfind("127.", 0) == 0;
}

int majorOf(const std::string& version)
{
    try {
        return std::stoi(version);
    } catch (const std::exception&) {
        return -1;
    }
}

// JSON-RPC's own error codes say the request was malformed; the SDK's codes
// are small negative numbers and pass through unchanged.
int sdkCodeOf(int rpcCode)
{
    if (rpcCode == jsonrpccxx::invalid_params)
        return InvalidParameter;
    if (rpcCode <= -32000 || rpcCode > 0)
        return ProtocolError;
    return rpcCode;
}

} // namespace

RpcChannel::RpcChannel() = default;
RpcChannel::~RpcChannel() = default;

VelkException RpcChannel::unexpectedAnswer(const std::string& method)
{
    return VelkException(ProtocolError, method + ": the answer has an unexpected shape");
}

void RpcChannel::setTimeout(int milliseconds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    timeoutMs_ = milliseconds < 1 ? 1 : milliseconds;
    if (connector_)
        connector_->setTimeout(std::chrono::milliseconds(timeoutMs_));
}

int RpcChannel::connect(const std::string& host, int port)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (connector_) {
        // A login still under way would leave its session behind: its
        // answer comes first, and the login it brings, or the one held, is
        // given up before the new connection.
        if (!connector_->settle())
            return RequestTimeout;
        if (loggedIn_) {
            try {
                callLocked("logout", json::array());
            } catch (const VelkException&) {
                // Gone or slow: the new connection is made all the same.
            }
        }
    }
    forgetConnection();
    if (!isLoopback(host) || port <= 0 || port > 65535)
        return ConnectionDenied;
    connector_ = std::make_unique<SessionConnector>(host, port, std::chrono::milliseconds(timeoutMs_),
        [this](const std::string& request, const std::string& answer) { takeLateLogin(request, answer); });
    rpc_ = std::make_unique<jsonrpccxx::JsonRpcClient>(*connector_);
    try {
        const json answer = callLocked("hello", json::array({kVersion}));
        if (!answer.is_object() || majorOf(answer.value("version", std::string())) != majorOf(kVersion)) {
            forgetConnection();
            return VersionMismatch;
        }
    } catch (const VelkException& e) {
        forgetConnection();
        return e.code() == NotConnected ? ConnectionDenied : e.code();
    }
    connected_ = true;
    return Success;
}

int RpcChannel::disconnect()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connector_)
        return NotConnected;
    forgetConnection();
    return Success;
}

void RpcChannel::forgetConnection()
{
    connected_ = false;
    loggedIn_ = false;
    rpc_.reset();
    connector_.reset();
}

bool RpcChannel::connected()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_)
        return false;
    try {
        const json answer = callLocked("ping", json::array());
        loggedIn_ = loggedIn_ && answer.is_object() && answer.value("logged_in", false);
    } catch (const VelkException&) {
        // callLocked forgets a connection whose controller is gone; a slow
        // answer keeps it.
    }
    return connected_;
}

bool RpcChannel::loggedIn()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A login under way may still bring its session: the ping waits for it.
    if (!connected_ || (!loggedIn_ && !connector_->requestUnderWay()))
        return false;
    try {
        const json answer = callLocked("ping", json::array());
        loggedIn_ = answer.is_object() && answer.value("logged_in", false);
    } catch (const VelkException&) { }
    return loggedIn_;
}

int RpcChannel::login(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_)
        return NotConnected;
    // A login under way, given up by its caller, is the login asked for
    // once its answer comes: a second one would leave its session behind.
    const bool wasLoggedIn = loggedIn_;
    if (!connector_->settle())
        return RequestTimeout;
    if (!wasLoggedIn && loggedIn_)
        return Success;
    try {
        const json answer = callLocked("login", json::array({user, password}));
        const std::string session = answer.is_object() ? answer.value("session", std::string()) : std::string();
        if (session.empty())
            return ProtocolError;
        connector_->setSession(session);
        loggedIn_ = true;
        return Success;
    } catch (const VelkException& e) {
        return e.code();
    }
}

int RpcChannel::logout()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_)
        return NotConnected;
    // The logout goes after the answer to a request under way (the request
    // waits for it), so that a login among them is logged out too; handed
    // over, it needs that login's session before it goes.
    if (handingOver_) {
        try {
            requireLoginToHandOver("logout");
        } catch (const VelkException& e) {
            return e.code();
        }
    }
    if (!loggedIn_ && !connector_->requestUnderWay())
        return NotLoggedIn;
    int result = Success;
    try {
        callLocked("logout", json::array(), handingOver_);
    } catch (const VelkException& e) {
        // Not sent, the request before not having been answered in time:
        // the login is kept for a logout that gets through.
        if (connector_ && !connector_->lastRequestSent())
            return e.code();
        result = e.code();
    }
    loggedIn_ = false;
    if (connector_)
        connector_->setSession(std::string());
    return result;
}

void RpcChannel::takeLateLogin(const std::string& request, const std::string& answer)
{
    // The caller of the login was told it ran out of time, yet the
    // controller made the session: it is this channel's, so that a logout
    // ends it.
    try {
        const json call = json::parse(request);
        if (loggedIn_ || !call.is_object() || call.value("method", std::string()) != "login")
            return;
        const json reply = json::parse(answer);
        const json result = reply.is_object() ? reply.value("result", json()) : json();
        const std::string session = result.is_object() ? result.value("session", std::string()) : std::string();
        if (session.empty())
            return;
        connector_->setSession(session);
        loggedIn_ = true;
    } catch (const json::exception&) {
        // Not a login's answer.
    }
}

json RpcChannel::call(const std::string& method, const json& params)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_)
        throw VelkException(NotConnected, method + ": not connected to the controller");
    if (handingOver_)
        requireLoginToHandOver(method);
    return callLocked(method, params, handingOver_);
}

void RpcChannel::requireLoginToHandOver(const std::string& method)
{
    // A login under way brings the session with its answer.
    if (!loggedIn_ && connector_->requestUnderWay())
        connector_->settle();
    if (!loggedIn_)
        throw VelkException(NotLoggedIn, method + ": not logged in, so not handed over");
}

void RpcChannel::handOver(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handingOver_ = on;
    if (on && connector_)
        connector_->forgetHandedOver();
}

std::vector<int> RpcChannel::awaitHandedOver(int timeoutMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connector_)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::vector<int> codes;
    for (const auto& outcome : connector_->awaitHandedOver(deadline)) {
        switch (outcome.state) {
        case SessionConnector::HandedOver::State::Waiting:
            codes.push_back(RequestTimeout);
            break;
        case SessionConnector::HandedOver::State::Lost:
            codes.push_back(NotConnected);
            break;
        case SessionConnector::HandedOver::State::Answered: {
            const json reply = json::parse(outcome.body, nullptr, false);
            const json* error = reply.is_object() && reply.contains("error") ? &reply["error"] : nullptr;
            const json result = reply.is_object() ? reply.value("result", json()) : json();
            if (outcome.status != 200 || !reply.is_object())
                codes.push_back(ProtocolError);
            else if (error)
                codes.push_back(sdkCodeOf(error->is_object() ? error->value("code", 0) : 0));
            else
                // A call that answers a code: the code; any other answer: done.
                codes.push_back(result.is_number_integer() ? result.get<int>() : Success);
            break;
        }
        }
    }
    return codes;
}

int RpcChannel::callForCode(const std::string& method, const json& params)
{
    try {
        return codeOf({call(method, params), Success, {}});
    } catch (const VelkException& e) {
        return e.code();
    }
}

int RpcChannel::codeOf(const Answer& answer)
{
    if (answer.code != Success)
        return answer.code;
    return answer.result.is_number_integer() ? answer.result.get<int>() : ProtocolError;
}

int RpcChannel::takeIds(int count)
{
    if (nextId_ > std::numeric_limits<int>::max() - count)
        nextId_ = 1;
    const int first = nextId_;
    nextId_ += count;
    return first;
}

json RpcChannel::callLocked(const std::string& method, const json& params, bool handOver)
{
    if (!rpc_)
        throw VelkException(NotConnected, method + ": not connected to the controller");
    connector_->handOverNext(handOver);
    try {
        json result = rpc_->Call(takeIds(1), method, params);
        connector_->handOverNext(false);
        return result;
    } catch (const jsonrpccxx::JsonRpcException& e) {
        // Before the connection may be forgotten with its connector.
        connector_->handOverNext(false);
        const int code = sdkCodeOf(e.Code());
        if (code == NotConnected)
            forgetConnection();
        throw VelkException(code, method + ": " + e.Message());
    } catch (...) {
        connector_->handOverNext(false);
        throw;
    }
}

} // namespace common_interface
} // namespace tesk
