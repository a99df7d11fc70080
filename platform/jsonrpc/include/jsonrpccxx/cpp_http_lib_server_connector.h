#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "jsonrpccxx/http_serving_limits.h"

namespace jsonrpccxx {

class JsonRpc2Server;
class PolledHttpServer;

// Serves one JSON-RPC server on POST "/jsonrpc" within the limits given:
// requests run on a pool of workers, so the server's methods are called
// concurrently.
class CppHttpLibServerConnector
{
public:
    // Port 0 picks a free port (see Port()). The largest body is the
    // server's (MaxRequestBytes()), whatever `limits` says.
    CppHttpLibServerConnector(
        JsonRpc2Server& server, int port, std::string host = "127.0.0.1", HttpServingLimits limits = {});
    CppHttpLibServerConnector(const CppHttpLibServerConnector&) = delete;
    CppHttpLibServerConnector& operator=(const CppHttpLibServerConnector&) = delete;
    // Stops a running server.
    virtual ~CppHttpLibServerConnector();

    // Tells from a request's body that it must not wait for a worker behind
    // other calls: it runs on workers of its own (see
    // HttpServingLimits::urgentWorkers). Set before StartListening().
    void SetUrgentTest(std::function<bool(std::string_view body)> test);

    // Binds the address and starts the listener thread; false when the port
    // cannot be bound. Does nothing (true) when already listening.
    bool StartListening();
    void StopListening();
    bool IsListening() const;

    // The bound port, or the requested one before binding.
    int Port() const { return port_; }

    // Join() waits until StopListening() has ended the serving; Detach()
    // is kept for callers that let the server run on by itself, which it
    // always does until stopped.
    void Join();
    void Detach() { }

private:
    JsonRpc2Server& server_;
    std::unique_ptr<PolledHttpServer> http_;
    std::string host_;
    int port_;
    bool bound_ = false;
};

} // namespace jsonrpccxx
