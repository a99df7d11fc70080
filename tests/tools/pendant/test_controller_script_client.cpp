// The pendant's line to the controller's script runtime with the largest
// programs, and with a controller that does not answer.

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "controller_script_client.h"
#include "controller_sim_testing/controller_sim_process.h"
#include "json_text_call.h"
#include "jsonrpccxx/polled_http_server.h"
#include "script_client_sim_options.h"
#include "support/wait_support.h"

namespace {

// The peak resident memory of this process so far, in bytes.
std::size_t peakResident()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// A stand-in for the controller's admin port that answers by hand, for
// what the real one does only by chance: it reads a request, or only part
// of one, and closes the connection without an answer. Each connection is
// handed to `serve`, one after the other; returning closes it.
class HandMadeController
{
public:
    explicit HandMadeController(std::function<void(int)> serve)
        : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this, serve = std::move(serve)] {
            while (!stop_) {
                pollfd waiting{listener_, POLLIN, 0};
                if (::poll(&waiting, 1, 50) <= 0)
                    continue;
                const int fd = ::accept(listener_, nullptr, nullptr);
                ++connections_;
                serve(fd);
                ::close(fd);
            }
        });
    }
    ~HandMadeController()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    int connections() const { return connections_; }

    // Reads one request, or `atMost` bytes of it; true when it was whole.
    static bool read(int fd, std::size_t atMost = std::string::npos)
    {
        std::string request;
        for (;;) {
            const std::size_t headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                const std::size_t at = request.find("Content-Length: ");
                const std::size_t length = at < headEnd ? std::stoul(request.substr(at + 16)) : 0;
                if (request.size() >= headEnd + 4 + length)
                    return true;
            }
            if (request.size() >= atMost)
                return false;
            char buffer[64 * 1024];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.append(buffer, static_cast<std::size_t>(n));
        }
    }

    static void answer(int fd, const std::string& body)
    {
        const std::string text = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\n\r\n" + body;
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    }

private:
    int listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

using pendant_test::scriptClientSimOptions;

// A program of five thousand woven seams is some 65 MB of script: it is
// handed over, and plays, without the client giving up while the
// controller reads and checks it. Before, the client gave up after 10 s.
TEST(ControllerScriptClient, TheLargestProgramsLoadAndPlay)
{
    controller_sim_testing::ControllerSimProcess sim(scriptClientSimOptions());
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    std::string script = "local n = 0\n";
    const std::string line = "n = n + 1 -- " + std::string(100, 'x') + "\n";
    script.reserve(64u * 1000 * 1000 + 2 * line.size());
    while (script.size() < 64u * 1000 * 1000)
        script += line;
    script += "textmsg(n)\n";

    ControllerScriptClient controller(31410, 31499);
    // Sent straight from the script: before, three copies of it were made
    // on the way out (the request's parameters, the request, its text).
    const std::size_t peakBefore = peakResident();
    EXPECT_EQ(controller.load(script), nlohmann::json({{"loaded", true}}));
    EXPECT_LT(peakResident() - peakBefore, script.size() / 4) << "bytes more at the peak";
    controller.setRealTime(false);
    controller.play();
    ASSERT_TRUE(test_support::waitUntil(
        [&] { return controller.run()["state"] != "loaded" && controller.run()["state"] != "running"; },
        std::chrono::seconds(120)));
    EXPECT_EQ(controller.run()["state"], "finished") << controller.run().dump();
    // What the controller's compiler says of a script is told as before.
    EXPECT_EQ(controller.load("local n = 0\nn n\n").value("line", 0), 2);
}

// A controller that answers an upload only after 2 s: the client waits a
// second plus a second for each megabyte sent, so it has the answer to a
// script of 4 MB, and names the call it gave up on for a short one.
TEST(ControllerScriptClient, TheWaitGrowsWithTheScriptAndAnUnansweredCallIsNamed)
{
    httplib::Server slow;
    slow.Post("/jsonrpc", [](const httplib::Request& request, httplib::Response& response) {
        if (request.body.find("\"getRun\"") != std::string::npos) {
            response.set_content(R"({"jsonrpc":"2.0","id":1,"result":{"state":"loaded"}})", "application/json");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        response.set_content(R"({"jsonrpc":"2.0","id":1,"result":{"loaded":true}})", "application/json");
    });
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { slow.listen_after_bind(); });

    ControllerScriptClient controller(port, 31499, std::chrono::seconds(1));
    EXPECT_EQ(controller.load("-- " + std::string(4u * 1000 * 1000, 'x') + "\n"), nlohmann::json({{"loaded", true}}));
    try {
        controller.load("local n = 0\n");
        ADD_FAILURE() << "no answer came in time, yet the load succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "the controller did not answer loadScript within 1 s");
    }
    slow.stop();
    serving.join();
}

// The controller answers an upload once the script has arrived and
// compiles it then: the client asks the run until the compile is done and
// tells what the compiler said, as the answer to the upload once did.
TEST(ControllerScriptClient, WaitsForTheCompileThroughTheRun)
{
    std::atomic<int> looks{0};
    jsonrpccxx::PolledHttpServer controller;
    controller.post("/jsonrpc", [&looks](const httplib::Request&, const std::string& body, httplib::Response& response) {
        std::string result = R"({"loaded":true})";
        if (body.find("\"getRun\"") != std::string::npos)
            result = ++looks < 4
                ? R"({"state":"loaded","compiling":true})"
                : R"({"state":"loaded","compiling":false,"compile_error":"script:2: unexpected symbol near 'x'","line":2})";
        response.set_content(R"({"jsonrpc":"2.0","id":1,"result":)" + result + "}", "application/json");
    });
    ASSERT_TRUE(controller.bind("127.0.0.1", 0));
    controller.start();
    ControllerScriptClient client(controller.port(), 31499);
    EXPECT_EQ(client.load("local n = 0\nx x\n"),
        nlohmann::json({{"loaded", true}, {"compile_error", "script:2: unexpected symbol near 'x'"}, {"line", 2}}));
    EXPECT_EQ(looks, 4);
}

// The controller's admin port takes requests of up to 64 MiB and would
// refuse a larger upload only once it had come: a script beyond that is
// refused before anything is sent, naming the limit. Before, a program of
// ten thousand woven seams was refused after 27 s of writing and
// uploading.
TEST(ControllerScriptClient, AScriptBeyondTheControllersLimitIsRefusedBeforeItIsSent)
{
    // Reads a megabyte at most, and closes.
    HandMadeController controller([](int fd) { HandMadeController::read(fd, 1024 * 1024); });
    ControllerScriptClient client(controller.port(), 31499);
    const std::string script = "-- " + std::string(ControllerScriptClient::kMaxUploadBytes, 'x') + "\n";
    try {
        client.load(script);
        ADD_FAILURE() << "a script over the limit was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("over the controller's limit of 64 MiB"), std::string::npos) << e.what();
    }
    EXPECT_EQ(controller.connections(), 0) << "bytes were sent";
}

// A controller that closes the connection before it answers: the message
// says what became of the call. Before, it said that no answer came within
// the time the client waits, also when the upload was cut after 2 s.
TEST(ControllerScriptClient, SaysWhenTheControllerCutTheCall)
{
    struct Case
    {
        const char* name;
        std::size_t scriptSize;
        const char* said;
    };
    const Case cases[] = {
        {"the upload cut", 32u * 1000 * 1000, "the controller cut the upload of loadScript after "},
        {"the connection closed before the answer", 100,
            "the controller closed the connection before it answered loadScript"},
    };
    // Reads a megabyte at most, and closes.
    HandMadeController cutting([](int fd) { HandMadeController::read(fd, 1024 * 1024); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerScriptClient controller(cutting.port(), 31499);
        try {
            controller.load("--" + std::string(c.scriptSize, 'x'));
            ADD_FAILURE() << "the load succeeded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.said, 0), 0u) << e.what();
        }
    }
}

// The run is followed by a call every few milliseconds: all of them go on
// one connection. Before, each call opened a connection of its own.
TEST(ControllerScriptClient, FollowsTheRunOnOneConnection)
{
    jsonrpccxx::PolledHttpServer controller;
    controller.post("/jsonrpc", [](const httplib::Request&, const std::string&, httplib::Response& response) {
        response.set_content(R"({"jsonrpc":"2.0","id":1,"result":{"state":"running"}})", "application/json");
    });
    ASSERT_TRUE(controller.bind("127.0.0.1", 0));
    controller.start();
    ControllerScriptClient client(controller.port(), 31499);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(client.run()["state"], "running");
    EXPECT_EQ(controller.connectionsAccepted(), 1u);
}

// The controller closes a kept connection just as the next call comes
// (to make room, or after some seconds of quiet): the call is made again
// on a new connection, and the caller sees nothing of it.
TEST(ControllerScriptClient, MakesACallAgainWhenItsKeptConnectionWasClosed)
{
    HandMadeController firstCallOnly([](int fd) {
        if (HandMadeController::read(fd))
            HandMadeController::answer(fd, R"({"jsonrpc":"2.0","id":1,"result":{"state":"running"}})");
        HandMadeController::read(fd);
    });
    ControllerScriptClient client(firstCallOnly.port(), 31499);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.run()["state"], "running") << i;
    EXPECT_EQ(firstCallOnly.connections(), 3);
}

// The script goes out escaped piece by piece: the bytes are those of the
// whole request's JSON text, whatever the script holds and wherever a
// piece ends; text that JSON cannot carry is refused as the JSON library
// refuses it.
TEST(JsonTextCall, WritesTheRequestsJsonText)
{
    std::string every;
    for (int c = 1; c < 0x80; ++c)
        every += static_cast<char>(c);
    every += std::string("\0", 1) + "\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80";
    std::string long_;
    while (long_.size() < 300 * 1024)
        long_ += "\"\\\n\x01 a-b/c\x7F";
    for (const std::string& text : {std::string(), every, long_}) {
        SCOPED_TRACE(text.size());
        JsonTextCall call(7, "loadScript", text);
        std::string written;
        for (std::string_view piece = call.piece(0); !piece.empty(); piece = call.piece(written.size()))
            written += piece;
        const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", 7}, {"method", "loadScript"}, {"params", {text}}};
        EXPECT_EQ(written, request.dump());
        EXPECT_EQ(call.size(), written.size());
        EXPECT_TRUE(call.piece(12345).empty()) << "a piece not following the last";
    }
    for (const char* bad : {"\xFF", "a\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8", "\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(nlohmann::json(bad).dump(), nlohmann::json::type_error);
        EXPECT_THROW(JsonTextCall(1, "loadScript", bad), std::runtime_error);
    }
}

} // namespace
