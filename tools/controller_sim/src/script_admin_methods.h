#pragma once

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
};

} // namespace controller_sim
