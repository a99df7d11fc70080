// A pause in the middle of a seam switches the arc (or laser) off; when the
// program plays on, the arc is struck again at once, in every welder form,
// and the seam is finished with the arc on. The run goes in real time so
// that the pause lands in the middle of the seam.

#include "weld_start_run_fixture.h"

#include <algorithm>

using namespace weldstart_test;
using nlohmann::json;

namespace {

struct FormCase
{
    const char* name;
    int weldType;
    short communication;
    short machine;
    const char* machineName;
    bool detection;
    short restrikes;
    // What the timeline shows when the arc (or laser) is switched on or off.
    const char* kind;
    const char* on;
    const char* off;
};

class PauseResumeRun : public WeldStartRun
{
protected:
    // Plays the script in real time and pauses it once the seam has welded
    // for a while; the state once paused.
    json pauseMidSeam(const std::string& script)
    {
        sim.admin().call("setRunOptions", json::array({json{{"real_time", true}}}));
        const auto loaded = sim.admin().call("loadScript", {script});
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump();
        sim.admin().call("playScript");
        bool welding = false;
        while (!welding && std::chrono::steady_clock::now() < until) {
            for (const auto& event : sim.admin().call("getTimeline", {0}))
                welding = welding || (event.value("kind", std::string()) == "move" && event.value("arc", false));
            QThread::msleep(10);
        }
        EXPECT_TRUE(welding) << "the seam never started";
        QThread::msleep(500);
        sim.admin().call("pauseScript");
        return waitWhile({"running"});
    }

    // Sends a word and waits for the run to leave the states it was in.
    json end(const char* method, std::initializer_list<const char*> states)
    {
        sim.admin().call(method);
        return waitWhile(states);
    }

    json waitWhile(std::initializer_list<const char*> states)
    {
        json state;
        for (;;) {
            state = sim.admin().call("getRun");
            const std::string name = state["state"];
            const bool still = std::find(states.begin(), states.end(), name) != states.end();
            if (!still || std::chrono::steady_clock::now() >= until)
                return state;
            QThread::msleep(10);
        }
    }

    const std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
};

} // namespace

TEST_F(PauseResumeRun, SeamStrikesAgainWhenItPlaysOnAfterAPause)
{
    const std::vector<FormCase> cases{
        {"io, detection, no re-strike allowed", 0, 0, 0, "", true, 0, "output", "arc on", "arc off"},
        {"io without detection", 0, 0, 0, "", false, 2, "output", "arc on", "arc off"},
        {"laser", 1, 0, 0, "", false, 2, "output", "laser on", "laser off"},
        {"device, detection", 0, 1, 0, "", true, 0, "device", "setWeldingStatus(1)", "setWeldingStatus(2)"},
        {"device, direct driver", 0, 1, 3, "AOTAI", true, 0, "device", "setWeldingStatus(1)", "setWeldingStatus(2)"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ChildProcess> agent;
        if (c.communication != 0) {
            ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
            agent = std::make_unique<ChildProcess>(ChildProcess::Options{"weld_agent", {"30303"}, {}, ""});
            std::string why;
            ASSERT_TRUE(agent->start(&why)) << why;
            ASSERT_TRUE(deviceServiceReady(std::chrono::seconds(20))) << agent->output();
        }
        const auto install = fixture->install();
        install->weldTypeIndex = c.weldType;
        install->communicationTypeIndex = c.communication;
        install->weldingMachineType = c.machine;
        install->selectWeldingMachineName = std::string(c.machineName);
        install->repeatTimesParam = c.restrikes;
        fixture->root->weldArcDetetion = c.detection;
        if (c.weldType == 1) {
            auto row = laserRow(3, 4, 2, 0, 0);
            row.craft_speed = 10;
            fixture->setLaserRows({row});
        }
        const std::string script = fixture->runScript();
        ASSERT_EQ(pauseMidSeam(script)["state"], "paused");
        QThread::msleep(200);
        const json state = end("playScript", {"running", "paused"});
        EXPECT_EQ(state["state"], "finished") << state.dump() << "\n" << script;

        // Arc switches after the pause, and the time the program played on.
        std::vector<std::pair<double, bool>> afterPause;
        double playedOn = -1;
        bool paused = false;
        bool onAtPause = false;
        bool on = false;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            const double t = event.value("t", 0.0);
            if (kind == "run" && mentions(event, "going on after the pause"))
                playedOn = t;
            else if (kind == "run" && event.value("text", std::string()) == "pause") {
                paused = true;
                onAtPause = on;
            } else if (kind == c.kind && (mentions(event, c.on) || mentions(event, c.off))) {
                on = mentions(event, c.on);
                if (paused)
                    afterPause.emplace_back(t, on);
            }
        }
        ASSERT_TRUE(paused);
        EXPECT_TRUE(onAtPause) << "the pause came in the middle of the seam";
        ASSERT_GE(afterPause.size(), 3u) << "off by the pause, on again, off at the seam's end";
        EXPECT_FALSE(afterPause[0].second);
        EXPECT_TRUE(afterPause[1].second) << "struck again";
        EXPECT_NEAR(afterPause[1].first, playedOn, 0.02) << "at once when the program plays on";
        EXPECT_FALSE(afterPause.back().second) << "the seam ends its arc";
        std::size_t strikes = 0;
        for (const auto& change : afterPause)
            strikes += change.second ? 1 : 0;
        EXPECT_EQ(strikes, 1u) << "one strike after the pause, no needless re-strike";
        if (agent)
            agent->stop();
    }
}

// A stop while paused ends the run with the welder off: nothing strikes.
TEST_F(PauseResumeRun, StopAfterAPauseStrikesNothing)
{
    ASSERT_EQ(pauseMidSeam(fixture->runScript())["state"], "paused");
    const json state = end("stopScript", {"paused", "running"});
    EXPECT_EQ(state["state"], "stopped") << state.dump();
    bool paused = false;
    for (const auto& event : sim.admin().call("getTimeline", {0})) {
        if (event.value("kind", std::string()) == "run" && event.value("text", std::string()) == "pause")
            paused = true;
        else if (paused) {
            EXPECT_FALSE(event.value("kind", std::string()) == "output" && mentions(event, "arc on")) << event.dump();
        }
    }
}
