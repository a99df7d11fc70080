#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "jsonrpccxx/json_rpc2_server.h"

namespace controller_sim {

// The admin port's JSON-RPC server: every method as registered, but a
// plain loadScript call is taken straight from its body, the script
// unescaped once into a buffer of its own (LoadScriptRequest), not parsed
// into values first: a script of many megabytes is taken in a fraction of
// the time, whatever the machine's load.
class AdminRpcServer : public jsonrpccxx::JsonRpc2Server
{
public:
    // Takes the script of a plain loadScript call: its result, or a
    // JsonRpcException for the caller.
    using ScriptTaker = std::function<nlohmann::json(std::string script)>;

    explicit AdminRpcServer(ScriptTaker loadScript);

    std::string HandleRequest(const std::string& request) override;

private:
    ScriptTaker loadScript_;
};

} // namespace controller_sim
