#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "jsonrpccxx/common.h"

namespace jsonrpccxx {

// An error that travels as a JSON-RPC error object: thrown by methods and
// connectors, turned into the "error" member by the server, and raised from
// the "error" member by the client.
class JsonRpcException : public std::exception
{
public:
    JsonRpcException(int code, std::string message, json data = nullptr);

    int Code() const noexcept { return code_; }
    const std::string& Message() const noexcept { return message_; }
    const json& Data() const noexcept { return data_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // The "error" member of a reply.
    json ToJson() const;
    static JsonRpcException FromJson(const json& error);

private:
    int code_;
    std::string message_;
    json data_;
    std::string what_;
};

// A refused parameter. The server names the parameter in the message: by its
// name when the method has named parameters, otherwise by its position.
// Methods may throw it for their own range checks.
class JsonRpcParameterException : public JsonRpcException
{
public:
    JsonRpcParameterException(std::size_t index, std::string reason);

    std::size_t Index() const noexcept { return index_; }
    const std::string& Reason() const noexcept { return reason_; }

    // "invalid parameter: <reason> for parameter <0 or "name">"
    static std::string Describe(const std::string& reason, std::size_t index, const NamedParamMapping& names);

private:
    std::size_t index_;
    std::string reason_;
};

} // namespace jsonrpccxx
