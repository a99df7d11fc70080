#include "jsonrpccxx/cpp_http_lib_server_connector.h"

#include <httplib.h>

#include "jsonrpccxx/json_rpc2_server.h"
#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/polled_http_server.h"
#include "jsonrpccxx/request_ids.h"

namespace jsonrpccxx {

namespace {

std::string ErrorBody(int code, const std::string& message)
{
    return json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", code}, {"message", message}}}}.dump();
}

HttpServingLimits withBodyLimit(HttpServingLimits limits, std::size_t maxBodyBytes)
{
    limits.maxBodyBytes = maxBodyBytes;
    return limits;
}

} // namespace

CppHttpLibServerConnector::CppHttpLibServerConnector(
    JsonRpc2Server& server, int port, std::string host, HttpServingLimits limits)
    : server_(server)
    , http_(std::make_unique<PolledHttpServer>(withBodyLimit(limits, server.MaxRequestBytes())))
    , host_(std::move(host))
    , port_(port)
{
    http_->setNotificationTest(&RequestIds::onlyNotifications);
    auto& routes = http_->routes();
    const std::size_t maxBody = http_->limits().maxBodyBytes;
    const std::string tooLarge = "invalid request: body exceeds " + std::to_string(maxBody) + " bytes";
    // A body sent in chunks far past the limit is cut before it is all in,
    // with the same error.
    http_->setTooLargeAnswer("application/json", ErrorBody(invalid_request, tooLarge));
    // A body announced over the limit is refused before it is read.
    routes.set_error_handler([tooLarge](const httplib::Request&, httplib::Response& response) {
        if (response.status == 413) {
            response.status = 200;
            response.set_content(ErrorBody(invalid_request, tooLarge), "application/json");
        }
    });
    http_->post("/jsonrpc",
        [this, tooLarge, maxBody](const httplib::Request&, const std::string& body, httplib::Response& response) {
            response.status = 200;
            // A chunked body has no announced length: it is measured once read.
            if (body.size() > maxBody) {
                response.set_content(ErrorBody(invalid_request, tooLarge), "application/json");
                return;
            }
            std::string reply;
            try {
                reply = server_.HandleRequest(body);
            } catch (...) {
                // HandleRequest answers every error itself; should a server derived
                // from it throw, the client still gets a JSON-RPC answer, not an
                // empty HTTP 500.
                reply = ErrorBody(internal_error, "internal server error");
            }
            response.set_content(reply, "application/json");
        });
}

CppHttpLibServerConnector::~CppHttpLibServerConnector()
{
    StopListening();
}

void CppHttpLibServerConnector::SetUrgentTest(std::function<bool(std::string_view body)> test)
{
    http_->setUrgentTest(std::move(test));
}

bool CppHttpLibServerConnector::StartListening()
{
    if (bound_)
        return true;
    if (!http_->bind(host_, port_))
        return false;
    port_ = http_->port();
    bound_ = true;
    http_->start();
    return true;
}

void CppHttpLibServerConnector::StopListening()
{
    http_->stop();
    bound_ = false;
}

bool CppHttpLibServerConnector::IsListening() const
{
    return bound_ && http_->running();
}

void CppHttpLibServerConnector::Join()
{
    http_->waitUntilStopped();
}

} // namespace jsonrpccxx
