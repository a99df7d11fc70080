// weld_agent starting beside a controller that answers every request in
// 3.5 s, with switch-offs owed as soon as it answers: the installation of a
// direct-driver welder selects it at its start (the welder behind the
// signals is owed its four offs), or a caller switches the arc off. Where
// weld_agent has switched nothing on, those offs wait for its login rather
// than hold it up, and none of them is dropped. Judged on the simulator's
// sessions and the coils of the welder a killed weld_agent left burning.

#include <chrono>
#include <ostream>
#include <string>

#include "agent_with_controller.h"

using namespace agent_test;
using test_support::asBuilt;

namespace {

struct OwedAtTheStart
{
    const char* name;
    const char* method;
    json params;
    int answer; // before the login
};

void PrintTo(const OwedAtTheStart& owed, std::ostream* os)
{
    *os << owed.name;
}

// A login is three requests (handshake, login, robot names) after the
// loop's first pass; with an off between them, four: 15 s beside this
// controller. The bound is the pendant's wait for the login before a run.
constexpr auto kControllerAnswerMs = 3500;
constexpr auto kLoginBound = std::chrono::seconds(20);

class SlowLoginWithOffsOwed : public AgentWithController, public ::testing::WithParamInterface<OwedAtTheStart>
{
protected:
    void SetUp() override
    {
        AgentWithController::SetUp();
        ASSERT_TRUE(waitForSignals(14));
        // Left burning by a weld_agent that was killed.
        ASSERT_EQ(result("setWeldingStatus", {1}), 0);
        ASSERT_EQ(result("setGasStatus", {1}), 0);
        agent->kill();
        sim.admin().setResponseDelay(kControllerAnswerMs);
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
    }
    void TearDown() override
    {
        sim.admin().setResponseDelay(0);
        AgentWithController::TearDown();
    }

    int acceptedLogins() { return sim.admin().state()["sessions"]["accepted_logins"].get<int>(); }
};

// Before, the four offs of the selection went ahead of the login's last
// request, one each time, and weld_agent had not logged in after 40 s (a
// run of the installation refused after the pendant's 20 s); behind a
// caller's arc-off it took 26 s.
TEST_P(SlowLoginWithOffsOwed, LogsInAsSoonAsWithNothingOwedAndThenSwitchesTheWelderOff)
{
    const OwedAtTheStart& owed = GetParam();
    const int loginsBefore = acceptedLogins();
    std::string why;
    ASSERT_TRUE(agent->start(&why)) << why;
    ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(30)));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(result(owed.method, owed.params, std::chrono::seconds(30)), owed.answer);

    const bool loggedIn
        = waitUntil([&] { return acceptedLogins() > loginsBefore && result("isHostAccesible") == true; },
            asBuilt(std::chrono::seconds(40)), [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    ASSERT_TRUE(loggedIn) << linesWith("connectHost") << linesWith("switched off");
    EXPECT_LE(took.count(), std::chrono::milliseconds(asBuilt(kLoginBound)).count()) << "milliseconds to log in\n"
                                                                                     << linesWith("connectHost");
    EXPECT_EQ(acceptedLogins(), loginsBefore + 1);

    // No off is dropped: the welder the signals named is switched off.
    EXPECT_TRUE(waitUntil(
        [&] {
            const json coils = welder()["coils"];
            return coils.value("0", true) == false && coils.value("8", true) == false;
        },
        asBuilt(std::chrono::seconds(30)), [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }))
        << welder().dump() << "\n"
        << linesWith("off");
}

INSTANTIATE_TEST_SUITE_P(Owed, SlowLoginWithOffsOwed,
    ::testing::Values(OwedAtTheStart{"TheDirectDriverSelected", "setVendorName", {"AOTAI"}, 0},
        OwedAtTheStart{"ACallersArcOff", "setWeldingStatus", {2}, -1}),
    [](const ::testing::TestParamInfo<OwedAtTheStart>& info) { return std::string(info.param.name); });

} // namespace
