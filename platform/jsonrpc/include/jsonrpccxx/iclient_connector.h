#pragma once

#include <string>

namespace jsonrpccxx {

// Carries one request text to the server and answers its reply text; throws
// JsonRpcException when the transport fails.
class IClientConnector
{
public:
    virtual ~IClientConnector() = default;
    virtual std::string Send(const std::string& request) = 0;
};

} // namespace jsonrpccxx
