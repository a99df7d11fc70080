#include "admin_rpc_server.h"

#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/request_ids.h"
#include "jsonrpccxx/request_limits.h"
#include "load_script_request.h"

namespace controller_sim {

using nlohmann::json;

AdminRpcServer::AdminRpcServer(ScriptTaker loadScript)
    : loadScript_(std::move(loadScript))
{ }

std::string AdminRpcServer::HandleRequest(const std::string& request)
{
    std::optional<LoadScriptRequest> call;
    try {
        call = LoadScriptRequest::read(request);
    } catch (const std::exception&) {
        // No memory for the script's buffer: answered the usual way.
    }
    if (!call)
        return JsonRpc2Server::HandleRequest(request);
    // Answered as the server answers any call.
    json reply{{"jsonrpc", "2.0"}, {"id", call->id()}};
    try {
        reply["result"] = loadScript_(std::move(call->script()));
    } catch (const jsonrpccxx::JsonRpcException& e) {
        reply["error"] = e.ToJson();
    } catch (const std::exception& e) {
        reply["error"] = jsonrpccxx::JsonRpcException(
            jsonrpccxx::internal_error, "internal server error: " + jsonrpccxx::ShortEcho(e.what()))
                             .ToJson();
    }
    return jsonrpccxx::RequestIds::replyText(
        reply, call->idIsNegativeZero() ? jsonrpccxx::RequestIds::Id::NegativeZero : jsonrpccxx::RequestIds::Id::Other);
}

} // namespace controller_sim
