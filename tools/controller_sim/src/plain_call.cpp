/*
 * Decides from the body alone whether it is a single call of the given method, and if so copies
 * out its id and parameters. A body that fails to parse or has another shape gives nothing rather
 * than an error, which leaves the answer to the caller.
 */
#include "plain_call.h"

#include "jsonrpccxx/json_rpc2_server.h"
#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/request_ids.h"
#include "jsonrpccxx/request_limits.h"

namespace controller_sim {

std::optional<PlainCall> PlainCall::read(const std::string& body, const std::string& method)
{
    nlohmann::json parsed;
    try {
        parsed = jsonrpccxx::ParseRequestBody(body, body.size());
    } catch (const jsonrpccxx::JsonRpcException&) {
        return std::nullopt;
    }
    const auto field = [&parsed](const char* name) {
        const auto found = parsed.find(name);
        return found == parsed.end() ? nlohmann::json() : *found;
    };
    // The order matters: operator[] with a key throws on an array and would add a null id to an
    // object without one, so both cases are ruled out first.
    if (!parsed.is_object() || !parsed.contains("id") || !jsonrpccxx::JsonRpc2Server::IsAnswerableId(parsed["id"])
        || field("jsonrpc") != "2.0" || field("method") != method)
        return std::nullopt;
    PlainCall call;
    call.id_ = parsed["id"];
    call.idIsNegativeZero_ = jsonrpccxx::RequestIds::sent(jsonrpccxx::RequestIds::spelledBy(body), 0)
        == jsonrpccxx::RequestIds::Id::NegativeZero;
    call.params_ = field("params");
    return call;
}

} // namespace controller_sim
