#include "jsonrpccxx/cpp_http_lib_server_connector.h"

#include "jsonrpccxx/json_rpc2_server.h"
#include "jsonrpccxx/json_rpc_exception.h"
#include "jsonrpccxx/request_limits.h"

#include <httplib.h>

#include <chrono>

#include <sys/socket.h>

namespace jsonrpccxx {

namespace {

// Each connection holds one worker while the library waits for its request,
// so a few idle or slow clients must neither find every worker taken nor
// hold one for long.
constexpr std::size_t kWorkers = 32;
constexpr std::time_t kReadTimeoutSeconds = 2;
constexpr std::time_t kKeepAliveSeconds = 2;

std::string ErrorBody(int code, const std::string& message)
{
    return json{{"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", code}, {"message", message}}}}.dump();
}

} // namespace

CppHttpLibServerConnector::CppHttpLibServerConnector(JsonRpc2Server& server, int port, std::string host)
    : server_(server)
    , http_(std::make_unique<httplib::Server>())
    , host_(std::move(host))
    , port_(port)
{
    // Address reuse only: the library's default also sets SO_REUSEPORT, which
    // would let a second process bind the same port and take half the calls.
    http_->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    http_->set_tcp_nodelay(true);
    http_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    http_->set_read_timeout(kReadTimeoutSeconds, 0);
    http_->set_keep_alive_timeout(kKeepAliveSeconds);
    // A body over the limit is refused before it is read into memory.
    http_->set_payload_max_length(server.MaxRequestBytes());
    http_->set_error_handler([limit = server.MaxRequestBytes()](const httplib::Request&, httplib::Response& response) {
        if (response.status == 413) {
            response.status = 200;
            response.set_content(
                ErrorBody(invalid_request, "invalid request: body exceeds " + std::to_string(limit) + " bytes"),
                "application/json");
        }
    });
    http_->Post("/jsonrpc", [this](const httplib::Request& request, httplib::Response& response) {
        response.status = 200;
        std::string reply;
        try {
            reply = server_.HandleRequest(request.body);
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

bool CppHttpLibServerConnector::StartListening()
{
    if (bound_)
        return true;
    if (port_ == 0) {
        const int port = http_->bind_to_any_port(host_);
        if (port <= 0)
            return false;
        port_ = port;
    } else if (!http_->bind_to_port(host_, port_)) {
        return false;
    }
    bound_ = true;
    finished_ = false;
    // The socket listens from here on: connections made before the thread
    // starts accepting wait in the backlog.
    listener_ = std::thread([this] {
        http_->listen_after_bind();
        finished_ = true;
    });
    return true;
}

void CppHttpLibServerConnector::StopListening()
{
    if (bound_) {
        // stop() only acts once the accept loop runs; keep asking until the
        // listener has left it, or the thread could wait on accept forever.
        for (int attempt = 0; !finished_ && attempt < 5000; ++attempt) {
            http_->stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bound_ = false;
    }
    if (listener_.joinable())
        listener_.join();
}

bool CppHttpLibServerConnector::IsListening() const
{
    return bound_ && !finished_;
}

void CppHttpLibServerConnector::Join()
{
    if (listener_.joinable())
        listener_.join();
}

void CppHttpLibServerConnector::Detach()
{
    if (listener_.joinable())
        listener_.detach();
}

} // namespace jsonrpccxx
