#pragma once

#include <memory>
#include <string_view>

#include <jsonrpccxx/json_rpc2_server.h>

namespace jsonrpccxx {
class CppHttpLibServerConnector;
}
class DeviceOperationModel;
class WeldAgent;

// The JSON-RPC front of the device service: the thirty welder and connection
// methods on POST "/jsonrpc" at 127.0.0.1.
class WeldAgentRpcService : public jsonrpccxx::JsonRpc2Server
{
public:
    explicit WeldAgentRpcService(int port);
    WeldAgentRpcService(int port, DeviceOperationModel& model);
    ~WeldAgentRpcService() override;

    // Starts serving; false when the port cannot be bound (the service then
    // runs without a front).
    bool startListening();
    // The orderly end: switches the welder off (unless the model has
    // already done so), stops listening and the model's loop, stops the
    // heartbeat and logs out of the controller.
    void shutdown();
    void join();
    void detach();
    // Lends the calling thread to the model's control loop.
    int exec();

    // The bound port (the requested one until listening; 0 picks a free one).
    int port() const;

    // Whether a request body is one call (or notification) that switches an
    // output of the welder off, or a batch that holds one: it never waits
    // for a worker behind callers.
    static bool isSwitchOff(std::string_view body);

private:
    void registerMethods();

    std::shared_ptr<jsonrpccxx::CppHttpLibServerConnector> connector_;
    std::shared_ptr<WeldAgent> agent_;
    DeviceOperationModel& model_;
};
