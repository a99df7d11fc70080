/*
 * Looks at the raw request text for two calls it can answer by a shorter way, and leaves
 * everything else to the base server. HandleRequest tries the timeline first, then the script; a
 * reader that finds no match or throws sends the unchanged request down the usual path.
 */
#include "admin_rpc_server.h"

#include <string_view>

#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/request_ids.h"
#include "jsonrpccxx/request_limits.h"
#include "load_script_request.h"
#include "timeline_request.h"

namespace controller_sim {

using nlohmann::json;

AdminRpcServer::AdminRpcServer(ScriptTaker loadScript, TimelinePager timeline)
    : loadScript_(std::move(loadScript))
    , timeline_(std::move(timeline))
{ }

std::string AdminRpcServer::HandleRequest(const std::string& request)
{
    // An empty reply means the request was not answered here, so the next way is tried.
    if (timeline_)
        if (std::string reply = answerTimeline(request); !reply.empty())
            return reply;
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
        // The script is moved out, not copied; afterwards only the id is still needed from call.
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

std::string AdminRpcServer::answerTimeline(const std::string& request)
{
    std::optional<TimelineRequest> call;
    try {
        call = TimelineRequest::read(request);
    } catch (const std::exception&) {
        // Answered the usual way.
    }
    if (!call)
        return std::string();
    // The reply as the server writes it, its result (the last of its
    // keys) left null to be replaced by the page.
    const json reply{{"jsonrpc", "2.0"}, {"id", call->id()}, {"result", nullptr}};
    // The sign of an id of -0 is lost in an integer, so it is passed separately.
    std::string text = jsonrpccxx::RequestIds::replyText(
        reply, call->idIsNegativeZero() ? jsonrpccxx::RequestIds::Id::NegativeZero : jsonrpccxx::RequestIds::Id::Other);
    constexpr std::string_view kNullResult = "null}";
    // With id 7 the text is {"id":7,"jsonrpc":"2.0","result":null}; its last five characters make
    // way for the page. Any other ending goes the usual way.
    if (text.size() < kNullResult.size()
        || text.compare(text.size() - kNullResult.size(), kNullResult.size(), kNullResult) != 0)
        return std::string();
    text.resize(text.size() - kNullResult.size());
    // The 1 reserves room for the closing brace added next.
    timeline_(call->from(), text, 1);
    text += '}';
    return text;
}

} // namespace controller_sim
