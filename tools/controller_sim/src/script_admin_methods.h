#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace jsonrpccxx {
class JsonRpc2Server;
}

namespace controller_sim {

class ScriptRuntime;

// Admin methods of the script runtime: hand a script over, play, stop and
// pause it, read the run's state and timeline, choose real time or the
// fastest pace, inject welder faults.
class ScriptAdminMethods
{
public:
    static void registerAll(jsonrpccxx::JsonRpc2Server& server, ScriptRuntime& runtime);
    // loadScript: answered once the script is taken, before it is
    // compiled (getRun tells that); throws JsonRpcException when refused.
    static nlohmann::json loadScript(ScriptRuntime& runtime, std::string script);
};

} // namespace controller_sim
