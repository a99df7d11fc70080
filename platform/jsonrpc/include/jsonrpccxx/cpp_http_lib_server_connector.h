#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace jsonrpccxx {

class JsonRpc2Server;

// Serves one JSON-RPC server on POST "/jsonrpc": the listener thread accepts
// connections and the HTTP library's worker pool runs the requests, so the
// server's methods are called concurrently.
class CppHttpLibServerConnector
{
public:
    // Port 0 picks a free port (see Port()).
    CppHttpLibServerConnector(JsonRpc2Server& server, int port, std::string host = "127.0.0.1");
    CppHttpLibServerConnector(const CppHttpLibServerConnector&) = delete;
    CppHttpLibServerConnector& operator=(const CppHttpLibServerConnector&) = delete;
    // Stops a running server and joins a listener thread it still owns.
    virtual ~CppHttpLibServerConnector();

    // Binds the address and starts the listener thread; false when the port
    // cannot be bound. Does nothing (true) when already listening.
    bool StartListening();
    void StopListening();
    bool IsListening() const;

    // The bound port, or the requested one before binding.
    int Port() const { return port_; }

    // Hands the listener thread's ownership away or waits for it to end.
    void Join();
    void Detach();

private:
    std::thread listener_;
    JsonRpc2Server& server_;
    std::unique_ptr<httplib::Server> http_;
    std::string host_;
    int port_;
    std::atomic<bool> bound_{false};
    std::atomic<bool> finished_{false};
};

} // namespace jsonrpccxx
