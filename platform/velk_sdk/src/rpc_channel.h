#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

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
// at a time.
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
        const nlohmann::json result = call(method, params);
        try {
            return result.get<T>();
        } catch (const nlohmann::json::exception&) {
            throw unexpectedAnswer(method);
        }
    }

private:
    static VelkException unexpectedAnswer(const std::string& method);
    nlohmann::json callLocked(const std::string& method, const nlohmann::json& params);
    void forgetConnection();

    std::mutex mutex_;
    std::unique_ptr<SessionConnector> connector_;
    std::unique_ptr<jsonrpccxx::JsonRpcClient> rpc_;
    bool connected_ = false;
    bool loggedIn_ = false;
    int timeoutMs_ = 5000;
    int nextId_ = 1;
};

} // namespace common_interface
} // namespace tesk
