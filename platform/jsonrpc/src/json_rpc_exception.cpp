/*
 * Carries JSON-RPC errors as exceptions and converts them to and from JSON error objects. FromJson
 * and the parameter exception both go through the one constructor that composes the what_ text,
 * and null data stands for no data throughout.
 */
#include "jsonrpccxx/json_rpc_exception.h"

namespace jsonrpccxx {

std::string TypeName(json::value_t type)
{
    switch (type) {
    case json::value_t::number_integer:
        return "integer";
    // The parser stores a non-negative whole number as unsigned: a parsed 5 is named here, a
    // parsed -5 above.
    case json::value_t::number_unsigned:
        return "unsigned integer";
    case json::value_t::number_float:
        return "float";
    case json::value_t::string:
        return "string";
    case json::value_t::boolean:
        return "boolean";
    case json::value_t::object:
        return "object";
    case json::value_t::array:
        return "array";
    case json::value_t::null:
        return "null";
    default:
        return "unknown";
    }
}

JsonRpcException::JsonRpcException(int code, std::string message, json data)
    : code_(code)
    , message_(std::move(message))
    , data_(std::move(data))
{
    // Reads the members, since the parameters have been moved from. Code 7, message "busy" and
    // data [1] give "7: busy, data: [1]".
    what_ = std::to_string(code_) + ": " + message_;
    if (!data_.is_null())
        what_ += ", data: " + data_.dump(-1, ' ', false, json::error_handler_t::replace);
}

json JsonRpcException::ToJson() const
{
    json error = {{"code", code_}, {"message", message_}};
    if (!data_.is_null())
        error["data"] = data_;
    return error;
}

JsonRpcException JsonRpcException::FromJson(const json& error)
{
    const auto code = error.find("code");
    const auto message = error.find("message");
    const auto data = error.find("data");
    // Tolerates incomplete errors: a missing or non-integer code becomes internal_error, and a
    // missing or non-string message becomes empty.
    return JsonRpcException(code != error.end() && code->is_number_integer() ? code->get<int>() : internal_error,
        message != error.end() && message->is_string() ? message->get<std::string>() : std::string(),
        data != error.end() ? *data : json(nullptr));
}

std::string JsonRpcParameterException::Describe(
    const std::string& reason, std::size_t index, const NamedParamMapping& names)
{
    std::string text = "invalid parameter: " + reason + " for parameter ";
    // Positions count from zero: index 1 with names a and b gives "b" in quotes, while an index
    // past the names is written as a number.
    if (index < names.size())
        return text + "\"" + names[index] + "\"";
    return text + std::to_string(index);
}

// The base is initialised first, so Describe reads reason before it is moved into reason_. No
// names are passed, so the text shows the index.
JsonRpcParameterException::JsonRpcParameterException(std::size_t index, std::string reason)
    : JsonRpcException(invalid_params, Describe(reason, index, {}))
    , index_(index)
    , reason_(std::move(reason))
{ }

} // namespace jsonrpccxx
