#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace jsonrpccxx {

using json = nlohmann::json;

// Error codes of JSON-RPC 2.0, plus the transport code the HTTP client uses.
enum ErrorCode : int {
    parse_error = -32700,
    invalid_request = -32600,
    method_not_found = -32601,
    invalid_params = -32602,
    internal_error = -32603,
    // A call of a batch that was not run because the batch's time was spent.
    batch_time_spent = -32000,
    client_connector_error = -32003,
};

// Names of the parameters of a method that may be called with a JSON object;
// empty for methods that accept positional parameters only.
using NamedParamMapping = std::vector<std::string>;

// The JSON type word used in parameter errors ("integer", "float", ...).
std::string TypeName(json::value_t type);

} // namespace jsonrpccxx
