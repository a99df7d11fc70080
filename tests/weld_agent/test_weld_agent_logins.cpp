// weld_agent's logins beside a scripted controller on the controller's own
// port, which keeps each session its logins make until a logout names it
// and refuses other calls without one. Answers to the login that cannot be
// read (sessions named in another form than text, a number no double
// holds) leave no session behind, the logins that follow back off, and the
// log says what could not be read. Offs owed when a login is needed go
// ahead of its last request only where weld_agent has switched something
// on. Judged on the controller's sessions and on the order of the requests
// it received.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include <controller_sim_testing/child_process.h>
#include <gtest/gtest.h>
#include <jsonrpccxx/cpp_http_lib_client_connector.h>
#include <nlohmann/json.hpp>

#include "support/scripted_controller.h"
#include "support/wait_support.h"

namespace {

using json = nlohmann::json;
using test_support::ScriptedController;
using test_support::waitUntil;

constexpr int kAgentPort = 30303;
constexpr int kControllerPort = 30004;

class AgentBesideScriptedController
{
protected:
    void startBoth(std::function<json(int)> sessionOf)
    {
        controller.issueSessions(std::move(sessionOf));
        ASSERT_TRUE(controller.start(kControllerPort));
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
        std::string why;
        ASSERT_TRUE(agent.start(&why)) << why;
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(30)));
    }

    json result(const std::string& method, const json& params = json::array())
    {
        jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", kAgentPort);
        connector.SetTimeout(std::chrono::seconds(10));
        const json reply = json::parse(
            connector.Send(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump()));
        return reply.contains("result") ? reply["result"] : reply["error"];
    }

    bool logged(const std::string& text) const { return agent.output().find(text) != std::string::npos; }

    ScriptedController controller;
    controller_sim_testing::ChildProcess agent{{"weld_agent", {"30303"}, {}, ""}};
};

struct SessionForm
{
    const char* name;
    json (*sessionOf)(int login);
    // A logout can name it: none is left behind.
    bool nameable;
};

void PrintTo(const SessionForm& form, std::ostream* os)
{
    *os << form.name;
}

class UnreadableLogins : public AgentBesideScriptedController, public ::testing::TestWithParam<SessionForm>
{
protected:
    void SetUp() override { startBoth(GetParam().sessionOf); }
    void TearDown() override { agent.kill(); }
};

// Before, weld_agent logged in again once a second, the controller kept a
// session of each (18 after 20 s, all of them after weld_agent ended), and
// the log said only that the controller was not connected.
TEST_P(UnreadableLogins, LeaveNoSessionBehindBackOffAndSaySo)
{
    // Three logins, each followed by a longer pause than the one before.
    ASSERT_TRUE(agent.waitForOutput("The next login goes in 8 s", std::chrono::seconds(40))) << agent.output();
    EXPECT_TRUE(logged("The next login goes in 2 s") && logged("The next login goes in 4 s")) << agent.output();
    EXPECT_EQ(controller.logins(), 3);
    EXPECT_TRUE(logged("connectHost failed: the controller's answer to the login could not be read (-7)"))
        << agent.output();
    if (GetParam().nameable) {
        EXPECT_EQ(controller.activeSessions(), 0u);
    }

    // Its end switches the welder off behind a login of its own, which it
    // ends too.
    EXPECT_TRUE(agent.stop(std::chrono::seconds(12))) << agent.output();
    if (GetParam().nameable) {
        EXPECT_EQ(controller.activeSessions(), 0u);
    }
}

json aNumber(int login)
{
    return login;
}
json anObject(int login)
{
    return {{"id", login}};
}
json null(int)
{
    return nullptr;
}
json beyondADouble(int)
{
    return ScriptedController::kBeyondADouble;
}

INSTANTIATE_TEST_SUITE_P(SessionForms, UnreadableLogins,
    ::testing::Values(SessionForm{"ANumber", aNumber, true}, SessionForm{"AnObject", anObject, true},
        SessionForm{"Null", null, true}, SessionForm{"ANumberBeyondADouble", beyondADouble, false}),
    [](const ::testing::TestParamInfo<SessionForm>& info) { return std::string(info.param.name); });

// Where a login is needed with offs owed. Where weld_agent switched the
// arc on and then lost its login (a controller restarted that kept its
// outputs), the arc's off goes the moment the login is answered, before the
// robot's name is asked. Where it has switched nothing on (an off a caller
// asks before weld_agent's first login, or after a lost login where it had
// only read), the off goes right after the login, which it would otherwise
// hold up by a whole answer.
struct OwedAtALogin
{
    const char* name;
    bool loggedInBefore;
    bool arcSwitchedOn;
};

void PrintTo(const OwedAtALogin& owed, std::ostream* os)
{
    *os << owed.name;
}

class OffsOwedAtALogin : public AgentBesideScriptedController, public ::testing::TestWithParam<OwedAtALogin>
{
protected:
    void TearDown() override { agent.kill(); }

    // The index of the first request from `from` on that holds a call
    // matching `is`, alone or in a batch (the move of the signals switches
    // the welder they leave off in its batch).
    std::optional<std::size_t> firstCall(std::size_t from, const std::function<bool(const json&)>& is) const
    {
        const auto received = controller.received();
        for (std::size_t i = from; i < received.size(); ++i) {
            const json calls = received[i].is_array() ? received[i] : json::array({received[i]});
            for (const json& call : calls)
                if (call.is_object() && is(call))
                    return i;
        }
        return std::nullopt;
    }
    static bool named(const json& call, const char* method) { return call.value("method", std::string()) == method; }
    static bool arcOff(const json& call)
    {
        return named(call, "modbusSetOutputSignal") && call.value("params", json()) == json::array({"STARTWELDING", 0});
    }
};

TEST_P(OffsOwedAtALogin, GoBeforeTheRobotsNameOnlyWhereSomethingWasSwitchedOn)
{
    const OwedAtALogin& owed = GetParam();
    std::atomic<bool> holdTheFirstHandshake{!owed.loggedInBefore};
    controller.setScript([&](const std::string& method, const json& params, bool inBatch) {
        // weld_agent's first login waits, so that the off comes before it.
        if (method == "hello" && holdTheFirstHandshake.exchange(false))
            std::this_thread::sleep_for(std::chrono::seconds(3));
        return ScriptedController::takesEverything(method, params, inBatch);
    });
    startBoth([](int login) { return "session-" + std::to_string(login); });
    if (owed.loggedInBefore) {
        const char* const call = owed.arcSwitchedOn ? "setWeldingStatus" : "getArcSuccessful";
        const json params = owed.arcSwitchedOn ? json::array({1}) : json::array();
        ASSERT_TRUE(waitUntil([&] { return result(call, params) == 0; }, std::chrono::seconds(20)));
        controller.endAllSessions();
    }
    const std::size_t before = controller.received().size();
    EXPECT_EQ(result("setWeldingStatus", {2}), -1);

    ASSERT_TRUE(waitUntil(
        [&] { return controller.logins() == (owed.loggedInBefore ? 2 : 1) && result("isHostAccesible") == true; },
        std::chrono::seconds(20)))
        << agent.output();
    ASSERT_TRUE(waitUntil([&] { return firstCall(before, arcOff).has_value(); }, std::chrono::seconds(10)))
        << "the arc's off never went";
    const auto login = firstCall(before, [](const json& call) { return named(call, "login"); });
    const auto robotName = firstCall(*login, [](const json& call) { return named(call, "getRobotNames"); });
    const auto off = firstCall(*login, arcOff);
    ASSERT_TRUE(login && robotName && off);
    if (owed.arcSwitchedOn)
        EXPECT_LT(*off, *robotName) << "the arc's off waited for the robot's name";
    else
        EXPECT_GT(*off, *robotName) << "the off held the login up";
    EXPECT_EQ(controller.activeSessions(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Owed, OffsOwedAtALogin,
    ::testing::Values(OwedAtALogin{"TheArcSwitchedOnBeforeTheLoginWasLost", true, true},
        OwedAtALogin{"OnlyAReadingBeforeTheLoginWasLost", true, false},
        OwedAtALogin{"NothingSwitchedOnYet", false, false}),
    [](const ::testing::TestParamInfo<OwedAtALogin>& info) { return std::string(info.param.name); });

} // namespace
