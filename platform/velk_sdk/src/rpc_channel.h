#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "jsonrpccxx/json_rpc_client.h"
#include "velk_sdk/velk_exception.h"

namespace tesk {
namespace common_interface {

class SessionConnector;

// The one connection to the controller that an RpcClient and every
// interface obtained from it share: JSON-RPC 2.0 requests over HTTP POST,
// with the login's session token in a header. Thread-safe: one request
// at a time, taken by the controller in the order they were made, also
// when one of them ran out of time (see SessionConnector). A login whose
// answer comes after its time-out is not lost: its session becomes the
// channel's, and logout() ends it.
class RpcChannel
{
public:
    static constexpr const char* kVersion = "2.3";

    RpcChannel();
    ~RpcChannel();

    int connect(const std::string& host, int port);
    int disconnect();
    bool connected();
    int login(const std::string& user, const std::string& password);
    int logout();
    bool loggedIn();
    void setTimeout(int milliseconds);
    // See RpcClient::handOver and RpcClient::awaitHandedOver.
    void handOver(bool on);
    std::vector<int> awaitHandedOver(int timeoutMs);

    // One request; its result, or VelkException with the controller's code
    // (or NotConnected, RequestTimeout, ProtocolError on the client's side).
    nlohmann::json call(const std::string& method, const nlohmann::json& params = nlohmann::json::array());

    // The same, for the calls that answer a result code: a failure is
    // answered as its code instead of thrown.
    int callForCode(const std::string& method, const nlohmann::json& params);

    // call() with the result converted; an answer of another shape throws
    // VelkException(ProtocolError).
    template <typename T>
    T callAs(const std::string& method, const nlohmann::json& params = nlohmann::json::array())
    {
        return as<T>(method, call(method, params));
    }

    // A call's result, or the failure it had.
    struct Answer
    {
        nlohmann::json result;
        int code = Success;
        std::string message;
    };
    // An answer as callForCode() gives it.
    static int codeOf(const Answer& answer);

private:
    template <typename T>
    static T as(const std::string& method, const nlohmann::json& result)
    {
        try {
            return result.get<T>();
        } catch (const nlohmann::json::exception&) {
            throw unexpectedAnswer(method);
        }
    }
    static VelkException unexpectedAnswer(const std::string& method);
    int takeIds(int count);
    // The answer to a request whose caller stopped waiting (SessionConnector).
    void takeLateLogin(const std::string& request, const std::string& answer);
    // A logout of a session the channel cannot use, named as given.
    void logOutGiven(const std::optional<std::string>& session);
    // The session of a late login's answer that the channel could not use.
    void endStrandedSession();
    nlohmann::json callLocked(const std::string& method, const nlohmann::json& params);
    void forgetConnection();
    // A request handed over needs the session it is sent with: the
    // channel's, or that of a login collected before it.
    void requireLoginToHandOver(const std::string& method);
    // While handing over: the request joins the batch; throws RequestTimeout.
    [[noreturn]] void collect(const std::string& method, const nlohmann::json& params);
    // The calls collected go to the controller as one batch.
    void handOverCollected();
    // A batch handed over: its first id and the methods of its calls.
    struct HandedBatch
    {
        int firstId = 0;
        std::vector<std::string> methods;
    };
    // The codes of one batch's calls from its answer: an answer of a call
    // that cannot be read is ProtocolError, never taken for done.
    static std::vector<int> batchCodes(const HandedBatch& batch, int status, const std::string& body);
    int connectHandedOver(const std::string& host, int port);

    std::mutex mutex_;
    std::unique_ptr<SessionConnector> connector_;
    std::unique_ptr<jsonrpccxx::JsonRpcClient> rpc_;
    bool connected_ = false;
    bool loggedIn_ = false;
    // The controller's answer to a look at the login could not be read: the
    // session held may still be there, and is ended before a new login.
    bool sessionInDoubt_ = false;
    // A late login's answer named its session in a form the channel cannot
    // use: it is ended before the next login.
    std::optional<std::string> strandedSession_;
    int timeoutMs_ = 5000;
    int nextId_ = 1;
    bool handingOver_ = false;
    // What handOver(true) has collected since, to go as one batch.
    std::vector<jsonrpccxx::JsonRpcClient::BatchCall> collected_;
    // A login is among them: the calls after it run in its session.
    bool collectedLogin_ = false;
    // The channel's own logout is among them: the session goes with them.
    bool collectedLogout_ = false;
    // The batches handed over since handOver(true).
    std::vector<HandedBatch> handedBatches_;
};

} // namespace common_interface
} // namespace tesk
