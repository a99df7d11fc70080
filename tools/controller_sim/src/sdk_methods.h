#pragma once

namespace jsonrpccxx {
class JsonRpc2Server;
}

namespace controller_sim {

class SimulatedController;

// The controller's SDK method table (everything but the session calls,
// which SdkEndpoint answers itself). Calls that change something answer a
// result code; reads that cannot answer raise a JSON-RPC error carrying the
// SDK's code.
class SdkMethods
{
public:
    static void registerAll(jsonrpccxx::JsonRpc2Server& server, SimulatedController& controller);
};

} // namespace controller_sim
