#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jsonrpccxx/http_serving_limits.h"

namespace httplib {
class Server;
class ThreadPool;
} // namespace httplib

namespace jsonrpccxx {

class HttpRequestProcessor;

// An HTTP server whose connections are watched by one poll loop: a worker
// is taken only once a request's headers are in, and handed back after its
// answer, or after the requests that follow within the linger time. Idle and
// slow connections therefore cost a descriptor, not a worker, and every
// request is read within the limits given.
// The HTTP library parses, routes and answers; register handlers on routes().
class PolledHttpServer
{
public:
    explicit PolledHttpServer(HttpServingLimits limits = {});
    ~PolledHttpServer();
    PolledHttpServer(const PolledHttpServer&) = delete;
    PolledHttpServer& operator=(const PolledHttpServer&) = delete;

    httplib::Server& routes();
    const HttpServingLimits& limits() const { return limits_; }

    // Binds host:port (port 0: a free one) and listens; false when it
    // cannot. Clients that connect before start() wait in the backlog.
    bool bind(const std::string& host, int port);
    int port() const { return port_; }
    // Serves on threads of its own until stop().
    void start();
    // Ends serving: waiting connections are closed, running requests finish.
    void stop();
    bool running() const { return running_; }
    // Blocks until stop() has ended the serving.
    void waitUntilStopped();
    // Connections accepted since the start.
    std::size_t connectionsAccepted() const { return accepted_; }

    struct Connection;

private:
    using ConnectionPtr = std::unique_ptr<Connection>;

    void loop();
    bool acceptWaiting(std::vector<ConnectionPtr>& waiting);
    bool receive(Connection& connection);
    void dispatch(ConnectionPtr connection);
    void serve(ConnectionPtr connection);
    bool answer(Connection& connection);
    enum class NextRequest { Ready, ToLoop, Closed };
    NextRequest awaitNextRequest(Connection& connection);
    void giveBack(ConnectionPtr connection);
    void wake();

    HttpServingLimits limits_;
    std::unique_ptr<HttpRequestProcessor> processor_;
    std::unique_ptr<httplib::ThreadPool> workers_;
    std::thread loop_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
    std::atomic<std::size_t> busy_{0};
    std::atomic<std::size_t> accepted_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<ConnectionPtr> returned_;
};

} // namespace jsonrpccxx
