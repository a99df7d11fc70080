#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "jsonrpccxx/iclient_connector.h"

namespace httplib {
class Client;
}

namespace jsonrpccxx {

// Posts each request to "/jsonrpc" on one HTTP server. Requests from several
// threads are sent one at a time.
class CppHttpLibClientConnector : public IClientConnector
{
public:
    CppHttpLibClientConnector(const std::string& host, int port);
    ~CppHttpLibClientConnector() override;

    // Throws JsonRpcException -32003 when no reply arrives or its status is
    // not 200.
    std::string Send(const std::string& request) override;

    // Connection, read and write time-outs at once; the HTTP library's own
    // defaults hold until this is called.
    void SetTimeout(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace jsonrpccxx
