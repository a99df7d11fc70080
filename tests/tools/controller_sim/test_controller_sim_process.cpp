// The simulator as a program: start-up, settings, signals, the text
// command port and the admin port.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "fake_device_service.h"
#include "jsonrpccxx/cpp_http_lib_client_connector.h"
#include "jsonrpccxx/request_limits.h"
#include "loopback_services.h"
#include "sim_process_options.h"
#include "support/connection_flood.h"
#include "support/hostile_crowd.h"
#include "support/loopback_socket.h"
#include "support/reconnecting_crowd.h"
#include "support/wait_support.h"
#include "velk_sdk/velk_sdk.h"

using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;
using controller_sim_tests::simProcessOptions;
using namespace tesk::common_interface;

namespace {

using test_support::waitUntil;

void sendText(int port, const std::string& text)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(static_cast<ssize_t>(text.size()), ::send(fd, text.data(), text.size(), 0));
    ::close(fd);
}

TEST(ControllerSimProgram, EndsCleanlyOnTermIntAndHup)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ControllerSimProcess sim(simProcessOptions());
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        ASSERT_EQ(0, ::kill(sim.pid(), signal));
        EXPECT_TRUE(waitUntil([&] { return !sim.running(); })) << "signal " << signal;
        EXPECT_TRUE(sim.stop()) << "exit status of signal " << signal;
        EXPECT_TRUE(ChildProcess::waitForPortClosed(31200, std::chrono::seconds(2)));
    }
}

// Whichever signal ends the simulator, a run in progress is stopped first:
// its stop hook runs and the runtime switches the welder off. A hang-up
// once ended the process at once, the welder as it stood.
TEST(ControllerSimProgram, ASignalStopsTheRunAndTheWelderBeforeTheEnd)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const controller_sim_tests::FakeDeviceService welder("0");
        ControllerSimProcess sim(simProcessOptions());
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        sim.admin().call("loadScript",
            {"local w = sched.jsonrpc.proxy('" + welder.url()
                + "')\nfunction app:call_after_stop(name)\nw.stopHook()\nend\n"
                  "w.setWeldingStatus(1)\nwhile true do sync() end\n"});
        ASSERT_EQ(sim.admin().call("playScript"), 0);
        ASSERT_TRUE(waitUntil([&] { return welder.calls() > 0; })) << "the arc is struck";
        ASSERT_EQ(0, ::kill(sim.pid(), signal));
        ASSERT_TRUE(waitUntil([&] { return !sim.running(); }, std::chrono::seconds(15)));
        EXPECT_TRUE(sim.stop()) << "a clean end";
        std::vector<nlohmann::json> afterStrike = welder.received();
        afterStrike.erase(afterStrike.begin());
        EXPECT_EQ(afterStrike,
            (std::vector<nlohmann::json>{{{"method", "stopHook"}, {"params", nlohmann::json::array()}},
                {{"method", "setWeldingStatus"}, {"params", {2}}}, {{"method", "setGasStatus"}, {"params", {2}}}}));
    }
}

TEST(ControllerSimProgram, ASecondSimulatorOnTakenPortsFails)
{
    ControllerSimProcess first(simProcessOptions());
    ASSERT_TRUE(first.start());
    ControllerSimProcess second(simProcessOptions());
    std::string why;
    EXPECT_FALSE(second.start(&why, std::chrono::seconds(1)));
    EXPECT_NE(std::string::npos, why.find("cannot listen")) << why;
    EXPECT_TRUE(first.running());
}

TEST(ControllerSimProgram, BadCommandLinesAreRefused)
{
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    };
    for (const Case& c : {Case{{"--admin-port", "70000"}, 2, "not a port number"},
             Case{{"--frobnicate", "1"}, 2, "unknown option"}, Case{{"--text-port"}, 2, "missing value"},
             Case{{"--config", "/nonexistent/sim.toml"}, 2, "/nonexistent/sim.toml"},
             Case{{"--help"}, 0, "usage: controller_sim"}}) {
        ChildProcess p({"controller_sim", c.args, {{"CONTROLLER_SIM_CONFIG", ""}}, ""});
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(waitUntil([&] { return !p.running(); }));
        EXPECT_EQ(c.exitCode, p.exitStatus()) << c.args[0];
        EXPECT_NE(std::string::npos, p.output().find(c.says)) << p.output();
    }
}

TEST(ControllerSimProgram, SettingsFileGivesPortsAndLogin)
{
    const char* artifacts = std::getenv("WELD_TEST_ARTIFACTS");
    const std::string path = std::string(artifacts ? artifacts : "/tmp") + "/controller_sim_settings.toml";
    std::ofstream(path) << "[controller_sim]\n"
                           "user = \"welder\"\n"
                           "password = \"from-the-file\"\n"
                           "sdk_ports = [31220]\n"
                           "text_port = 31221\n"
                           "admin_port = 31222\n"
                           "runtime_status = 7\n";
    // The environment's login wins over the file's password.
    ChildProcess p({"controller_sim", {"--config", path}, {{"WELD_CONTROLLER_PASSWORD", "from-the-env"}}, ""});
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.waitForOutput("admin port 31222", std::chrono::seconds(5))) << p.output();
    ASSERT_TRUE(ChildProcess::waitForPort(31220, std::chrono::seconds(5)));

    tesk::velk_sdk::RpcClient client;
    ASSERT_EQ(Success, client.connect("127.0.0.1", 31220));
    EXPECT_EQ(LoginFailed, client.login("welder", "from-the-file"));
    ASSERT_EQ(Success, client.login("welder", "from-the-env"));
    EXPECT_EQ(Running, client.getRuntimeMachine()->getStatus());
    EXPECT_EQ(std::string::npos, p.output().find("from-the-"));
    EXPECT_TRUE(p.stop());
}

TEST(ControllerSimProgram, BadSettingsFilesAreRefused)
{
    const char* artifacts = std::getenv("WELD_TEST_ARTIFACTS");
    const std::string path = std::string(artifacts ? artifacts : "/tmp") + "/controller_sim_bad_settings_"
        + std::to_string(::getpid()) + ".toml";
    struct Case
    {
        const char* settings;
        const char* says;
    };
    for (const Case& c : {Case{"sdk_ports = 31230", "sdk_ports"}, Case{"sdk_ports = \"31230\"", "sdk_ports"},
             Case{"sdk_ports = []", "sdk_ports"}, Case{"sdk_ports = [\"31230\"]", "sdk_ports"},
             Case{"sdk_ports = [70000]", "sdk_ports"}, Case{"admin_port = \"31232\"", "admin_port"}}) {
        std::ofstream(path) << "[controller_sim]\n" << c.settings << "\n";
        ChildProcess p({"controller_sim",
            {"--config", path, "--sdk-port", "31237", "--text-port", "31239", "--admin-port", "31238"},
            {{"CONTROLLER_SIM_CONFIG", ""}}, ""});
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(waitUntil([&] { return !p.running(); })) << c.settings;
        EXPECT_EQ(2, p.exitStatus()) << c.settings;
        EXPECT_NE(std::string::npos, p.output().find(c.says)) << c.settings << ": " << p.output();
    }
    std::remove(path.c_str());
}

class SimRunning : public ::testing::Test
{
protected:
    SimRunning()
        : sim(simProcessOptions())
    { }
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
    }

    ControllerSimProcess sim;
};

TEST_F(SimRunning, TextPortRecordsPlayAndStop)
{
    sendText(31299, "play");
    sendText(31299, "stop");
    sendText(31299, "play\n"); // a line end does no harm
    ASSERT_TRUE(waitUntil([&] { return sim.admin().textCommands().size() == 3; }));
    EXPECT_EQ((std::vector<std::string>{"play", "stop", "play"}), sim.admin().textCommands());
    EXPECT_EQ(0, sim.admin().call("clearTextCommands"));
    EXPECT_TRUE(sim.admin().textCommands().empty());
}

TEST_F(SimRunning, AdminRefusesBadValues)
{
    auto& admin = sim.admin();
    EXPECT_THROW(admin.call("moveJoints", {{0, 0, 0}, 1.0}), std::runtime_error);
    // Once undefined behaviour: a move whose time overflows the clock.
    EXPECT_THROW(admin.call("moveJoints", {{9.2e18, 0, 0, 0, 0, 0}, 1.0}), std::runtime_error);
    EXPECT_THROW(admin.call("moveJoints", {{0.1, 0, 0, 0, 0, 0}, 1e-300}), std::runtime_error);
    EXPECT_THROW(admin.call("moveToPose", {{0.3, -0.2, 0.4, 3.14159, 0.0, 0.0}, 1e-300}), std::runtime_error);
    EXPECT_THROW(admin.call("setJointPositions", {{0, 0, 0, 0, 0, NAN}}), std::runtime_error);
    EXPECT_THROW(admin.call("noSuchMethod"), std::runtime_error);
    EXPECT_THROW(admin.setStandardDigitalInput(16, true), std::runtime_error);
    EXPECT_THROW(admin.setResponseDelay(-1), std::runtime_error);
    EXPECT_THROW(admin.setWelder("192.168.0.2,502", {{"voltage_register", "high"}}), std::runtime_error);
    EXPECT_EQ(6, admin.state()["runtime_status"]);
}

// Before any login: a body that once crashed the simulator, and one that
// escaped its handler.
TEST_F(SimRunning, HostileBodiesOnTheSdkAndAdminPortsAreRefused)
{
    struct Case
    {
        const char* name;
        std::string body;
        int code;
    };
    const Case cases[] = {
        {"200000 nested arrays", std::string(200000, '[') + std::string(200000, ']'), -32600},
        {"overflowing number", R"({"jsonrpc":"2.0","id":1,"method":"ping","params":[1e400]})", -32700},
    };
    for (const int port : {31200, 31210}) {
        for (const Case& c : cases) {
            jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", port);
            const auto reply = nlohmann::json::parse(connector.Send(c.body));
            EXPECT_EQ(c.code, reply["error"]["code"]) << c.name << " on port " << port;
        }
    }
    EXPECT_TRUE(sim.running());
    EXPECT_EQ(6, sim.admin().state()["runtime_status"]);
}

// A program of a thousand woven seams is some 13 MB of script; the SDK
// ports keep their limit of 1 MiB.
TEST_F(SimRunning, TheAdminPortTakesABigScript)
{
    std::string script = "local n = 0\n";
    const std::string line = "n = n + 1 -- " + std::string(100, 'x') + "\n";
    while (script.size() < (3u << 20))
        script += line;
    const auto loaded = sim.admin().loadScript(script);
    EXPECT_EQ(loaded, nlohmann::json({{"loaded", true}}));
    EXPECT_EQ(sim.admin().call("playScript"), 0);
    ASSERT_TRUE(waitUntil([&] { return sim.admin().call("getRun")["state"] != "running"; }));
    EXPECT_EQ(sim.admin().call("getRun")["state"], "finished");

    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", 31200);
    const std::string body = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":[")" + script + R"("]})";
    EXPECT_THROW(connector.Send(body), std::exception) << "the SDK port answers HTTP 413";
}

// loadScript is answered once the script has arrived, before it is
// compiled: getRun tells the compile, and what the compiler said of the
// script. A plain call is read straight from its body, one in a batch as
// any call; each answers its id as it was sent.
TEST_F(SimRunning, GetRunTellsTheCompileOfTheScriptHandedOver)
{
    auto& admin = sim.admin();
    const auto compiled = [&] { return waitUntil([&] { return !admin.call("getRun").value("compiling", true); }); };
    EXPECT_EQ(admin.call("loadScript", {"local n = 0\nn n\n"}), nlohmann::json({{"loaded", true}}));
    ASSERT_TRUE(compiled());
    nlohmann::json run = admin.call("getRun");
    EXPECT_NE(run.value("compile_error", "").find("syntax error"), std::string::npos) << run.dump();
    EXPECT_EQ(run["line"], 2);

    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", 31210);
    const struct
    {
        const char* name;
        std::string body;
        std::string answer;
    } calls[] = {
        {"a plain call", R"({"jsonrpc":"2.0","id":-0,"method":"loadScript","params":["sleep(1)\n"]})",
            R"({"id":-0,"jsonrpc":"2.0","result":{"loaded":true}})"},
        {"a call in a batch", R"([{"jsonrpc":"2.0","id":-0,"method":"loadScript","params":["sleep(1)\n"]}])",
            R"([{"id":-0,"jsonrpc":"2.0","result":{"loaded":true}}])"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(connector.Send(c.body), c.answer);
        ASSERT_TRUE(compiled());
        EXPECT_FALSE(admin.call("getRun").contains("compile_error"));
        ASSERT_EQ(admin.call("playScript"), 0);
        ASSERT_TRUE(waitUntil([&] { return admin.call("getRun")["state"] != "running"; }));
        EXPECT_EQ(admin.call("getRun")["state"], "finished");
        EXPECT_EQ(admin.call("getRun")["time"], 1.0);
    }
}

// A plain getTimeline call is answered from the event texts the timeline
// keeps, as they are: page by page, byte for byte what the same call in a
// batch gets from the JSON-RPC server, which parses every event and writes
// it again. Each answer spells its id as it was sent.
TEST_F(SimRunning, APlainTimelineCallAnswersWhatTheServerWould)
{
    auto& admin = sim.admin();
    // Some three pages of messages, moves with their tool paths between
    // them, and a text that is no UTF-8.
    const std::string script = "local p = getTargetTcpPose()\n"
                               "local b = {p[1] + 0.02, p[2] + 0.01, p[3], p[4], p[5], p[6]}\n"
                               "textmsg('bad \\255 byte')\n"
                               "for i = 1, 1500 do\n"
                               "  textmsg('m' .. i .. ' ' .. string.rep('x', 8000))\n"
                               "  if i % 100 == 0 then moveLine(i % 200 == 0 and p or b, 1.2, 0.05, 0, 0) end\n"
                               "end\n";
    ASSERT_EQ(admin.loadScript(script), nlohmann::json({{"loaded", true}}));
    ASSERT_EQ(admin.call("playScript"), 0);
    ASSERT_TRUE(waitUntil([&] { return admin.call("getRun")["state"] != "running"; }));
    ASSERT_EQ(admin.call("getRun")["state"], "finished") << admin.call("getRun").dump();

    jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", 31210);
    const std::string ids[] = {"-0", "\"page\"", "null", "18446744073709551615"};
    std::size_t from = 0;
    int pages = 0;
    int messages = 0;
    for (;; ++pages) {
        const std::string call = R"({"jsonrpc":"2.0","id":)" + ids[pages % 4] + R"(,"method":"getTimeline","params":[)"
            + std::to_string(from) + "]}";
        const std::string answer = connector.Send(call);
        ASSERT_EQ("[" + answer + "]", connector.Send("[" + call + "]")) << "page " << pages;
        EXPECT_EQ(answer.find(R"({"id":)" + ids[pages % 4] + ","), 0u) << answer.substr(0, 80);
        const nlohmann::json events = nlohmann::json::parse(answer)["result"];
        if (events.empty())
            break;
        for (const auto& event : events) {
            const std::string text = event["text"];
            if (event["kind"] == "message" && text.rfind('m', 0) == 0) {
                EXPECT_EQ(text.rfind("m" + std::to_string(++messages) + " ", 0), 0u) << text.substr(0, 10);
            }
        }
        from += events.size();
    }
    EXPECT_GE(pages, 3);
    EXPECT_EQ(messages, 1500) << "each event once, in order";
}

// A run held at a chosen simulated time goes on when the admin port
// releases it.
TEST_F(SimRunning, AHeldRunGoesOnWhenReleased)
{
    auto& admin = sim.admin();
    ASSERT_EQ(admin.call("setRunOptions", {{{"hold_at", 0.5}}}), 0);
    admin.call("loadScript", {"sleep(1)\n"});
    ASSERT_EQ(admin.call("playScript"), 0);
    ASSERT_TRUE(waitUntil([&] { return admin.call("getRun")["held"] == true; }));
    EXPECT_EQ(admin.call("getRun")["state"], "running");
    EXPECT_EQ(admin.call("releaseScript"), 0);
    ASSERT_TRUE(waitUntil([&] { return admin.call("getRun")["state"] != "running"; }));
    EXPECT_EQ(admin.call("getRun")["state"], "finished");
    EXPECT_DOUBLE_EQ(admin.call("getRun")["time"].get<double>(), 1.0);
}

// The end-of-run switch-off of 50 proxies to a service that never answers
// once held a stopped simulator for 1,000 s.
TEST_F(SimRunning, TermEndsTheSimulatorWhateverTheScriptDoes)
{
    const controller_sim_tests::SilentService silent;
    sim.admin().call("loadScript",
        {"local p = {}\nfor i = 1, 50 do p[i] = sched.jsonrpc.proxy('" + silent.url()
            + "') end\nwhile true do sync() end\n"});
    ASSERT_EQ(sim.admin().call("playScript"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(0, ::kill(sim.pid(), SIGTERM));
    EXPECT_TRUE(waitUntil([&] { return !sim.running(); }, std::chrono::seconds(15)));
    sim.kill();
}

// The calls each port answers without a login.
struct PortCall
{
    const char* name;
    int port;
    std::string call;
    std::string answered; // a text of the right answer
};

std::vector<PortCall> portCalls()
{
    return {
        {"admin port", 31210, R"({"jsonrpc":"2.0","id":1,"method":"getState","params":[]})", "\"runtime_status\""},
        {"SDK port", 31200, R"({"jsonrpc":"2.0","id":1,"method":"ping","params":[]})", "\"logged_in\""},
    };
}

// Hundreds of clients that trickle the body of a call whose headers are
// complete, and threads that keep opening idle connections: every call of
// another client is answered within 5 s, on each port.
TEST_F(SimRunning, SlowSendersAndAConnectionFloodHoldNoCallerUp)
{
    for (const PortCall& p : portCalls()) {
        SCOPED_TRACE(p.name);
        test_support::HostileCrowd crowd({p.port});
        ASSERT_TRUE(waitUntil([&] { return crowd.gathered(); }, std::chrono::seconds(20)));
        test_support::expectTenCallsAnsweredWithin5s([&] { return test_support::answers(p.port, p.call, p.answered); });
    }
    EXPECT_TRUE(sim.running());
}

// Crowds above the connection cap that come back as soon as they are
// closed, on each port: idle clients beside a flood of new connections,
// and tricklers. Before, most whole calls were closed unanswered beside
// either, and calls sent in three parts were cut beside the tricklers.
TEST_F(SimRunning, CrowdsAboveTheConnectionCapLockNoCallerOut)
{
    for (const PortCall& p : portCalls()) {
        SCOPED_TRACE(p.name);
        test_support::expectCallersAnsweredBesideCrowds(p.port, test_support::post(p.call), p.answered);
    }
    EXPECT_TRUE(sim.running());
}

// A flood of new connections that send nothing: a call whose body comes
// only once the port has closed twice as many of them as it keeps is
// answered, on each port. Before, it was cut unanswered.
TEST_F(SimRunning, AFloodOfNewConnectionsCutsNoRequestUnderWay)
{
    for (const PortCall& p : portCalls()) {
        SCOPED_TRACE(p.name);
        const std::string head
            = "POST /jsonrpc HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(p.call.size()) + "\r\n\r\n";
        const std::string answer
            = test_support::sentAcrossAFlood(p.port, head + p.call, head.size(), 2 * 256, p.answered);
        EXPECT_NE(answer.find(p.answered), std::string::npos) << answer;
    }
    EXPECT_TRUE(sim.running());
}

// A batch holds at most 100 calls on both kinds of port, before any login
// too: a larger one is refused as a whole, at once. Before, an SDK port
// answered a batch of 524,000 items with an error for each, 55.5 MB after
// 52.9 s, holding a worker all the while.
TEST_F(SimRunning, BatchesOfMoreThanAHundredCallsAreRefusedWhole)
{
    const auto batchOf = [](std::size_t calls, const std::string& call) {
        std::string batch = "[";
        for (std::size_t i = 0; i < calls; ++i)
            batch += (i ? "," : "") + call;
        return batch + "]";
    };
    const nlohmann::json refusal = {{"jsonrpc", "2.0"}, {"id", nullptr},
        {"error", {{"code", -32600}, {"message", "invalid request: a batch holds at most 100 calls"}}}};
    for (const PortCall& p : portCalls()) {
        SCOPED_TRACE(p.name);
        jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", p.port);
        // A megabyte's refusal is waited for as long as a loaded machine
        // may take to read it, not the client's 5 s.
        connector.SetTimeout(std::chrono::seconds(60));
        const std::string largest = connector.Send(batchOf(100, p.call));
        EXPECT_EQ(nlohmann::json::parse(largest).size(), 100u);
        EXPECT_EQ(test_support::LoopbackSocket::occurrences(largest, p.answered), 100u);
        for (const std::string& batch : {batchOf(101, p.call), batchOf(524000, "0")}) {
            const std::string reply = connector.Send(batch);
            EXPECT_TRUE(nlohmann::json::parse(reply) == refusal) << reply.substr(0, 300);
        }
    }
}

// The shared front's promises hold on both kinds of port: an id comes back
// as sent or the call is refused, differing lengths and bare line feeds are
// refused, a range never cuts an answer, and a notification is carried out.
TEST_F(SimRunning, BothKindsOfPortReadRequestsOneWay)
{
    for (const PortCall& p : portCalls()) {
        SCOPED_TRACE(p.name);
        std::string wideId = p.call;
        wideId.replace(wideId.find("\"id\":1"), 6, "\"id\":18446744073709551616");
        const auto refused
            = nlohmann::json::parse(jsonrpccxx::CppHttpLibClientConnector("127.0.0.1", p.port).Send(wideId));
        EXPECT_EQ(refused["error"]["code"], -32600) << refused.dump();
        EXPECT_EQ(refused["id"], nullptr);
        std::string negativeZero = p.call;
        negativeZero.replace(negativeZero.find("\"id\":1"), 6, "\"id\":-0");
        const std::string answered = jsonrpccxx::CppHttpLibClientConnector("127.0.0.1", p.port).Send(negativeZero);
        EXPECT_NE(answered.find("\"id\":-0,"), std::string::npos) << answered;

        const std::string head = "POST /jsonrpc HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
        const std::string length = "Content-Length: " + std::to_string(p.call.size()) + "\r\n";
        test_support::LoopbackSocket twoLengths(p.port);
        ASSERT_TRUE(twoLengths.send(head + length + "Content-Length: 5\r\n\r\n" + p.call));
        EXPECT_EQ(twoLengths.receive(std::chrono::seconds(5)).rfind("HTTP/1.1 400", 0), 0u);

        test_support::LoopbackSocket lineFeeds(p.port);
        ASSERT_TRUE(lineFeeds.send(
            "POST /jsonrpc HTTP/1.1\nContent-Length: " + std::to_string(p.call.size()) + "\n\n" + p.call));
        EXPECT_EQ(lineFeeds.receive(std::chrono::seconds(5)).rfind("HTTP/1.1 400", 0), 0u);

        test_support::LoopbackSocket ranged(p.port);
        ASSERT_TRUE(ranged.send(head + length + "Range: bytes=0-5\r\n\r\n" + p.call));
        const std::string answer = ranged.receive(std::chrono::seconds(5), p.answered);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        EXPECT_NE(answer.find(p.answered), std::string::npos) << answer;
    }
    jsonrpccxx::CppHttpLibClientConnector admin("127.0.0.1", 31210);
    EXPECT_EQ(admin.Send(R"({"jsonrpc":"2.0","method":"setRuntimeStatus","params":[7]})"), "");
    EXPECT_EQ(7, sim.admin().state()["runtime_status"]);
}

// Each call of a built-in on a text of 64 MiB once took so long that a
// stop, looked for every thousand calls, came after the 12 s the simulator
// gives a run: it exited with code 1.
TEST_F(SimRunning, TermEndsARunAtItsNextBuiltinCall)
{
    sim.admin().call(
        "loadScript", {"local n = string.rep('n', 64 << 20)\nwhile true do modbusSetOutputSignal(n, 1) end\n"});
    ASSERT_EQ(sim.admin().call("playScript"), 0);
    ASSERT_TRUE(waitUntil([&] { return sim.admin().call("getRun")["events"] > 2; }, std::chrono::seconds(30)));
    EXPECT_TRUE(sim.stop()) << "a clean end on SIGTERM, within 5 s";
}

// A chunked body has no announced length: the SDK port measures it once
// decoded, and neither port reads an endless one into memory.
TEST_F(SimRunning, ChunkedBodiesAreBoundedOnTheSdkAndAdminPorts)
{
    httplib::Client sdk("127.0.0.1", 31200);
    std::string body = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":[]})";
    body.resize(jsonrpccxx::kMaxRequestBytes + 1, ' ');
    auto reply = sdk.Post(
        "/jsonrpc",
        [&](std::size_t offset, httplib::DataSink& sink) {
            const std::size_t n = std::min<std::size_t>(64 * 1024, body.size() - offset);
            sink.write(body.data() + offset, n);
            if (offset + n == body.size())
                sink.done();
            return true;
        },
        "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(-32600, nlohmann::json::parse(reply->body)["error"]["code"]) << reply->body;

    constexpr std::size_t kEndless = 512u * 1024 * 1024;
    std::string chunks;
    while (chunks.size() < 64 * 1024)
        chunks += "400\r\n" + std::string(1024, ' ') + "\r\n";
    for (const int port : {31200, 31210}) {
        test_support::LoopbackSocket client(port);
        ASSERT_TRUE(client.send("POST /jsonrpc HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
        EXPECT_LT(client.sendUntilRefused(chunks, kEndless), kEndless) << "port " << port;
    }
    EXPECT_TRUE(sim.running());
    EXPECT_EQ(6, sim.admin().state()["runtime_status"]);
}

TEST_F(SimRunning, AdminMovesTheRobot)
{
    auto& admin = sim.admin();
    const std::vector<double> target = {0.2, -1.4, 1.5, -1.6, -1.5, 0.1};
    admin.moveJoints(target, 2.0);
    ASSERT_TRUE(waitUntil([&] { return admin.state()["robot"]["steady"].get<bool>(); }));
    EXPECT_EQ(target, admin.state()["robot"]["joints"].get<std::vector<double>>());
    const std::vector<double> pose = {0.3, -0.2, 0.4, 3.14159, 0.0, 0.0};
    EXPECT_EQ(0, admin.call("moveToPose", {pose, 0.5}));
    ASSERT_TRUE(waitUntil([&] { return admin.state()["robot"]["steady"].get<bool>(); }));
    const auto reached = admin.state()["robot"]["tcp_pose"].get<std::vector<double>>();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(pose[i], reached[i], 1e-9);
}

} // namespace
