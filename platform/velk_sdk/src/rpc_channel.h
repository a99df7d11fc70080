#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "velk_sdk/velk_exception.h"

namespace jsonrpccxx {
class JsonRpcClient;
}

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
    // `handOver`: the request is handed over, not waited for.
    nlohmann::json callLocked(const std::string& method, const nlohmann::json& params, bool handOver = false);
    void forgetConnection();
    // A request handed over needs the session it is sent with.
    void requireLoginToHandOver(const std::string& method);

    std::mutex mutex_;
    std::unique_ptr<SessionConnector> connector_;
    std::unique_ptr<jsonrpccxx::JsonRpcClient> rpc_;
    bool connected_ = false;
    bool loggedIn_ = false;
    int timeoutMs_ = 5000;
    int nextId_ = 1;
    bool handingOver_ = false;
};

} // namespace common_interface
} // namespace tesk
