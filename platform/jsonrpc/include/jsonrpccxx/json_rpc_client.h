#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "jsonrpccxx/iclient_connector.h"
#include "jsonrpccxx/json_rpc_exception.h"

namespace jsonrpccxx {

enum class version { v2 };

using id_type = std::variant<int, std::string>;
using positional_parameter = std::vector<json>;
using named_parameter = std::map<std::string, json>;

// JSON-RPC 2.0 client. It keeps no state between calls, so several threads
// may call it when its connector allows that. Every failure (transport,
// unreadable reply, error reply, result of the wrong type) is thrown as a
// JsonRpcException.
class JsonRpcClient
{
public:
    explicit JsonRpcClient(IClientConnector& connector, version v = version::v2);

    template <typename T>
    T CallMethod(const id_type& id, const std::string& name, const positional_parameter& params = {})
    {
        return Convert<T>(Call(id, name, json(params)));
    }
    template <typename T>
    T CallMethodNamed(const id_type& id, const std::string& name, const named_parameter& params = {})
    {
        return Convert<T>(Call(id, name, json(params)));
    }
    void CallNotification(const std::string& name, const positional_parameter& params = {});
    void CallNotificationNamed(const std::string& name, const named_parameter& params = {});

    // The raw "result" of a call with positional (array) or named (object)
    // parameters.
    json Call(const id_type& id, const std::string& name, const json& params);

    // Several calls in one request (a JSON-RPC batch), with the integer ids
    // firstId, firstId + 1, ...: the reply to each, in the order of the
    // calls, for Result() to read. A transport failure, an answer that is
    // not a batch reply, or one without a reply to every call, throws.
    struct BatchCall
    {
        std::string name;
        json params;
    };
    std::vector<json> CallBatch(int firstId, const std::vector<BatchCall>& calls);

    // The "result" of one reply object; its error, or a reply without a
    // result, is thrown.
    static json Result(const json& reply);

private:
    template <typename T>
    static T Convert(const json& result)
    {
        if constexpr (std::is_same_v<T, json>) {
            return result;
        } else {
            try {
                return result.get<T>();
            } catch (const json::exception& e) {
                throw JsonRpcException(internal_error, std::string("invalid server response: ") + e.what());
            }
        }
    }

    json Request(const std::string& name, const json& params) const;

    IClientConnector& connector_;
};

} // namespace jsonrpccxx
