// The spot-welding example program run on the simulated controller's script
// runtime: three spots, each fired with the robot standing on its point, and
// nothing left on when the program ends, with the welder driven through the
// controller's I/O and through weld_agent.

#include <QThread>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "controller_sim_testing/child_process.h"
#include "controller_sim_testing/controller_sim_process.h"
#include "spot/spot_example_program.h"
#include "support/sim_run_end.h"
#include "support/wait_support.h"

using namespace spot_test;
using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

namespace {

constexpr int kAgentPort = 30303;

ControllerSimProcess::Options simOptions()
{
    ControllerSimProcess::Options options;
    options.binDir = ChildProcess::binDir();
    return options;
}

bool mentions(const nlohmann::json& event, const char* text)
{
    return event.value("text", std::string()).find(text) != std::string::npos;
}

// What the welder saw of one run.
struct Spots
{
    int fired = 0;
    int struck = 0;
    bool movedWithArc = false;
    bool onAtTheEnd = false;
    std::string timeline;
};

// `arcOn` and `arcOff` recognise the script's own arc commands in the
// timeline (the runtime's clean-up at the end of a run is not counted).
Spots readTimeline(const nlohmann::json& events, const char* arcOn, const char* arcOff)
{
    Spots spots;
    bool on = false;
    for (const auto& event : events) {
        spots.timeline += event.value("text", std::string()) + "\n";
        const std::string kind = event.value("kind", std::string());
        if (mentions(event, "end of run"))
            continue;
        if ((kind == "output" || kind == "device") && mentions(event, arcOn)) {
            on = true;
            ++spots.fired;
        } else if ((kind == "output" || kind == "device") && mentions(event, arcOff)) {
            on = false;
        } else if (kind == "move" && on) {
            spots.movedWithArc = true;
        } else if (kind == "welder" && mentions(event, "arc established")) {
            ++spots.struck;
        } else if (kind == "run" && mentions(event, "finished")) {
            spots.onAtTheEnd = on;
        }
    }
    return spots;
}

class SpotRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
    }

    void TearDown() override
    {
        if (agent)
            agent->kill();
        sim.stop();
    }

    // weld_agent, logged in once it has registered the welder's signals.
    void startAgent()
    {
        std::string why;
        ASSERT_TRUE(ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)));
        agent = std::make_unique<ChildProcess>(ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(10)));
        ASSERT_TRUE(test_support::waitUntil(
            [&] { return sim.admin().modbus()["signals"].size() == 14; }, std::chrono::seconds(60)))
            << agent->output();
    }

    nlohmann::json runToEnd(const std::string& script)
    {
        const auto loaded = sim.admin().call("loadScript", {script});
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump() << "\n" << script;
        sim.admin().call("playScript");
        return test_support::runStateAtItsEnd(sim.admin());
    }

    ControllerSimProcess sim{simOptions()};
    std::unique_ptr<ChildProcess> agent;
};

} // namespace

TEST_F(SpotRun, ThroughTheControllersIo)
{
    SpotHost host(true);
    buildSpotExample(host);
    const std::string script = host.host.generateScript();
    const auto run = runToEnd(script);
    ASSERT_EQ(run["state"], "finished") << run.dump() << "\n" << script;

    const Spots spots = readTimeline(sim.admin().call("getTimeline", {0}), "arc on", "arc off");
    EXPECT_EQ(spots.fired, 3) << spots.timeline;
    EXPECT_EQ(spots.struck, 3) << spots.timeline;
    EXPECT_FALSE(spots.movedWithArc) << spots.timeline;
    EXPECT_FALSE(spots.onAtTheEnd) << spots.timeline;
}

TEST_F(SpotRun, ThroughWeldAgent)
{
    startAgent();
    SpotHost host(true);
    host.setInstallation("communicationTypeIndex", 1);
    buildSpotExample(host);
    const std::string script = host.host.generateScript();
    const auto run = runToEnd(script);
    ASSERT_EQ(run["state"], "finished") << run.dump() << "\n" << script;

    const Spots spots
        = readTimeline(sim.admin().call("getTimeline", {0}), "setWeldingStatus(1)", "setWeldingStatus(2)");
    EXPECT_EQ(spots.fired, 3) << spots.timeline;
    EXPECT_EQ(spots.struck, 3) << spots.timeline;
    EXPECT_FALSE(spots.movedWithArc) << spots.timeline;
    EXPECT_FALSE(spots.onAtTheEnd) << spots.timeline;
}

// Each spot on its own default values (10 A, 1.4 V): the fractional voltage
// reaches the welder and every spot fires.
TEST_F(SpotRun, ThroughWeldAgentWithTheSpotsOwnDecimalVoltage)
{
    startAgent();
    SpotHost host(true);
    host.setInstallation("communicationTypeIndex", 1);
    buildSpotExample(host);
    const auto project = host.host.programModel()->getRootTreeNode()->getChildren().at(0)->getChildren().back();
    for (const auto& child : project->getChildren()) {
        if (auto* spot
            = dynamic_cast<SpotProgramNodeContribution*>(child->getProgramNode()->getProgramNodeContribution().get()))
            spot->chkSpotStandardParamClicked = false;
    }
    const std::string script = host.host.generateScript();
    ASSERT_NE(script.find("setVoltageSeparationModel(1.4)"), std::string::npos) << script;
    const auto run = runToEnd(script);
    ASSERT_EQ(run["state"], "finished") << run.dump() << "\n" << script;

    const Spots spots
        = readTimeline(sim.admin().call("getTimeline", {0}), "setWeldingStatus(1)", "setWeldingStatus(2)");
    EXPECT_EQ(spots.fired, 3) << spots.timeline;
    EXPECT_EQ(spots.struck, 3) << spots.timeline;
    EXPECT_FALSE(spots.onAtTheEnd) << spots.timeline;
    // Each spot's 1.4 V was taken; the welder's register holds 1.4 of the 50 V full scale.
    int accepted = 0;
    for (std::size_t at = spots.timeline.find("setVoltageSeparationModel(1.4) -> 0"); at != std::string::npos;
         at = spots.timeline.find("setVoltageSeparationModel(1.4) -> 0", at + 1))
        ++accepted;
    EXPECT_EQ(accepted, 3) << spots.timeline;
    EXPECT_NE(spots.timeline.find("voltage set-point 1834"), std::string::npos) << spots.timeline;
}
