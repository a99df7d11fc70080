/*
 * Builds JSON-RPC 2.0 requests, sends them as text through the connector and reads the answers.
 * Requests start out in Request without an id; Call and CallBatch add one, while the notifications
 * go out without it and ignore what Send returns. Answers pass through ParseReply, and an
 * unreadable or unusable one reaches the caller as a JsonRpcException.
 */
#include "jsonrpccxx/json_rpc_client.h"

namespace jsonrpccxx {

JsonRpcClient::JsonRpcClient(IClientConnector& connector, version)
    : connector_(connector)
{ }

json JsonRpcClient::Request(const std::string& name, const json& params) const
{
    return {{"jsonrpc", "2.0"}, {"method", name}, {"params", params}};
}

namespace {

// Any answer that cannot be read is one: a syntax error, and as much a
// number no double holds (out_of_range) or whatever else the parser finds.
json ParseReply(const std::string& text)
{
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        throw JsonRpcException(parse_error, std::string("invalid JSON response from server: ") + e.what());
    }
}

std::string Text(const json& request)
{
    // Bytes that are not valid UTF-8 are replaced; the strict default of dump would throw on them
    // before anything is sent.
    return request.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

json JsonRpcClient::Result(const json& reply)
{
    if (reply.is_object()) {
        const auto error = reply.find("error");
        // Only an object or a string counts as an error. With {"error": null, "result": 5, "id":
        // 1} the search goes on and 5 is returned.
        if (error != reply.end()) {
            if (error->is_object())
                throw JsonRpcException::FromJson(*error);
            if (error->is_string())
                throw JsonRpcException(internal_error, error->get<std::string>());
        }
        const auto result = reply.find("result");
        if (result != reply.end() && reply.contains("id"))
            return *result;
    }
    throw JsonRpcException(internal_error, "invalid server response: neither \"result\" nor \"error\" fields found");
}

json JsonRpcClient::Call(const id_type& id, const std::string& name, const json& params)
{
    json request = Request(name, params);
    // The visit stores whichever alternative the id holds, so it keeps its own JSON type.
    std::visit([&request](const auto& value) { request["id"] = value; }, id);
    return Result(ParseReply(connector_.Send(Text(request))));
}

// Returns whole reply objects in the order of the calls, not bare results: an error answering one
// call stays in its reply for the caller to check.
std::vector<json> JsonRpcClient::CallBatch(int firstId, const std::vector<BatchCall>& calls)
{
    json batch = json::array();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        json request = Request(calls[i].name, calls[i].params);
        request["id"] = firstId + static_cast<int>(i);
        batch.push_back(std::move(request));
    }
    const json answer = ParseReply(connector_.Send(Text(batch)));
    // The server answers a batch it cannot read with one error object.
    if (answer.is_object())
        Result(answer);
    if (!answer.is_array())
        throw JsonRpcException(internal_error, "invalid server response: a batch is answered with an array");
    // The replies may come in any order; each is found by its id.
    std::vector<json> replies(calls.size());
    for (const json& reply : answer) {
        const auto id = reply.is_object() ? reply.find("id") : json::const_iterator();
        // The object test comes first: for anything else id is a default iterator, which must not
        // be compared with reply.end().
        if (!reply.is_object() || id == reply.end() || !id->is_number_integer())
            continue;
        // With firstId 10 and three calls, ids 10 to 12 give slots 0 to 2, and id 13 is passed
        // over. A repeated id overwrites the earlier reply.
        const auto index = id->get<long long>() - firstId;
        if (index >= 0 && index < static_cast<long long>(calls.size()))
            replies[static_cast<std::size_t>(index)] = reply;
    }
    // Only objects were stored above, so a null slot means that no reply carried its id.
    for (const json& reply : replies) {
        if (reply.is_null())
            throw JsonRpcException(internal_error, "invalid server response: a call of the batch has no reply");
    }
    return replies;
}

void JsonRpcClient::CallNotification(const std::string& name, const positional_parameter& params)
{
    connector_.Send(Text(Request(name, json(params))));
}

void JsonRpcClient::CallNotificationNamed(const std::string& name, const named_parameter& params)
{
    connector_.Send(Text(Request(name, json(params))));
}

} // namespace jsonrpccxx
