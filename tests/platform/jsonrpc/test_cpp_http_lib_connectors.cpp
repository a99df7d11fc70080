/*
 * Drives the JSON-RPC client and server connectors against each other over real loopback sockets.
 * The fixture registers one method, "add", and each test starts a listener before it calls, either
 * through the connector pair or, where the raw HTTP reply matters, through a plain HTTP client or
 * bare sockets. The checks cover how JSON-RPC errors and transport failures reach a caller, which
 * requests are served, binding and stopping, and calls made beside other callers or idle
 * connections.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "jsonrpccxx/cpp_http_lib_client_connector.h"
#include "jsonrpccxx/cpp_http_lib_server_connector.h"
#include "jsonrpccxx/json_rpc2_server.h"
#include "jsonrpccxx/json_rpc_client.h"

using jsonrpccxx::json;

namespace {

class HttpConnectorTest : public ::testing::Test
{
protected:
    // Only registers the method. Serving starts in the tests, so each can decide when the port is
    // bound.
    HttpConnectorTest()
    {
        server.Add("add", jsonrpccxx::GetHandle(std::function<int(int, int)>([](int a, int b) { return a + b; })));
    }

    jsonrpccxx::JsonRpc2Server server;
    // Declared after the server it refers to, so it is built later and destroyed first. Port 0
    // lets the system pick a free port, which is why the tests ask Port() once listening has
    // begun.
    jsonrpccxx::CppHttpLibServerConnector listener{server, 0};
};

TEST_F(HttpConnectorTest, RoundTripsOverLoopback)
{
    ASSERT_TRUE(listener.StartListening());
    ASSERT_GT(listener.Port(), 0);
    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", listener.Port());
    jsonrpccxx::JsonRpcClient client(connector);
    EXPECT_EQ(client.CallMethod<int>(1, "add", {41, 1}), 42);

    // Protocol errors travel with HTTP status 200 and reach the caller as the server's error.
    try {
        // One argument for a method of two gives "invalid params", -32602. Without an exception,
        // FAIL() ends the test.
        client.CallMethod<int>(1, "add", {1});
        FAIL();
    } catch (const jsonrpccxx::JsonRpcException& e) {
        EXPECT_EQ(e.Code(), -32602);
    }
}

TEST_F(HttpConnectorTest, ServesOnlyPostOnTheJsonRpcPath)
{
    ASSERT_TRUE(listener.StartListening());
    httplib::Client http("127.0.0.1", listener.Port());
    auto notJson = http.Post("/jsonrpc", "garbage", "application/json");
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->status, 200);
    EXPECT_EQ(json::parse(notJson->body)["error"]["code"], -32700);
    EXPECT_EQ(notJson->get_header_value("Content-Type"), "application/json");

    // Without an "id" this is a notification, so the reply has status 200 and an empty body.
    auto notification = http.Post("/jsonrpc", R"({"jsonrpc":"2.0","method":"add","params":[1,2]})", "application/json");
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->status, 200);
    EXPECT_EQ(notification->body, "");

    auto otherPath = http.Post("/other", "{}", "application/json");
    ASSERT_TRUE(otherPath);
    EXPECT_EQ(otherPath->status, 404);
    auto get = http.Get("/jsonrpc");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 404);
}

TEST_F(HttpConnectorTest, TransportFailuresRaiseTheConnectorError)
{
    ASSERT_TRUE(listener.StartListening());
    // Read while the listener is still up, so that the connector below aims at a port that has
    // just been given up.
    const int port = listener.Port();
    listener.StopListening();
    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", port);
    try {
        connector.Send("{}");
        FAIL();
    } catch (const jsonrpccxx::JsonRpcException& e) {
        EXPECT_EQ(e.Code(), -32003);
        EXPECT_EQ(e.Message(), "client connector error, received status != 200");
    }

    // A server that answers, but not with 200.
    httplib::Server other;
    // Binding first makes the port known before the thread starts. No handler is registered, so a
    // POST gets 404.
    const int otherPort = other.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { other.listen_after_bind(); });
    // Waits for the serving loop, so that the stop() below meets a running server and the join can
    // return.
    while (!other.is_running())
        std::this_thread::yield();
    jsonrpccxx::CppHttpLibClientConnector toOther("127.0.0.1", otherPort);
    // A non-fatal check: an early return here would skip stop() and join(), and destroying a
    // joinable thread ends the program.
    EXPECT_THROW(toOther.Send("{}"), jsonrpccxx::JsonRpcException);
    other.stop();
    serving.join();
}

TEST_F(HttpConnectorTest, SecondListenerOnTheSamePortFailsToBind)
{
    ASSERT_TRUE(listener.StartListening());
    EXPECT_TRUE(listener.StartListening()); // already listening: nothing more happens
    jsonrpccxx::CppHttpLibServerConnector second(server, listener.Port());
    EXPECT_FALSE(second.StartListening());
    EXPECT_FALSE(second.IsListening());
}

TEST_F(HttpConnectorTest, StopsAtOnceAfterStarting)
{
    // Stopping right after the start must not leave the listener blocked in accept.
    for (int i = 0; i < 20; ++i) {
        // Leaves scope right after starting, so its destructor has to end the serving. Repeated
        // because the outcome depends on thread timing.
        jsonrpccxx::CppHttpLibServerConnector quick(server, 0);
        ASSERT_TRUE(quick.StartListening());
    }
}

TEST_F(HttpConnectorTest, ConcurrentCallersAreAllAnswered)
{
    ASSERT_TRUE(listener.StartListening());
    jsonrpccxx::CppHttpLibClientConnector shared("127.0.0.1", listener.Port());
    std::atomic<int> correct{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            jsonrpccxx::CppHttpLibClientConnector own("127.0.0.1", listener.Port());
            for (int i = 0; i < 50; ++i) {
                // Odd rounds use the connector that all eight threads share, even rounds the
                // thread's own, so 200 of the 400 calls compete for one connector.
                jsonrpccxx::JsonRpcClient client(i % 2 ? shared : own);
                if (client.CallMethod<int>(i, "add", {t, i}) == t + i)
                    ++correct;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(correct, 8 * 50);
}

TEST_F(HttpConnectorTest, BodiesTheHandlerRefusesStillGetJsonRpcErrors)
{
    ASSERT_TRUE(listener.StartListening());
    httplib::Client http("127.0.0.1", listener.Port());
    struct Case
    {
        const char* name;
        std::string body;
        int code;
    };
    // 1e400 is beyond the range of a double and counts as a parse error. The blanks are refused
    // for their size, the brackets for their depth, both as invalid requests.
    const Case cases[] = {
        {"overflowing number", R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1e400,1]})", -32700},
        {"body over the limit", std::string(3 * 1024 * 1024, ' '), -32600},
        {"deep nesting", std::string(200000, '['), -32600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = http.Post("/jsonrpc", c.body, "application/json");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(json::parse(reply->body)["error"]["code"], c.code) << reply->body;
    }
}

// Connections that send nothing hold a worker each until their read time-out;
// a caller beside them must still be answered at once.
TEST_F(HttpConnectorTest, IdleConnectionsDoNotStallOtherCallers)
{
    ASSERT_TRUE(listener.StartListening());
    std::vector<int> idle;
    for (int i = 0; i < 16; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(listener.Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
        // Half of them start a request and never finish its headers.
        if (i % 2) {
            // The 24 bytes are the whole request line with its CR LF, so the server is left
            // waiting for headers.
            ASSERT_GT(::send(fd, "POST /jsonrpc HTTP/1.1\r\n", 24, 0), 0);
        }
        idle.push_back(fd);
    }
    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", listener.Port());
    jsonrpccxx::JsonRpcClient client(connector);
    // Taken once all 16 connections are open, so only the call itself is timed.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.CallMethod<int>(1, "add", {41, 1}), 42);
    // Well below the idle connections' read time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    for (const int fd : idle)
        ::close(fd);
}

} // namespace
