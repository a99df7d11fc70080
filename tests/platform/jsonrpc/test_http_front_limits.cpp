// The JSON-RPC HTTP front under clients that do not play by the rules: what
// any of them sends is bounded, and none of them delays anybody else.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "jsonrpccxx/cpp_http_lib_client_connector.h"
#include "jsonrpccxx/cpp_http_lib_server_connector.h"
#include "jsonrpccxx/json_rpc2_server.h"
#include "jsonrpccxx/json_rpc_client.h"
#include "jsonrpccxx/polled_http_server.h"
#include "support/connection_flood.h"
#include "support/hostile_crowd.h"
#include "support/loopback_socket.h"
#include "support/wait_support.h"

using jsonrpccxx::json;
using test_support::LoopbackSocket;
using namespace std::string_literals;

namespace {

constexpr std::size_t kLimit = jsonrpccxx::kMaxRequestBytes;

class HttpFrontLimits : public ::testing::Test
{
protected:
    HttpFrontLimits()
    {
        server.Add("add", jsonrpccxx::GetHandle(std::function<int(int, int)>([](int a, int b) { return a + b; })));
        EXPECT_TRUE(listener.StartListening());
    }

    static std::string post(const std::string& body)
    {
        return "POST /jsonrpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // A call padded with blanks to exactly `size` bytes.
    static std::string callOfSize(std::size_t size)
    {
        std::string call = R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1,2]})";
        call.resize(size, ' ');
        return call;
    }

    jsonrpccxx::JsonRpc2Server server;
    jsonrpccxx::CppHttpLibServerConnector listener{server, 0};
};

TEST_F(HttpFrontLimits, BodiesAreRefusedAtTheLimitWhateverTheirEncoding)
{
    struct Case
    {
        const char* name;
        std::size_t size;
        bool chunked;
        bool compressed;
        int status;
        int code; // 0: the call's result
    };
    const Case cases[] = {
        {"chunked at the limit", kLimit, true, false, 200, 0},
        {"chunked one byte over", kLimit + 1, true, false, 200, -32600},
        {"chunked twice the limit", 2 * kLimit, true, false, 200, -32600},
        // Cut by the front before it is all in: the same error, with 413.
        {"chunked three times the limit", 3 * kLimit, true, false, 413, -32600},
        {"announced one byte over", kLimit + 1, false, false, 200, -32600},
        {"compressed", 1000, false, true, 415, 0},
    };
    std::string refusal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Client http("127.0.0.1", listener.Port());
        http.set_compress(c.compressed);
        const std::string body = callOfSize(c.size);
        auto reply = c.chunked ? http.Post(
                         "/jsonrpc",
                         [&](std::size_t offset, httplib::DataSink& sink) {
                             const std::size_t n = std::min<std::size_t>(64 * 1024, body.size() - offset);
                             sink.write(body.data() + offset, n);
                             if (offset + n == body.size())
                                 sink.done();
                             return true;
                         },
                         "application/json")
                               : http.Post("/jsonrpc", body, "application/json");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.status != 200 && c.code == 0)
            continue;
        const json answer = json::parse(reply->body, nullptr, false);
        if (c.code == 0) {
            EXPECT_EQ(answer["result"], 3) << reply->body;
            continue;
        }
        EXPECT_EQ(answer["error"]["code"], c.code) << reply->body;
        // Every refusal of a body too large says the same.
        if (refusal.empty())
            refusal = reply->body;
        EXPECT_EQ(reply->body, refusal);
    }
}

// Whatever part of a request never ends, the server stops reading it after a
// bounded amount and closes the connection, instead of buffering all of it.
TEST_F(HttpFrontLimits, EndlessRequestsAreCutEarly)
{
    struct Case
    {
        const char* name;
        std::string start;
        std::string piece;
    };
    const std::string kilobyte(1024, 'a');
    const Case cases[] = {
        {"chunked body", "POST /jsonrpc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
            "400\r\n" + kilobyte + "\r\n"},
        {"tiny chunks", "POST /jsonrpc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\n \r\n"},
        {"chunk size line", "POST /jsonrpc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", "0000"},
        {"header lines", "POST /jsonrpc HTTP/1.1\r\n", "X-Filler: " + kilobyte + "\r\n"},
        {"one header line", "POST /jsonrpc HTTP/1.1\r\nX-Long: ", kilobyte},
        {"request line", "POST /", kilobyte},
        {"body without a length", "POST /jsonrpc HTTP/1.1\r\nHost: x\r\n\r\n", kilobyte},
    };
    constexpr std::size_t kEndless = 512u * 1024 * 1024;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSocket client(listener.Port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send(c.start));
        std::string many;
        while (many.size() < 64 * 1024)
            many += c.piece;
        // The budget and the socket buffers on both sides, no more.
        EXPECT_LT(client.sendUntilRefused(many, kEndless), 64u * 1024 * 1024);
    }
    // The server is still there for everybody else.
    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", listener.Port());
    EXPECT_EQ(jsonrpccxx::JsonRpcClient(connector).CallMethod<int>(1, "add", {1, 2}), 3);
}

// Hundreds of idle sockets and more header tricklers than there are workers:
// a caller beside them is answered at once, and the tricklers are let go.
TEST_F(HttpFrontLimits, SlowAndIdleClientsDoNotDelayOtherCallers)
{
    std::vector<std::unique_ptr<LoopbackSocket>> idle;
    for (int i = 0; i < 600; ++i)
        idle.push_back(std::make_unique<LoopbackSocket>(listener.Port()));

    constexpr int kTricklers = 40;
    std::vector<std::unique_ptr<LoopbackSocket>> tricklers;
    for (int i = 0; i < kTricklers; ++i) {
        tricklers.push_back(std::make_unique<LoopbackSocket>(listener.Port()));
        ASSERT_TRUE(tricklers.back()->send("POST /jsonrpc HTTP/1.1\r\n"));
    }
    std::atomic<int> cut{0};
    std::atomic<bool> done{false};
    std::thread trickling([&] {
        std::vector<bool> open(kTricklers, true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && cut < kTricklers && std::chrono::steady_clock::now() < until) {
            for (int i = 0; i < kTricklers; ++i) {
                if (open[i] && !tricklers[i]->send("X-Slow: yes\r\n")) {
                    open[i] = false;
                    ++cut;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", listener.Port());
    jsonrpccxx::JsonRpcClient client(connector);
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.CallMethod<int>(i, "add", {i, 1}), i + 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    trickling.join();
    EXPECT_EQ(cut, kTricklers) << "connections that never finish their headers are closed";
}

// Hundreds of senders that trickle the body of a request whose headers are
// complete, beside threads that keep opening idle connections: the calls
// of another client are each answered within 5 s. Before, each sender held
// a worker while its body came: every call waited or timed out.
TEST_F(HttpFrontLimits, SlowBodySendersAndAConnectionFloodHoldNoCallerUp)
{
    test_support::HostileCrowd crowd({listener.Port()});
    ASSERT_TRUE(test_support::waitUntil([&] { return crowd.gathered(); }, std::chrono::seconds(20)));
    const std::string call = R"({"jsonrpc":"2.0","id":1,"method":"add","params":[1,2]})";
    test_support::expectTenCallsAnsweredWithin5s(
        [&] { return test_support::answers(listener.Port(), call, "\"result\":3"); });
    EXPECT_GT(crowd.floodConnections(), 256);
}

// A flood of new connections that send nothing makes the front close some
// to make room: never one whose request has begun to come in, whichever
// part of it is still to come. Before, the request's wait, counted from its
// first byte, was the longest, and it was cut unanswered.
TEST_F(HttpFrontLimits, AFloodOfNewConnectionsCutsNoRequestUnderWay)
{
    // Time enough for the request, however long the flood takes.
    jsonrpccxx::HttpServingLimits limits;
    limits.requestTime = std::chrono::minutes(1);
    jsonrpccxx::CppHttpLibServerConnector patient(server, 0, "127.0.0.1", limits);
    ASSERT_TRUE(patient.StartListening());
    const std::string request = post(callOfSize(60));
    const std::size_t bodyStart = request.find("\r\n\r\n") + 4;
    for (const auto& [name, split] : {std::pair<const char*, std::size_t>{"the body after its headers", bodyStart},
             {"the headers in two parts", bodyStart / 2}}) {
        SCOPED_TRACE(name);
        // Twice as many closed as the front keeps.
        const std::string answer
            = test_support::sentAcrossAFlood(patient.Port(), request, split, 2 * limits.maxConnections, "\"result\":3");
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        EXPECT_EQ(LoopbackSocket::occurrences(answer, "\"result\":3"), 1u) << answer;
    }
}

// Lines the HTTP library would skip or take wrongly are refused at once:
// before, a request whose lines end in a bare line feed got no answer at
// all, and a NUL in a header was taken into its value.
TEST_F(HttpFrontLimits, LinesTheLibraryWouldMisreadAreRefused)
{
    const std::string call = callOfSize(60);
    struct Case
    {
        const char* name;
        std::string request;
    };
    const Case cases[] = {
        {"bare line feeds", "POST /jsonrpc HTTP/1.1\nHost: x\nContent-Length: 60\n\n" + call},
        {"one header line ended by a bare line feed",
            "POST /jsonrpc HTTP/1.1\r\nHost: x\nContent-Length: 60\r\n\r\n" + call},
        {"a bare line feed ending the headers", "POST /jsonrpc HTTP/1.1\r\nContent-Length: 60\r\n\n" + call},
        {"a NUL in a header", "POST /jsonrpc HTTP/1.1\r\nHost: x\0y\r\nContent-Length: 60\r\n\r\n"s + call},
        {"a NUL in the request line", "POST /json\0rpc HTTP/1.1\r\nContent-Length: 60\r\n\r\n"s + call},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSocket client(listener.Port());
        ASSERT_TRUE(client.send(c.request));
        const std::string answer = client.receive(std::chrono::seconds(5), "\r\n\r\n");
        EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
    }
}

// Each line of a head may be as long as the HTTP library reads one (8 KiB,
// its line end included), and the head 64 KiB in all; past either the
// request is refused as soon as the line has grown too long, with the
// status that says why. Before, a header line of 8 KiB was answered 400
// though the head was far within its 64 KiB.
TEST_F(HttpFrontLimits, HeadLinesAreReadUpToTheirLimitAndRefusedPastIt)
{
    const std::string call = callOfSize(60);
    const std::string length = "Content-Length: 60\r\n";
    // Lines of `size` bytes, CR LF included.
    const auto requestLine
        = [](std::size_t size) { return "POST /jsonrpc?" + std::string(size - 25, 'q') + " HTTP/1.1\r\n"; };
    const auto headerLine = [](std::size_t size) { return "X-Long: " + std::string(size - 10, 'h') + "\r\n"; };
    const auto headOf = [&](std::size_t size) {
        std::string head = requestLine(8192) + length;
        while (head.size() + 8192 + 2 <= size)
            head += headerLine(8192);
        return head + headerLine(size - 2 - head.size()) + "\r\n";
    };
    struct Case
    {
        const char* name;
        std::string head;
        int status;
    };
    const Case cases[] = {
        {"a header line of 8 KiB", requestLine(30) + length + headerLine(8192) + "\r\n", 200},
        {"a header line one byte longer", requestLine(30) + length + headerLine(8193) + "\r\n", 431},
        {"a request line of 8 KiB", requestLine(8192) + length + "\r\n", 200},
        {"a request line one byte longer", requestLine(8193) + length + "\r\n", 414},
        {"a head of 64 KiB", headOf(64 * 1024), 200},
        {"a head one byte longer", headOf(64 * 1024 + 1), 431},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSocket client(listener.Port());
        ASSERT_TRUE(client.send(c.head + call));
        const std::string answer = client.receive(std::chrono::seconds(10), "\r\n\r\n");
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << answer.substr(0, 100);
    }
}

// A body has time by its size: one of 3 MB that comes in over more than
// the time a small request has is read whole. Before, every body had the
// same time from the end of its headers, and an upload slower than the
// body's size over that time was cut.
TEST_F(HttpFrontLimits, ABodyHasTimeByItsSize)
{
    jsonrpccxx::HttpServingLimits limits;
    limits.requestTime = std::chrono::milliseconds(300);
    server.SetMaxRequestBytes(4 * kLimit);
    jsonrpccxx::CppHttpLibServerConnector uploads(server, 0, "127.0.0.1", limits);
    ASSERT_TRUE(uploads.StartListening());
    const std::string request = post(callOfSize(3 * kLimit));
    const std::size_t half = request.size() / 2;
    LoopbackSocket client(uploads.Port());
    ASSERT_TRUE(client.send(request.substr(0, half)));
    // Twice the time of a small request, a tenth of this body's.
    std::this_thread::sleep_for(2 * limits.requestTime);
    ASSERT_TRUE(client.send(request.substr(half)));
    const std::string answer = client.receive(std::chrono::seconds(10), "\"result\":3");
    EXPECT_EQ(LoopbackSocket::occurrences(answer, "\"result\":3"), 1u) << answer;
}

// Framing that two readers could take for different requests is refused
// before any method runs; headers the front answers itself leave the
// answer whole.
TEST_F(HttpFrontLimits, AmbiguousFramingIsRefusedAndAnswersAreNeverCut)
{
    const std::string call = callOfSize(60);
    const std::string start = "POST /jsonrpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
    struct Case
    {
        const char* name;
        std::string headers;
        int status;
    };
    const Case cases[] = {
        {"two differing lengths", "Content-Length: 60\r\nContent-Length: 10\r\n", 400},
        {"a length with a sign", "Content-Length: +60\r\n", 400},
        {"a length in hex", "Content-Length: 0x3c\r\n", 400},
        {"an encoded length", "Content-Length: %360\r\n", 400},
        {"an empty length", "Content-Length:\r\nContent-Length: 60\r\n", 400},
        {"a transfer coding besides chunked", "Transfer-Encoding: gzip, chunked\r\nContent-Length: 60\r\n", 400},
        {"two transfer codings", "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n", 400},
        {"the same length twice", "Content-Length: 60\r\ncontent-length:  60 \r\n", 200},
        {"a range of the answer", "Content-Length: 60\r\nRange: bytes=0-10\r\n", 200},
        {"ranges of the answer", "Content-Length: 60\r\nrange: bytes=0-1,5-7\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackSocket client(listener.Port());
        ASSERT_TRUE(client.send(start + c.headers + "\r\n" + call));
        const std::string answer = client.receive(std::chrono::seconds(5), "\"result\":3");
        EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << answer;
        EXPECT_EQ(LoopbackSocket::occurrences(answer, "\"result\":3"), c.status == 200 ? 1u : 0u) << answer;
        if (c.status == 200) {
            EXPECT_EQ(answer.find("Content-Range"), std::string::npos) << answer;
        }
    }
}

// A client that asks before sending its body gets one "100 Continue" and
// then its answer.
TEST_F(HttpFrontLimits, AClientWaitingToSendItsBodyIsAskedForItOnce)
{
    const std::string call = callOfSize(60);
    LoopbackSocket client(listener.Port());
    ASSERT_TRUE(client.send("POST /jsonrpc HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 60\r\n\r\n"));
    std::string received = client.receive(std::chrono::seconds(5), "\r\n\r\n");
    ASSERT_EQ(received, "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(client.send(call));
    received = client.receive(std::chrono::seconds(5), "\"result\":3");
    EXPECT_EQ(received.rfind("HTTP/1.1 200", 0), 0u) << received;
    EXPECT_EQ(LoopbackSocket::occurrences(received, "100 Continue"), 0u) << received;
}

TEST_F(HttpFrontLimits, OneConnectionServesManyRequestsAndPipelinedOnes)
{
    LoopbackSocket client(listener.Port());
    ASSERT_TRUE(client.connected());
    const std::string call = post(callOfSize(60));
    const std::string result = "\"result\":3";
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(client.send(call));
        const std::string answer = client.receive(std::chrono::seconds(5), result);
        EXPECT_EQ(LoopbackSocket::occurrences(answer, result), 1u) << answer;
        ASSERT_FALSE(client.closedByPeer());
    }
    ASSERT_TRUE(client.send(call + call + call));
    const std::string answers = client.receive(std::chrono::seconds(5), result, 3);
    EXPECT_EQ(LoopbackSocket::occurrences(answers, result), 3u) << answers;
}

// After a request that cannot be read, what follows is no request either:
// one answer, and the connection is closed rather than answered line by line.
TEST_F(HttpFrontLimits, AnUnreadableRequestEndsTheConnection)
{
    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += "Conten\n";
    LoopbackSocket client(listener.Port());
    ASSERT_TRUE(client.send("POST /json1.1\r\nHost: x\r\n\r\n" + lines + post(callOfSize(60))));
    client.finishSending();
    const std::string answers = client.receive(std::chrono::seconds(5));
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_EQ(LoopbackSocket::occurrences(answers, "HTTP/1.1 400"), 1u);
    EXPECT_EQ(LoopbackSocket::occurrences(answers, "HTTP/1.1"), 1u);
}

// A server that takes bigger calls (a script upload) raises its limit, its
// HTTP front follows, and the limit holds there just the same.
TEST_F(HttpFrontLimits, AServerMayTakeBiggerBodies)
{
    constexpr std::size_t kBigger = 4 * kLimit;
    server.SetMaxRequestBytes(kBigger);
    jsonrpccxx::CppHttpLibServerConnector bigger(server, 0);
    ASSERT_TRUE(bigger.StartListening());
    httplib::Client http("127.0.0.1", bigger.Port());
    for (const auto& [size, code] : {std::pair<std::size_t, int>{kBigger, 0}, {kBigger + 1, -32600}}) {
        SCOPED_TRACE(size);
        auto reply = http.Post("/jsonrpc", callOfSize(size), "application/json");
        ASSERT_TRUE(reply);
        const json answer = json::parse(reply->body);
        if (code == 0)
            EXPECT_EQ(answer["result"], 3);
        else
            EXPECT_EQ(answer["error"]["code"], code);
    }
}

// A front whose limits make a fault show: one worker, writes that may take
// a minute, little room for bodies under way.
class NarrowFront : public HttpFrontLimits
{
protected:
    NarrowFront()
    {
        server.Add("big", jsonrpccxx::GetHandle(std::function<std::string()>([] { return std::string(kBig, 'b'); })));
        EXPECT_TRUE(narrow.StartListening());
    }

    static constexpr std::size_t kBig = 32 * 1024 * 1024;
    static jsonrpccxx::HttpServingLimits limits()
    {
        jsonrpccxx::HttpServingLimits limits;
        limits.workers = 1;
        limits.writeTime = std::chrono::minutes(1);
        limits.maxBufferedBytes = 256 * 1024;
        return limits;
    }

    jsonrpccxx::CppHttpLibServerConnector narrow{server, 0, "127.0.0.1", limits()};
};

// An answer the client does not take is left to the poll loop to write:
// the one worker serves the next caller at once. Before, it waited on the
// client for the whole write time. The next call is made once the big
// answer has begun to come, however long the worker took to make it.
TEST_F(NarrowFront, AClientThatDoesNotReadItsAnswerHoldsNoWorker)
{
    LoopbackSocket greedy(narrow.Port());
    ASSERT_TRUE(greedy.send(post(R"({"jsonrpc":"2.0","id":1,"method":"big"})")));
    ASSERT_TRUE(greedy.awaitData(std::chrono::minutes(1)));
    EXPECT_TRUE(test_support::answers(narrow.Port(), callOfSize(60), "\"result\":3"));
    // The big answer is still there for its client, whole.
    EXPECT_GT(greedy.receiveBytes(std::chrono::minutes(1), kBig), kBig);
}

// Bodies under way beyond the buffer's room wait until another is done:
// the body that comes second is read only once the first, whose client
// stopped sending, has been let go.
TEST_F(NarrowFront, BodiesBeyondTheBufferRoomWaitTheirTurn)
{
    LoopbackSocket first(narrow.Port());
    ASSERT_TRUE(first.send(
        "POST /jsonrpc HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n" + std::string(300 * 1024, ' ')));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    LoopbackSocket second(narrow.Port());
    const std::string call = post(callOfSize(20000));
    const std::size_t half = call.size() - 10000;
    ASSERT_TRUE(second.send(call.substr(0, half)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(second.send(call.substr(half)));
    const std::string answer = second.receive(std::chrono::seconds(10), "\"result\":3");
    EXPECT_EQ(LoopbackSocket::occurrences(answer, "\"result\":3"), 1u) << answer;
    first.receive(std::chrono::seconds(1));
    EXPECT_TRUE(first.closedByPeer()) << "the second body was read while the first held the room";
}

// After an answer the worker waits a while on the connection for the
// client's next call; that wait must never cost anybody else a worker, nor
// hold up the end of the serving.
class LingeringWorkers : public HttpFrontLimits
{
protected:
    static constexpr auto kLinger = std::chrono::seconds(30);

    LingeringWorkers() { EXPECT_TRUE(lingering.StartListening()); }

    static jsonrpccxx::HttpServingLimits limits()
    {
        jsonrpccxx::HttpServingLimits limits;
        limits.workers = 2;
        limits.lingerTime = kLinger;
        return limits;
    }

    // Calls on `client` and waits for the answer.
    static bool calls(LoopbackSocket& client)
    {
        return client.send(post(callOfSize(60)))
            && LoopbackSocket::occurrences(client.receive(std::chrono::seconds(5), kResult), kResult) == 1;
    }

    static constexpr const char* kResult = "\"result\":3";
    jsonrpccxx::CppHttpLibServerConnector lingering{server, 0, "127.0.0.1", limits()};
};

TEST_F(LingeringWorkers, QuietClientsHoldNoWorkerThatOthersNeed)
{
    // Each keeps its connection open and says nothing more.
    std::vector<std::unique_ptr<LoopbackSocket>> quiet;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        quiet.push_back(std::make_unique<LoopbackSocket>(lingering.Port()));
        ASSERT_TRUE(calls(*quiet.back())) << "answered while one of two workers waits on a quiet client";
    }
}

TEST_F(LingeringWorkers, StoppingLetsAWaitingWorkerGo)
{
    LoopbackSocket quiet(lingering.Port());
    ASSERT_TRUE(calls(quiet));
    const auto start = std::chrono::steady_clock::now();
    lingering.StopListening();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kLinger / 3);
    quiet.receive(std::chrono::seconds(5));
    EXPECT_TRUE(quiet.closedByPeer());
}

// The next request arrives in pieces: the worker hands the connection and
// the part received to the poll loop, which serves the request once whole.
TEST_F(LingeringWorkers, ANextRequestSentInPiecesIsServedWhole)
{
    LoopbackSocket client(lingering.Port());
    ASSERT_TRUE(calls(client));
    const std::string call = post(callOfSize(60));
    const std::size_t half = call.find("\r\n") + 2;
    ASSERT_TRUE(client.send(call.substr(0, half)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(client.send(call.substr(half)));
    const std::string answer = client.receive(std::chrono::seconds(5), kResult);
    EXPECT_EQ(LoopbackSocket::occurrences(answer, kResult), 1u) << answer;
    ASSERT_TRUE(calls(client)) << "and the connection serves on";
}

// Notifications of a method that waits until the test lets it go.
class HeldNotifications : public HttpFrontLimits
{
protected:
    HeldNotifications()
    {
        server.Add("hold", jsonrpccxx::GetHandle(std::function<int()>([this] { return hold(); })));
    }
    ~HeldNotifications() override { release(); }

    // Waits until the test lets it go.
    int hold()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        ++done_;
        return 0;
    }

    // Sends a notification of "hold" on a connection of its own.
    static std::unique_ptr<LoopbackSocket> notify(int port)
    {
        auto client = std::make_unique<LoopbackSocket>(port);
        EXPECT_TRUE(client->send(post(R"({"jsonrpc":"2.0","method":"hold"})")));
        return client;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int entered()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return entered_;
    }
    int done()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int done_ = 0;
    bool released_ = false;
};

// Forty notifications of a slow method, more than there are workers: a
// call beside them is answered while they still run, and each of them is
// carried out and gets its empty answer. Before, they took every worker and
// the call waited until they ended.
TEST_F(HeldNotifications, HoldNoWorkerThatCallsNeed)
{
    std::vector<std::unique_ptr<LoopbackSocket>> notifiers;
    for (int i = 0; i < 40; ++i)
        notifiers.push_back(notify(listener.Port()));
    const int notificationWorkers = static_cast<int>(jsonrpccxx::HttpServingLimits().notificationWorkers);
    ASSERT_TRUE(test_support::waitUntil([&] { return entered() >= notificationWorkers; }));
    EXPECT_TRUE(test_support::answers(listener.Port(), callOfSize(60), "\"result\":3"));
    EXPECT_LT(done(), 40) << "the call was answered only once the notifications had ended";
    release();
    ASSERT_TRUE(test_support::waitUntil([&] { return done() == 40; }, std::chrono::seconds(30))) << done();
    for (auto& notifier : notifiers) {
        const std::string answer = notifier->receive(std::chrono::seconds(5), "\r\n\r\n");
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    }
}

// Past the most notifications that may run and wait together, the next is
// refused, and says so, rather than queued without end.
TEST_F(HeldNotifications, TooManyAtOnceAreRefused)
{
    jsonrpccxx::HttpServingLimits limits;
    limits.notificationWorkers = 1;
    limits.maxNotifications = 2;
    jsonrpccxx::CppHttpLibServerConnector narrow(server, 0, "127.0.0.1", limits);
    ASSERT_TRUE(narrow.StartListening());
    const auto running = notify(narrow.Port());
    ASSERT_TRUE(test_support::waitUntil([&] { return entered() == 1; }));
    std::vector<std::unique_ptr<LoopbackSocket>> more;
    more.push_back(notify(narrow.Port()));
    more.push_back(notify(narrow.Port()));
    // One waits for the worker, the other is refused.
    std::vector<std::string> answers(more.size());
    ASSERT_TRUE(test_support::waitUntil([&] {
        for (std::size_t i = 0; i < more.size(); ++i)
            answers[i] += more[i]->receive(std::chrono::milliseconds(20), "\r\n\r\n");
        return answers[0].find("HTTP/1.1 503") == 0 || answers[1].find("HTTP/1.1 503") == 0;
    })) << answers[0]
        << answers[1];
    release();
    for (std::size_t i = 0; i < more.size(); ++i) {
        if (answers[i].empty()) {
            EXPECT_EQ(more[i]->receive(std::chrono::seconds(5), "\r\n\r\n").rfind("HTTP/1.1 200", 0), 0u);
        }
    }
    EXPECT_TRUE(test_support::waitUntil([&] { return done() == 2; }));
}

// Fronts whose urgent requests (by their body: a method named "urgent...")
// run on workers of their own, beside calls of the held method.
class UrgentRequests : public HeldNotifications
{
protected:
    UrgentRequests()
    {
        server.Add("urgent", jsonrpccxx::GetHandle(std::function<int()>([] { return 7; })));
        server.Add("urgent_hold", jsonrpccxx::GetHandle(std::function<int()>([this] { return hold(); })));
        for (auto* front : {&wide, &narrow}) {
            front->SetUrgentTest(
                [](std::string_view body) { return body.find("\"urgent") != std::string_view::npos; });
            EXPECT_TRUE(front->StartListening());
        }
    }
    // Before the fronts stop, which waits for the requests they run.
    ~UrgentRequests() override { release(); }

    // A call of `method` on a connection of its own, its answer not awaited.
    static std::unique_ptr<LoopbackSocket> call(int port, const std::string& method)
    {
        auto client = std::make_unique<LoopbackSocket>(port);
        EXPECT_TRUE(client->send(post(R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"("})")));
        return client;
    }
    static bool answered(LoopbackSocket& client)
    {
        const std::string answer = client.receive(std::chrono::seconds(5), kUrgentResult);
        return LoopbackSocket::occurrences(answer, kUrgentResult) == 1;
    }

    static constexpr const char* kUrgentResult = "\"result\":7";
    jsonrpccxx::CppHttpLibServerConnector wide{server, 0};
    jsonrpccxx::CppHttpLibServerConnector narrow{server, 0, "127.0.0.1", [] {
        jsonrpccxx::HttpServingLimits limits;
        limits.urgentWorkers = 1;
        limits.maxUrgent = 1;
        return limits;
    }()};
};

// Calls of a slow method hold every worker of the calls: an urgent call is
// answered beside them, while they still run, however its body comes: with
// its length, in chunks, or in a batch longer than a short look would read.
// Before, it waited for one of them to end; in chunks, or in a batch over
// 64 KiB, it was taken for a call.
TEST_F(UrgentRequests, RunBesideCallsThatHoldEveryWorker)
{
    const std::string urgentCall = R"({"jsonrpc":"2.0","id":1,"method":"urgent"})";
    const auto inChunks = [](const std::string& body) {
        std::string request = "POST /jsonrpc HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n";
        for (std::size_t at = 0; at < body.size(); at += 7) {
            const std::string piece = body.substr(at, 7);
            char size[16];
            std::snprintf(size, sizeof size, "%zx", piece.size());
            request += std::string(size) + "\r\n" + piece + "\r\n";
        }
        return request + "0\r\n\r\n";
    };
    const std::string longBatch = "[" + std::string(70 * 1024, ' ') + urgentCall + "]";
    const struct
    {
        const char* what;
        std::string request;
    } forms[] = {
        {"with its length", post(urgentCall)},
        {"in chunks", inChunks(urgentCall)},
        {"in a batch of over 64 KiB", post(longBatch)},
        {"in a batch of over 64 KiB, in chunks", inChunks(longBatch)},
    };
    const int workers = static_cast<int>(jsonrpccxx::HttpServingLimits().workers);
    std::vector<std::unique_ptr<LoopbackSocket>> holding;
    for (int i = 0; i < workers + 4; ++i)
        holding.push_back(call(wide.Port(), "hold"));
    ASSERT_TRUE(test_support::waitUntil([&] { return entered() >= workers; }));
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        LoopbackSocket client(wide.Port());
        ASSERT_TRUE(client.send(form.request));
        EXPECT_TRUE(answered(client));
    }
    EXPECT_EQ(done(), 0) << "answered only once a held call had ended";
    release();
    EXPECT_TRUE(test_support::waitUntil([&] { return done() == workers + 4; }, std::chrono::seconds(30))) << done();
}

// Past the most urgent requests that may run and wait together, the next is
// not refused: it takes a worker of the calls.
TEST_F(UrgentRequests, BeyondTheirWorkersTheyTakeTheCallsWorkers)
{
    const auto held = call(narrow.Port(), "urgent_hold");
    ASSERT_TRUE(test_support::waitUntil([&] { return entered() == 1; }));
    EXPECT_TRUE(answered(*call(narrow.Port(), "urgent")));
    EXPECT_EQ(done(), 0);
}

} // namespace
