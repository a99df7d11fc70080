#include "rpc_channel.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <utility>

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

// A member of a controller's answer, or nothing when it is missing or of
// another kind: an answer the SDK cannot read is told as such, and never
// throws a JSON error out of it.
template <typename T>
std::optional<T> memberOf(const json& answer, const char* key)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto member = answer.find(key);
    if (member == answer.end())
        return std::nullopt;
    try {
        return member->get<T>();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// The SDK's code of an error a controller answered; one whose code cannot
// be read is an answer the SDK does not understand.
int errorCodeOf(const json& error)
{
    const json code = error.is_object() ? error.value("code", json()) : json();
    const auto value = code.is_number_integer() ? memberOf<int>(error, "code") : std::nullopt;
    return value ? sdkCodeOf(*value) : ProtocolError;
}

// What a call handed over answered, when it answered no error: a call that
// answers a result code, that code; the handshake and the login, done when
// their answer holds what they are for; a logout, done. Any other answer
// cannot be read, and nothing it asked for counts as done.
int resultCodeOf(const std::string& method, const json& result)
{
    if (method == "hello")
        return memberOf<std::string>(result, "version") ? Success : ProtocolError;
    if (method == "login")
        return memberOf<std::string>(result, "session").value_or(std::string()).empty() ? ProtocolError : Success;
    if (method == "logout")
        return Success;
    if (!result.is_number_integer())
        return ProtocolError;
    try {
        return result.get<int>();
    } catch (const json::exception&) {
        return ProtocolError;
    }
}

// The session a login's answer names, as the text that goes in the
// session header: a non-empty text that a header can carry. Anything else
// (a number, an object, null, a text with line breaks) is no session the
// channel can use.
std::optional<std::string> usableSession(const json& answer)
{
    const auto session = memberOf<std::string>(answer, "session");
    if (!session || session->empty())
        return std::nullopt;
    const bool headerSafe
        = std::none_of(session->begin(), session->end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return headerSafe ? session : std::nullopt;
}

// What a login's answer gave as its session, when it is none the channel
// can use, as the text a logout may name it by (a number as its digits);
// nothing when it gave none.
std::optional<std::string> givenSession(const json& answer)
{
    if (!answer.is_object() || !answer.contains("session"))
        return std::nullopt;
    const json& given = answer["session"];
    std::string text
        = given.is_string() ? given.get<std::string>() : given.dump(-1, ' ', true, json::error_handler_t::replace);
    // Line breaks would end the header early: they are left out.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }),
        text.end());
    return text;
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
    if (handingOver_)
        return connectHandedOver(host, port);
    if (connector_) {
        // A login still under way would leave its session behind: its
        // answer comes first, and the login it brings, or the one held, is
        // given up before the new connection.
        if (!connector_->settle())
            return RequestTimeout;
        if (loggedIn_ || sessionInDoubt_) {
            try {
                callLocked("logout", json::array());
            } catch (const VelkException&) {
                // Gone or slow: the new connection is made all the same.
            }
        }
        endStrandedSession();
    }
    forgetConnection();
    if (!isLoopback(host) || port <= 0 || port > 65535)
        return ConnectionDenied;
    connector_ = std::make_unique<SessionConnector>(host, port, std::chrono::milliseconds(timeoutMs_),
        [this](const std::string& request, const std::string& answer) { takeLateLogin(request, answer); });
    rpc_ = std::make_unique<jsonrpccxx::JsonRpcClient>(*connector_);
    try {
        const json answer = callLocked("hello", json::array({kVersion}));
        if (majorOf(memberOf<std::string>(answer, "version").value_or(std::string())) != majorOf(kVersion)) {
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

// Nothing under way is waited for: the connection held is given up, a new
// one is opened now (a controller that stands still still takes it), and
// the handshake goes first in the batch.
int RpcChannel::connectHandedOver(const std::string& host, int port)
{
    forgetConnection();
    collected_.clear();
    collectedLogin_ = collectedLogout_ = false;
    if (!isLoopback(host) || port <= 0 || port > 65535)
        return ConnectionDenied;
    connector_ = std::make_unique<SessionConnector>(host, port, std::chrono::milliseconds(timeoutMs_),
        [this](const std::string& request, const std::string& answer) { takeLateLogin(request, answer); });
    rpc_ = std::make_unique<jsonrpccxx::JsonRpcClient>(*connector_);
    if (!connector_->open(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_))) {
        forgetConnection();
        return ConnectionDenied;
    }
    connected_ = true;
    collected_.push_back({"hello", json::array({kVersion})});
    return RequestTimeout;
}

void RpcChannel::forgetConnection()
{
    connected_ = false;
    loggedIn_ = false;
    sessionInDoubt_ = false;
    strandedSession_.reset();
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
        const auto state = memberOf<bool>(answer, "logged_in");
        sessionInDoubt_ = !state && (loggedIn_ || sessionInDoubt_);
        loggedIn_ = loggedIn_ && state.value_or(false);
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
        const auto state = memberOf<bool>(answer, "logged_in");
        // A login state that cannot be read tells nothing of the session
        // held: it counts as no login, and is ended before another is made.
        sessionInDoubt_ = !state && (loggedIn_ || sessionInDoubt_);
        loggedIn_ = state.value_or(false);
    } catch (const VelkException& e) {
        // Not answered in time, or gone: the login known stands. An answer
        // that cannot be read at all tells as little as its state.
        if (e.code() == ProtocolError) {
            sessionInDoubt_ = loggedIn_ || sessionInDoubt_;
            loggedIn_ = false;
        }
    }
    return loggedIn_;
}

int RpcChannel::login(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_)
        return NotConnected;
    if (handingOver_) {
        if (loggedIn_ || collectedLogin_)
            return Success;
        collected_.push_back({"login", json::array({user, password})});
        collectedLogin_ = true;
        return RequestTimeout;
    }
    // A login under way, given up by its caller, is the login asked for
    // once its answer comes: a second one would leave its session behind.
    const bool wasLoggedIn = loggedIn_;
    if (!connector_->settle())
        return RequestTimeout;
    if (!wasLoggedIn && loggedIn_)
        return Success;
    try {
        if (sessionInDoubt_ && !loggedIn_) {
            callLocked("logout", json::array());
            sessionInDoubt_ = false;
        }
        endStrandedSession();
        const json answer = callLocked("login", json::array({user, password}));
        const auto session = usableSession(answer);
        if (!session) {
            // The controller may have made a session all the same: it is
            // ended by what the answer gave, so that none is left behind.
            logOutGiven(givenSession(answer));
            return ProtocolError;
        }
        connector_->setSession(*session);
        loggedIn_ = true;
        sessionInDoubt_ = false;
        return Success;
    } catch (const VelkException& e) {
        return e.code();
    }
}

void RpcChannel::logOutGiven(const std::optional<std::string>& session)
{
    if (!session)
        return;
    connector_->setSession(*session);
    try {
        callLocked("logout", json::array());
    } catch (const VelkException&) {
        // Slow: the controller takes it when it gets to it. Not sent, for
        // want of time to send it: it goes before the next login. Gone:
        // nothing more can be done for it.
        if (connector_ && !connector_->lastRequestSent())
            strandedSession_ = session;
    }
    if (connector_)
        connector_->setSession(std::string());
}

void RpcChannel::endStrandedSession()
{
    if (!loggedIn_ && strandedSession_)
        logOutGiven(std::exchange(strandedSession_, std::nullopt));
}

int RpcChannel::logout()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!connected_)
        return NotConnected;
    if (handingOver_) {
        // The session of the login collected, else the channel's, which
        // goes with the batch.
        // A login under way, whose caller gave up on it, brings the session
        // to end with its answer: it is waited for, within the time-out.
        if (!collectedLogin_ && !loggedIn_ && connector_->requestUnderWay())
            connector_->settle();
        if (collectedLogin_) {
            collectedLogin_ = false;
        } else if (loggedIn_) {
            collectedLogout_ = true;
            loggedIn_ = false;
        } else {
            return NotLoggedIn;
        }
        collected_.push_back({"logout", json::array()});
        return RequestTimeout;
    }
    // The logout goes after the answer to a request under way (the request
    // waits for it), so that a login among them is logged out too.
    if (!loggedIn_ && !sessionInDoubt_ && !connector_->requestUnderWay())
        return NotLoggedIn;
    int result = Success;
    try {
        callLocked("logout", json::array());
    } catch (const VelkException& e) {
        // Not sent, the request before not having been answered in time:
        // the login is kept for a logout that gets through.
        if (connector_ && !connector_->lastRequestSent())
            return e.code();
        result = e.code();
    }
    loggedIn_ = false;
    sessionInDoubt_ = false;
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
        if (loggedIn_ || memberOf<std::string>(call, "method") != "login")
            return;
        const json reply = json::parse(answer);
        const json result = reply.is_object() ? reply.value("result", json()) : json();
        const auto session = usableSession(result);
        if (!session) {
            // Ended before the next login (no request can go from here).
            strandedSession_ = givenSession(result);
            return;
        }
        connector_->setSession(*session);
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
    if (handingOver_) {
        requireLoginToHandOver(method);
        collect(method, params);
    }
    return callLocked(method, params);
}

void RpcChannel::requireLoginToHandOver(const std::string& method)
{
    if (!loggedIn_ && !collectedLogin_)
        throw VelkException(NotLoggedIn, method + ": not logged in, so not handed over");
}

void RpcChannel::collect(const std::string& method, const json& params)
{
    collected_.push_back({method, params});
    throw VelkException(RequestTimeout, method + ": handed over to the controller: its answer is not waited for");
}

void RpcChannel::handOver(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (on) {
        collected_.clear();
        collectedLogin_ = collectedLogout_ = false;
        handedBatches_.clear();
        if (connector_)
            connector_->forgetHandedOver();
    } else if (handingOver_ && !collected_.empty()) {
        handOverCollected();
    }
    handingOver_ = on;
}

// One request for them all: the controller takes it whole, so what it has
// carried out of it is all or nothing, and a client that goes meanwhile
// leaves no answer of it unread before its close.
void RpcChannel::handOverCollected()
{
    std::vector<jsonrpccxx::JsonRpcClient::BatchCall> calls;
    calls.swap(collected_);
    const bool logsOut = std::exchange(collectedLogout_, false);
    collectedLogin_ = false;
    if (!rpc_)
        return;
    const int first = takeIds(static_cast<int>(calls.size()));
    HandedBatch batch{first, {}};
    for (const auto& call : calls)
        batch.methods.push_back(call.name);
    handedBatches_.push_back(std::move(batch));
    connector_->handOverNext(true);
    int code = RequestTimeout;
    try {
        rpc_->CallBatch(first, calls);
    } catch (const jsonrpccxx::JsonRpcException& e) {
        code = sdkCodeOf(e.Code());
    }
    connector_->handOverNext(false);
    if (code == NotConnected) {
        forgetConnection();
        return;
    }
    // Sent with the session they end.
    if (logsOut)
        connector_->setSession(std::string());
}

std::vector<int> RpcChannel::awaitHandedOver(int timeoutMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<int> codes;
    std::vector<SessionConnector::HandedOver> outcomes;
    if (connector_) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        outcomes = connector_->awaitHandedOver(deadline);
    }
    for (std::size_t i = 0; i < handedBatches_.size(); ++i) {
        const std::size_t calls = handedBatches_[i].methods.size();
        std::vector<int> batch(calls, NotConnected);
        if (i < outcomes.size()) {
            switch (outcomes[i].state) {
            case SessionConnector::HandedOver::State::Waiting:
                batch.assign(calls, RequestTimeout);
                break;
            case SessionConnector::HandedOver::State::Lost:
                break;
            case SessionConnector::HandedOver::State::Answered:
                batch = batchCodes(handedBatches_[i], outcomes[i].status, outcomes[i].body);
                break;
            }
        }
        codes.insert(codes.end(), batch.begin(), batch.end());
    }
    return codes;
}

std::vector<int> RpcChannel::batchCodes(const HandedBatch& batch, int status, const std::string& body)
{
    const std::size_t calls = batch.methods.size();
    std::vector<int> codes(calls, ProtocolError);
    const json reply = json::parse(body, nullptr, false);
    if (status != 200)
        return codes;
    // A batch refused as a whole is answered with one error.
    if (reply.is_object() && reply.contains("error")) {
        codes.assign(calls, errorCodeOf(reply["error"]));
        return codes;
    }
    if (!reply.is_array())
        return codes;
    for (const json& answer : reply) {
        const auto id = memberOf<long long>(answer, "id");
        if (!id || !answer["id"].is_number_integer())
            continue;
        const long long index = *id - batch.firstId;
        if (index < 0 || index >= static_cast<long long>(calls))
            continue;
        const auto call = static_cast<std::size_t>(index);
        if (answer.contains("error"))
            codes[call] = errorCodeOf(answer["error"]);
        else if (answer.contains("result"))
            codes[call] = resultCodeOf(batch.methods[call], answer["result"]);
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

json RpcChannel::callLocked(const std::string& method, const json& params)
{
    if (!rpc_)
        throw VelkException(NotConnected, method + ": not connected to the controller");
    try {
        return rpc_->Call(takeIds(1), method, params);
    } catch (const jsonrpccxx::JsonRpcException& e) {
        const int code = sdkCodeOf(e.Code());
        if (code == NotConnected)
            forgetConnection();
        throw VelkException(code, method + ": " + e.Message());
    } catch (const json::exception& e) {
        // Whatever the answer holds, nothing of the JSON library leaves the
        // SDK: an answer it cannot read is one.
        throw VelkException(ProtocolError, method + ": the answer could not be read: " + e.what());
    }
}

} // namespace common_interface
} // namespace tesk
