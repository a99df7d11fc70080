#include "jsonrpccxx/cpp_http_lib_client_connector.h"

#include <httplib.h>

#include "jsonrpccxx/json_rpc_exception.h"

namespace jsonrpccxx {

CppHttpLibClientConnector::CppHttpLibClientConnector(const std::string& host, int port)
    : client_(std::make_unique<httplib::Client>(host, port))
{
    // Header and body go out in separate writes: without this, Nagle's
    // algorithm and delayed acknowledgements add tens of milliseconds a call.
    client_->set_tcp_nodelay(true);
}

CppHttpLibClientConnector::~CppHttpLibClientConnector() = default;

std::string CppHttpLibClientConnector::Send(const std::string& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Sent from the caller's text: a request of many megabytes is not
    // copied on its way out.
    auto reply = client_->Post(
        "/jsonrpc", request.size(),
        [&request](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(request.data() + offset, length);
        },
        "application/json");
    if (!reply || reply->status != 200)
        throw JsonRpcException(client_connector_error, "client connector error, received status != 200");
    return reply->body;
}

void CppHttpLibClientConnector::SetTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto sec = static_cast<time_t>(timeout.count() / 1000);
    const auto usec = static_cast<time_t>((timeout.count() % 1000) * 1000);
    client_->set_connection_timeout(sec, usec);
    client_->set_read_timeout(sec, usec);
    client_->set_write_timeout(sec, usec);
}

} // namespace jsonrpccxx
