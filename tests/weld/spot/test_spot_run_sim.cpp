// The spot-welding example program run on the simulated controller's script
// runtime, the welder driven through the controller's I/O: three spots, each
// fired with the robot standing on its point, and nothing left on.

#include "spot/spot_example_program.h"

#include "controller_sim_testing/controller_sim_process.h"

#include <gtest/gtest.h>

#include <QThread>

#include <chrono>

using namespace spot_test;
using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

namespace {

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

} // namespace

TEST(SpotRun, ThreeSpotsEachWithTheRobotStandingStillAndNothingLeftOn)
{
    ControllerSimProcess sim{simOptions()};
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    SpotHost host(true);
    buildSpotExample(host);
    const std::string script = host.host.generateScript();

    const auto loaded = sim.admin().call("loadScript", {script});
    ASSERT_TRUE(loaded.value("loaded", false)) << loaded.dump() << "\n" << script;
    sim.admin().call("playScript");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    nlohmann::json run;
    do {
        run = sim.admin().call("getRun");
        const std::string state = run["state"];
        if (state != "loaded" && state != "running" && state != "paused")
            break;
        QThread::msleep(20);
    } while (std::chrono::steady_clock::now() < until);
    ASSERT_EQ(run["state"], "finished") << run.dump() << "\n" << script;

    int spots = 0;
    int struck = 0;
    bool arcOn = false;
    bool movedWithArc = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        const std::string kind = event.value("kind", std::string());
        if (kind == "output" && mentions(event, "arc on")) {
            arcOn = true;
            ++spots;
        } else if (kind == "output" && mentions(event, "arc off")) {
            arcOn = false;
        } else if (kind == "move" && arcOn) {
            movedWithArc = true;
        } else if (kind == "welder" && mentions(event, "arc established")) {
            ++struck;
        } else if (kind == "run" && mentions(event, "finished")) {
            // The program's own lines, not the runtime's clean-up, switch it off.
            EXPECT_FALSE(arcOn) << "the arc is still on when the program ends";
        }
    }
    EXPECT_EQ(spots, 3);
    EXPECT_EQ(struck, 3);
    EXPECT_FALSE(movedWithArc);
    EXPECT_FALSE(arcOn);
}
