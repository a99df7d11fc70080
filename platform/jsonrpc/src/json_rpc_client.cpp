#include "jsonrpccxx/json_rpc_client.h"

namespace jsonrpccxx {

JsonRpcClient::JsonRpcClient(IClientConnector& connector, version)
    : connector_(connector)
{ }

json JsonRpcClient::Request(const std::string& name, const json& params) const
{
    return {{"jsonrpc", "2.0"}, {"method", name}, {"params", params}};
}

json JsonRpcClient::Call(const id_type& id, const std::string& name, const json& params)
{
    json request = Request(name, params);
    std::visit([&request](const auto& value) { request["id"] = value; }, id);

    const std::string replyText = connector_.Send(request.dump(-1, ' ', false, json::error_handler_t::replace));
    json reply;
    try {
        reply = json::parse(replyText);
    } catch (const json::parse_error& e) {
        throw JsonRpcException(parse_error, std::string("invalid JSON response from server: ") + e.what());
    }

    if (reply.is_object()) {
        const auto error = reply.find("error");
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

void JsonRpcClient::CallNotification(const std::string& name, const positional_parameter& params)
{
    connector_.Send(Request(name, json(params)).dump(-1, ' ', false, json::error_handler_t::replace));
}

void JsonRpcClient::CallNotificationNamed(const std::string& name, const named_parameter& params)
{
    connector_.Send(Request(name, json(params)).dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace jsonrpccxx
