#include "session_connector.h"

#include <httplib.h>

#include "jsonrpccxx/json_rpc_exception.h"
#include "velk_sdk/velk_exception.h"

namespace tesk {
namespace common_interface {

namespace {

constexpr std::chrono::milliseconds kIdleLimit{500};

} // namespace

SessionConnector::SessionConnector(const std::string& host, int port, std::chrono::milliseconds timeout)
    : http_(std::make_unique<httplib::Client>(host, port))
{
    // One connection for all requests, and no Nagle delay on it: a request
    // goes out as header and body in two writes.
    http_->set_keep_alive(true);
    http_->set_tcp_nodelay(true);
    setTimeout(timeout);
}

SessionConnector::~SessionConnector() = default;

void SessionConnector::setTimeout(std::chrono::milliseconds timeout)
{
    http_->set_connection_timeout(timeout);
    http_->set_read_timeout(timeout);
    http_->set_write_timeout(timeout);
}

std::string SessionConnector::Send(const std::string& request)
{
    // The controller closes a connection that has been idle for a second; a
    // request sent just then would be lost. So a connection idle for half
    // of that is closed here first and the request goes on a new one.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRequest_ > kIdleLimit)
        http_->stop();
    lastRequest_ = now;

    httplib::Headers headers;
    if (!session_.empty())
        headers.emplace(kSessionHeader, session_);
    const auto response = http_->Post("/jsonrpc", headers, request, "application/json");
    if (!response) {
        const auto error = response.error();
        // A read or write that runs out of time: the controller is there
        // but slow, so the connection is kept.
        if (error == httplib::Error::Read || error == httplib::Error::Write)
            throw jsonrpccxx::JsonRpcException(RequestTimeout, "the controller did not answer in time");
        throw jsonrpccxx::JsonRpcException(
            NotConnected, "the controller cannot be reached (" + httplib::to_string(error) + ")");
    }
    if (response->status != 200)
        throw jsonrpccxx::JsonRpcException(ProtocolError, "HTTP status " + std::to_string(response->status));
    return response->body;
}

} // namespace common_interface
} // namespace tesk
