#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "jsonrpccxx/http_serving_limits.h"

namespace httplib {
class Server;
class ThreadPool;
struct Request;
struct Response;
} // namespace httplib

namespace jsonrpccxx {

class HttpRequestProcessor;

// An HTTP server whose connections are watched by one poll loop: the loop
// receives each request whole, its body too, and writes whatever part of an
// answer the client does not take at once; a worker is taken only to run a
// request that is all in, and never waits for a client. Idle, slow and
// trickling connections therefore cost a descriptor and their bytes, never
// a worker, and every request is read within the limits given. Requests
// nobody waits on for a result run on workers of their own.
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

    // Serves POST `path` with a handler that gets the body whole, read into
    // one buffer of the size the request states rather than grown as it
    // comes: a script of many megabytes is copied once. A body the library
    // refuses for its length does not reach the handler; a chunked one is
    // handed on whatever its size, for the handler to measure.
    using BodyHandler = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;
    void post(const std::string& path, BodyHandler handler);
    // Tells from a request's body that nobody waits on its result (a
    // JSON-RPC notification): such requests run on the notification
    // workers (see HttpServingLimits). Set before start(). Bodies over a
    // megabyte are taken for calls unread; a body sent in chunks is tested
    // as the chunks join up.
    using RequestTest = std::function<bool(std::string_view body)>;
    using NotificationTest = RequestTest;
    void setNotificationTest(NotificationTest test) { isNotification_ = std::move(test); }
    // Tells from a request's body that it must not wait for a worker
    // behind other calls: such requests run on the urgent workers (see
    // HttpServingLimits), whether a call or a notification. Set before
    // start(); the test is made on the same bodies as the notification
    // test.
    void setUrgentTest(RequestTest test) { isUrgent_ = std::move(test); }
    // What the front's own HTTP 413 (a body sent in chunks past the limit,
    // cut before it is all in) carries in place of an empty body: a
    // service's own error, as its clients read it where the library refuses
    // a body for its stated length. Set before start().
    void setTooLargeAnswer(std::string contentType, std::string body);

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
    // Connections accepted since the start, and requests handed to the
    // HTTP library (the front's own refusals not counted).
    std::size_t connectionsAccepted() const { return accepted_; }
    std::size_t requestsServed() const { return served_; }

    struct Connection;

private:
    using ConnectionPtr = std::unique_ptr<Connection>;
    enum class Next { Wait, Serve, Close };
    enum class Received { Ready, Waiting, Refused, Closed };
    enum class Lane { Calls, Notifications, Urgent };

    void loop();
    void makeRoom(std::vector<ConnectionPtr>& waiting);
    std::chrono::steady_clock::time_point acceptWaiting(std::vector<ConnectionPtr>& waiting);
    Next advance(Connection& connection);
    Received receive(Connection& connection);
    Next refuse(Connection& connection, int status);
    std::string refusalText(int status) const;
    Next drain(Connection& connection);
    Next afterAnswer(Connection& connection);
    // Whether the body of the request that is whole at the front of the
    // connection passes the test: read as the worker will, joined from
    // its chunks where it came in chunks; none over the loop's bound does.
    static bool bodyPasses(const Connection& connection, const RequestTest& test);
    bool holdsNotification(const Connection& connection) const;
    bool holdsUrgent(const Connection& connection) const;
    // The lane of the request that is whole at the front of the connection.
    Lane laneOf(const Connection& connection) const;
    ConnectionPtr dispatch(ConnectionPtr connection);
    void redispatch(ConnectionPtr connection);
    void serve(ConnectionPtr connection, Lane lane);
    void carryOutWhatCameBeforeTheClose(Connection& connection);
    void leave(Lane lane);
    void answer(Connection& connection);
    Received awaitNextRequest(Connection& connection, bool mayLinger);
    void giveBack(ConnectionPtr connection);
    void wake();

    HttpServingLimits limits_;
    std::unique_ptr<HttpRequestProcessor> processor_;
    NotificationTest isNotification_;
    RequestTest isUrgent_;
    std::string tooLargeType_;
    std::string tooLargeBody_;
    std::unique_ptr<httplib::ThreadPool> workers_;
    std::unique_ptr<httplib::ThreadPool> notificationWorkers_;
    std::unique_ptr<httplib::ThreadPool> urgentWorkers_;
    std::thread loop_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> running_{false};
    // Connections handed to workers, running or waiting for one; of them
    // those on the notification and on the urgent workers.
    std::atomic<std::size_t> busy_{0};
    std::atomic<std::size_t> notifications_{0};
    std::atomic<std::size_t> urgent_{0};
    std::atomic<std::size_t> accepted_{0};
    std::atomic<std::size_t> served_{0};
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<ConnectionPtr> returned_;
};

} // namespace jsonrpccxx
