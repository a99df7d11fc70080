// The wait before a run for the device service its script calls: ready only
// when weld_agent has logged into the controller and drives the welder the
// run switches (a welder protocol for the Modbus welder; the direct driver
// taken for an installation that names it); otherwise it says why, and it
// can be cancelled.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "device_service_wait.h"
#include "support/silent_listener.h"
#include "support/wait_support.h"

namespace {

using namespace std::chrono_literals;

// What weld_agent names as its welder as the installation starts it.
const char* const kStartUpWelder
    = "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 1";

// Answers "isHostAccesible", "getVendorName", "getDrivenWelder" and
// "setVendorName" as it is told, as late as it is told, on a free port of
// its own, and counts the selections.
class StandInService
{
public:
    StandInService()
    {
        m_server.Post("/jsonrpc", [this](const httplib::Request& http, httplib::Response& reply) {
            std::this_thread::sleep_for(std::chrono::milliseconds(answerDelayMs.load()));
            const nlohmann::json request = nlohmann::json::parse(http.body);
            const std::string method = request.value("method", std::string());
            nlohmann::json result = 0;
            if (method == "isHostAccesible") {
                result = loggedIn.load();
            } else if (method == "setVendorName") {
                result = selectionAnswer.load();
                ++selections;
            } else if (method == "getVendorName") {
                std::lock_guard<std::mutex> lock(m_lock);
                result = m_protocol;
            } else if (method == "getDrivenWelder") {
                std::lock_guard<std::mutex> lock(m_lock);
                result = m_driven;
            } else if (method == "getDeviceIP") {
                result = "192.168.0.2";
            } else if (method == "getDevicePort") {
                result = 502;
            } else if (method == "getModbus") {
                std::this_thread::sleep_for(std::chrono::milliseconds(readingDelayMs.load()));
                if (!knowsTheReading) {
                    reply.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"id", request["id"]},
                                          {"error", {{"code", -32601}, {"message", "method not found: getModbus"}}}}
                                          .dump(),
                        "application/json");
                    return;
                }
                // As the controller's admin port: the first of the welder's
                // signals, registered in weld_agent's order.
                result = {{"signals", nlohmann::json::object()}};
                const auto& names = DeviceServiceWait::welderSignals();
                for (int i = 0; i < signalsHeld.load() && i < int(names.size()); ++i)
                    result["signals"][names[std::size_t(i)]] = {{"device", "192.168.0.2,502"}};
            }
            reply.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", result}}.dump(),
                "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop before it serves would not end it.
        while (!m_server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~StandInService()
    {
        m_server.stop();
        m_thread.join();
    }

    int port() const { return m_port; }

    std::string script() const
    {
        return "local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:" + std::to_string(m_port)
            + "/jsonrpc')\n";
    }

    void setProtocol(std::string protocol)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_protocol = std::move(protocol);
    }

    void setDrivenWelder(std::string driven)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_driven = std::move(driven);
    }

    // How many of the welder's signals the controller holds.
    std::atomic<int> signalsHeld{0};
    std::atomic<bool> loggedIn{true};
    std::atomic<int> selectionAnswer{0};
    std::atomic<int> selections{0};
    // How long each answer takes: weld_agent asks the controller first.
    std::atomic<int> answerDelayMs{0};
    // As the controller's admin port: how long a reading of its signals
    // takes besides, and whether it knows that reading at all.
    std::atomic<int> readingDelayMs{0};
    std::atomic<bool> knowsTheReading{true};

private:
    std::mutex m_lock;
    std::string m_protocol = "ArtenPlus350";
    std::string m_driven = kStartUpWelder;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

using Welder = DeviceServiceWait::Welder;
using Kind = Welder::Kind;

// The installation names the Modbus welder weld_agent drives from its
// start: another that a client of weld_agent selected since (the direct
// driver, another address or controller) is refused before anything moves,
// naming both and what to do; the same welder selected again is the
// installation's. Before, the run started, moved, and ended at its first
// switch, which another welder took.
TEST(DeviceServiceWait, ReadyOnlyWhenLoggedInAndDrivingTheWelderTheInstallationNames)
{
    struct Case
    {
        const char* name;
        bool loggedIn;
        int selectionAnswer;
        const char* protocol; // what weld_agent names as its welder protocol
        Kind kind;
        const char* machine;
        std::string problem;
        const char* driven = kStartUpWelder; // what it names as the welder it drives
    };
    const std::string noWelder
        = "weld_agent drives no welder, so no welder command of the run would be carried out: it was given a "
          "welding machine it knows no welder for (%s). Open the installation again, which starts weld_agent "
          "again with its default welder, or pick a machine weld_agent knows under Weld Machine Type";
    const auto refused = [&](const std::string& installation) {
        std::string text = noWelder;
        return text.replace(text.find("%s"), 2, installation);
    };
    const auto another = [](const std::string& driven) {
        return "weld_agent drives another welder than the installation's: it drives " + driven
            + ", while the installation's welder, its machine \"Atsen 350\", is ArtenPlus350 at 192.168.0.2:502 "
              "behind the controller at 127.0.0.1:30004 (another client of weld_agent changed the welder, its "
              "address or its controller). Open the installation again, which starts weld_agent again with the "
              "installation's welder";
    };
    const char* const directDriver = "the direct driver's welder AOTAI at 192.168.1.2:502 since selection 2, its "
                                     "readings from ArtenPlus350 at 192.168.0.2:502 behind the controller at "
                                     "127.0.0.1:30004 since selection 2";
    const char* const otherAddress
        = "ArtenPlus350 at 192.168.0.3:502 behind the controller at 127.0.0.1:30004 since selection 2";
    const char* const otherController
        = "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30014 since selection 2";
    const Case cases[] = {
        {"Modbus welder driven: no selection asked", true, -1, "ArtenPlus350", Kind::Protocol, "Atsen 350", ""},
        {"Modbus welder, none driven", true, 0, "", Kind::Protocol, "OTC DM 350",
            refused("the installation's machine is \"OTC DM 350\"")},
        {"Modbus welder, none driven, no machine selected", true, 0, "", Kind::Protocol, "",
            refused("the installation names no welding machine")},
        {"a laser switches no welder through weld_agent", true, 0, "", Kind::None, "", ""},
        {"direct driver taken", true, 0, "ArtenPlus350", Kind::DirectDriver, "AOTAI", ""},
        {"not logged in", false, 0, "ArtenPlus350", Kind::Protocol, "Atsen 350",
            "weld_agent has not logged into the controller (waited 300 ms)"},
        {"direct driver not taken", true, -1, "ArtenPlus350", Kind::DirectDriver, "AOTAI",
            "weld_agent has not taken the welder the installation names (\"AOTAI\"): it answered -1 (waited 300 ms)"},
        {"the direct driver selected by another client", true, 0, "ArtenPlus350", Kind::Protocol, "Atsen 350",
            another(directDriver), directDriver},
        {"another welder address", true, 0, "ArtenPlus350", Kind::Protocol, "Atsen 350", another(otherAddress),
            otherAddress},
        {"another controller", true, 0, "ArtenPlus350", Kind::Protocol, "Atsen 350", another(otherController),
            otherController},
        {"the installation's welder selected again", true, 0, "ArtenPlus350", Kind::Protocol, "Atsen 350", "",
            "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 4"},
    };
    StandInService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.loggedIn = c.loggedIn;
        service.selectionAnswer = c.selectionAnswer;
        service.setProtocol(c.protocol);
        service.setDrivenWelder(c.driven);
        service.selections = 0;
        const Welder welder{c.kind, c.machine};
        const auto began = std::chrono::steady_clock::now();
        // weld_agent that says it drives no welder is not asked again until
        // the limit: nothing of the run's would change its answer.
        const bool answersAtOnce = c.kind == Kind::Protocol && c.loggedIn;
        DeviceServiceWait wait(service.script(), welder, answersAtOnce ? 10s : 300ms);
        wait.waitUntilDone();
        EXPECT_EQ(wait.problem(), c.problem);
        EXPECT_FALSE(wait.cancelled());
        if (c.kind != Kind::DirectDriver) {
            EXPECT_EQ(service.selections, 0) << "a Modbus welder's vendor was touched";
        }
        if (answersAtOnce) {
            EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << "weld_agent's answer was not taken at once";
        }
    }
}

TEST(DeviceServiceWait, NothingToWaitForWithoutAProxyAndNobodyAnsweringIsSaid)
{
    DeviceServiceWait none("sleep(1)\n", {Kind::DirectDriver, "AOTAI"}, 0ms);
    EXPECT_TRUE(none.done());
    EXPECT_EQ(none.problem(), "");

    std::string script;
    {
        StandInService gone;
        script = gone.script();
    }
    DeviceServiceWait nobody(script, {Kind::Protocol, "Atsen 350"}, 300ms);
    nobody.waitUntilDone();
    EXPECT_NE(nobody.problem().find("weld_agent does not answer on 127.0.0.1:"), std::string::npos) << nobody.problem();
}

// Beside a controller that takes 1.2 s per request weld_agent answers
// after that long, well within what it promises: ready all the same.
TEST(DeviceServiceWait, ASlowAnswerWithinWeldAgentsAnswerTimeIsWaitedFor)
{
    StandInService service;
    service.answerDelayMs = 1500;
    for (const Welder& welder : {Welder{Kind::Protocol, "Atsen 350"}, Welder{Kind::DirectDriver, "AOTAI"}}) {
        SCOPED_TRACE(welder.machine);
        DeviceServiceWait wait(service.script(), welder, 15s);
        wait.waitUntilDone();
        EXPECT_EQ(wait.problem(), "");
    }
}

// A Modbus welder's run waits, once weld_agent is logged in, until the
// controller holds the welder's fourteen signals, which weld_agent
// registers after its login: for as long as another one comes within the
// limit. Before, the run began at once, and beside a slow controller its
// first command of a signal still missing ended it.
TEST(DeviceServiceWait, AModbusWelderIsReadyOnceTheControllerHoldsItsSignals)
{
    struct Case
    {
        const char* name;
        int heldAtFirst;
        bool moreComing; // one more every 100 ms
        std::string problem;
    };
    const Case cases[] = {
        {"all held", 14, false, ""},
        {"registered one after the other", 0, true, ""},
        {"registration stuck", 5, false,
            "weld_agent has registered 5 of the 14 signals of its welder (192.168.0.2,502) on the controller, and none "
            "more in 300 ms"},
    };
    StandInService service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.signalsHeld = c.heldAtFirst;
        std::atomic<bool> done{false};
        std::thread registering([&] {
            while (c.moreComing && !done && service.signalsHeld < 14) {
                std::this_thread::sleep_for(100ms);
                ++service.signalsHeld;
            }
        });
        DeviceServiceWait wait(service.script(), {Kind::Protocol, "Atsen 350"}, 300ms, service.port());
        wait.waitUntilDone();
        done = true;
        registering.join();
        EXPECT_EQ(wait.problem(), c.problem);
        if (c.problem.empty()) {
            EXPECT_EQ(service.signalsHeld, 14);
        }
    }
}

// Beside a slow controller weld_agent registers its welder's signals over
// minutes: the wait tells how many the controller holds as they come, so
// that the Run tab can say it. Before, the tab said only that it waited.
TEST(DeviceServiceWait, TellsHowManyOfTheSignalsTheControllerHoldsAsTheyCome)
{
    StandInService service;
    service.signalsHeld = 5;
    DeviceServiceWait wait(service.script(), {Kind::Protocol, "Atsen 350"}, 60s, service.port());
    EXPECT_TRUE(test_support::waitUntil([&] { return !wait.progress().empty(); }, 30s));
    EXPECT_EQ(wait.progress(), "5 of the 14 signals of its welder (192.168.0.2,502) are on the controller");
    service.signalsHeld = 9;
    EXPECT_TRUE(test_support::waitUntil([&] { return wait.progress().rfind("9 of the 14", 0) == 0; }, 30s))
        << wait.progress();
    EXPECT_FALSE(wait.done());
    service.signalsHeld = 14;
    wait.waitUntilDone();
    EXPECT_EQ(wait.problem(), "");
}

// A reading of the signals that the admin port does not answer in time (a
// controller on a loaded machine) tells nothing: the wait reads again, and
// gives up only when no signal has come within the limit. Only a controller
// that has no such port, or no such reading on it, lets the run go on
// without the signals known: its hand-over then says what is wrong. Before,
// a reading not answered within 2 s was taken for a controller without
// that port, and the run started before weld_agent had registered the
// signals it switches.
TEST(DeviceServiceWait, AReadingOfTheSignalsNotAnsweredIsNotKnownYet)
{
    test_support::SilentListener silent;
    ASSERT_TRUE(silent.listening());
    int closedPort = 0;
    {
        test_support::SilentListener gone;
        closedPort = gone.port();
    }
    struct Case
    {
        const char* name;
        int adminPort; // 0: the stand-in's own
        int readingDelayMs;
        bool knowsTheReading;
        std::chrono::milliseconds limit;
        std::string problem;
        std::chrono::milliseconds notDoneBefore;
    };
    const Case cases[] = {
        {"a port that takes the reading and never answers", silent.port(), 0, true, 1500ms,
            "the controller did not tell which of the 14 signals of its welder (192.168.0.2,502) weld_agent has "
            "registered: its admin port did not answer within 1500 ms",
            1500ms},
        {"answers later than the 2 s a reading once had", 0, 2500, true, 6s,
            "weld_agent has registered 5 of the 14 signals of its welder (192.168.0.2,502) on the controller, and none "
            "more in 6 s",
            6s},
        {"nothing listens on the port", closedPort, 0, true, 60s, "", 0ms},
        {"a port that does not know the reading", 0, 0, false, 60s, "", 0ms},
    };
    StandInService service;
    service.signalsHeld = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.readingDelayMs = c.readingDelayMs;
        service.knowsTheReading = c.knowsTheReading;
        const auto began = std::chrono::steady_clock::now();
        DeviceServiceWait wait(
            service.script(), {Kind::Protocol, "Atsen 350"}, c.limit, c.adminPort ? c.adminPort : service.port());
        wait.waitUntilDone();
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(wait.problem(), c.problem);
        EXPECT_GE(took, c.notDoneBefore) << "the wait ended before its limit";
        if (c.problem.empty()) {
            EXPECT_LT(took, 30s) << "a controller without the reading was waited for";
        }
    }
}

// Stop before a run: the wait ends between its questions and while one is
// under way, without waiting for an answer that may take seconds.
TEST(DeviceServiceWait, ACancelEndsTheWait)
{
    StandInService refusing;
    refusing.loggedIn = false;
    test_support::SilentListener silent;
    ASSERT_TRUE(silent.listening());
    const std::string neverAnswers = "local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:"
        + std::to_string(silent.port()) + "/jsonrpc')\n";
    for (const std::string& script : {refusing.script(), neverAnswers}) {
        DeviceServiceWait wait(script, {Kind::Protocol, "Atsen 350"}, 60s);
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(wait.done());
        const auto cancelledAt = std::chrono::steady_clock::now();
        wait.cancel();
        wait.waitUntilDone();
        EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, DeviceServiceWait::answerTime)
            << "the question under way was not cut";
        EXPECT_TRUE(wait.cancelled());
        EXPECT_EQ(wait.problem(), "the wait for weld_agent was cancelled");
    }
    // A reading of the signals under way is cut too: it waits for as long as
    // is left of the wait.
    StandInService ready;
    test_support::SilentListener admin;
    ASSERT_TRUE(admin.listening());
    DeviceServiceWait wait(ready.script(), {Kind::Protocol, "Atsen 350"}, 60s, admin.port());
    ASSERT_TRUE(test_support::waitUntil([&] { return admin.called(); }, 30s)) << "the signals were never read";
    const auto cancelledAt = std::chrono::steady_clock::now();
    wait.cancel();
    wait.waitUntilDone();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, DeviceServiceWait::answerTime)
        << "the reading under way was not cut";
    EXPECT_EQ(wait.problem(), "the wait for weld_agent was cancelled");
}

// A Stop right after Run meets the wait at any point of its first question,
// also before that question has opened its connection, where stopping the
// client cuts nothing yet. Before, the question then went on and the wait
// ended only once weld_agent's answer time was over. Once the listener's
// queue is full, each connection stays under way until it is cut: before,
// each cancel waited for its connection time-out.
TEST(DeviceServiceWait, ACancelAtAnyMomentOfAQuestionEndsTheWait)
{
    test_support::SilentListener silent;
    ASSERT_TRUE(silent.listening());
    const std::string neverAnswers = "local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:"
        + std::to_string(silent.port()) + "/jsonrpc')\n";
    for (int delayUs = 0; delayUs < 600 && !HasFailure(); delayUs += 3) {
        SCOPED_TRACE(delayUs);
        DeviceServiceWait wait(neverAnswers, {Kind::Protocol, "Atsen 350"}, 60s);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        const auto cancelledAt = std::chrono::steady_clock::now();
        wait.cancel();
        wait.waitUntilDone();
        EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, DeviceServiceWait::answerTime / 2)
            << "the question under way was not cut";
        EXPECT_TRUE(wait.cancelled());
    }
}

} // namespace
