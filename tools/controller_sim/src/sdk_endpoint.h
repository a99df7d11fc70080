#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace jsonrpccxx {
class JsonRpc2Server;
class PolledHttpServer;
} // namespace jsonrpccxx

namespace controller_sim {

class SimulatedController;

// One SDK port: JSON-RPC 2.0 on POST "/jsonrpc". It answers the session
// calls itself ("hello", "login", "logout", "ping"), refuses every other call
// without a valid session token in the X-Velk-Session header (in a batch,
// that of a login before it in the batch takes its place), and hands the
// rest to the controller's method table.
class SdkEndpoint
{
public:
    static constexpr const char* kSessionHeader = "X-Velk-Session";

    SdkEndpoint(jsonrpccxx::JsonRpc2Server& methods, SimulatedController& controller);
    ~SdkEndpoint();
    SdkEndpoint(const SdkEndpoint&) = delete;
    SdkEndpoint& operator=(const SdkEndpoint&) = delete;

    // Port 0 picks a free port (see port()).
    bool start(int port);
    void stop();
    int port() const;
    // HTTP requests served since the start.
    std::size_t requestsServed() const;

    // The reply text for one HTTP body sent with `token`; empty when nothing
    // is to be answered.
    std::string handle(const std::string& body, const std::string& token);

private:
    nlohmann::json handleCall(const nlohmann::json& call, const std::string& token);

    jsonrpccxx::JsonRpc2Server& methods_;
    SimulatedController& controller_;
    std::unique_ptr<jsonrpccxx::PolledHttpServer> http_;
};

} // namespace controller_sim
