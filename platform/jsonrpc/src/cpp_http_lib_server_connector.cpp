#include "jsonrpccxx/cpp_http_lib_server_connector.h"

#include "jsonrpccxx/json_rpc2_server.h"

#include <httplib.h>

#include <chrono>

#include <sys/socket.h>

namespace jsonrpccxx {

CppHttpLibServerConnector::CppHttpLibServerConnector(JsonRpc2Server &server, int port, std::string host)
    : server_(server), http_(std::make_unique<httplib::Server>()), host_(std::move(host)), port_(port) {
  // Address reuse only: the library's default also sets SO_REUSEPORT, which
  // would let a second process bind the same port and take half the calls.
  http_->set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  });
  http_->set_tcp_nodelay(true);
  http_->Post("/jsonrpc", [this](const httplib::Request &request, httplib::Response &response) {
    response.status = 200;
    response.set_content(server_.HandleRequest(request.body), "application/json");
  });
}

CppHttpLibServerConnector::~CppHttpLibServerConnector() { StopListening(); }

bool CppHttpLibServerConnector::StartListening() {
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

void CppHttpLibServerConnector::StopListening() {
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

bool CppHttpLibServerConnector::IsListening() const { return bound_ && !finished_; }

void CppHttpLibServerConnector::Join() {
  if (listener_.joinable())
    listener_.join();
}

void CppHttpLibServerConnector::Detach() {
  if (listener_.joinable())
    listener_.detach();
}

} // namespace jsonrpccxx
