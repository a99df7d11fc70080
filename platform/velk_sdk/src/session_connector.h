#pragma once

#include <chrono>
#include <memory>
#include <string>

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
class SessionConnector : public jsonrpccxx::IClientConnector
{
public:
    static constexpr const char* kSessionHeader = "X-Velk-Session";

    SessionConnector(const std::string& host, int port, std::chrono::milliseconds timeout);
    ~SessionConnector() override;

    std::string Send(const std::string& request) override;

    void setTimeout(std::chrono::milliseconds timeout);
    void setSession(const std::string& session) { session_ = session; }
    const std::string& session() const { return session_; }

private:
    std::unique_ptr<httplib::Client> http_;
    std::string session_;
    std::chrono::steady_clock::time_point lastRequest_;
};

} // namespace common_interface
} // namespace tesk
