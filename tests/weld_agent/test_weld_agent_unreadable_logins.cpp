// weld_agent beside a controller whose answers to its login cannot be read:
// sessions named in another form than text (a number, an object, null), or
// a number no double holds. No session is left behind, the logins that
// follow back off, and the log says what could not be read. Judged on the
// sessions of a scripted controller on the controller's own port, which
// keeps each session its logins make until a logout names it.

#include <chrono>
#include <memory>
#include <string>

#include <controller_sim_testing/child_process.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/scripted_controller.h"

namespace {

using json = nlohmann::json;
using test_support::ScriptedController;

constexpr int kAgentPort = 30303;
constexpr int kControllerPort = 30004;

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

class UnreadableLogins : public ::testing::TestWithParam<SessionForm>
{
protected:
    void SetUp() override
    {
        controller.issueSessions(GetParam().sessionOf);
        ASSERT_TRUE(controller.start(kControllerPort));
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
        std::string why;
        ASSERT_TRUE(agent.start(&why)) << why;
    }
    void TearDown() override { agent.kill(); }

    bool logged(const std::string& text) const { return agent.output().find(text) != std::string::npos; }

    ScriptedController controller;
    controller_sim_testing::ChildProcess agent{{"weld_agent", {"30303"}, {}, ""}};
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

} // namespace
