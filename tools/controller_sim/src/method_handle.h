#pragma once

#include <functional>
#include <string>

#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/typemapper.h"

namespace controller_sim {

// A typed method handle from a lambda.
template <typename F>
jsonrpccxx::MethodHandle methodHandle(F f)
{
    return jsonrpccxx::GetHandle(std::function(std::move(f)));
}

[[noreturn]] inline void fail(int code, const std::string& message)
{
    throw jsonrpccxx::JsonRpcException(code, message);
}

} // namespace controller_sim
