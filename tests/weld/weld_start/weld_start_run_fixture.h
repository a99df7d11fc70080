#pragma once

// A weld pattern with a weld start and one 20 mm linear segment welded at
// 10 mm/s, and the simulated controller that runs its script; weld_agent is
// started by the tests that need it.

#include <QThread>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "support/sim_run_end.h"
#include "weld_start_host.h"

namespace weldstart_test {

using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

// The ways the installation drives a welder: its I/O, weld_agent's Modbus
// welder, weld_agent's direct driver ("AOTAI"), a laser on the I/O.
enum class Form { Io, Device, DirectDriver, Laser };

inline const char* nameOf(Form form)
{
    switch (form) {
    case Form::Io:
        return "I/O";
    case Form::Device:
        return "weld_agent";
    case Form::DirectDriver:
        return "direct driver";
    case Form::Laser:
        return "laser";
    }
    return "?";
}

inline bool mentions(const nlohmann::json& event, const char* text)
{
    return event.value("text", std::string()).find(text) != std::string::npos;
}

// The message of the host's script writing, empty when it wrote a script.
inline std::string refusal(WeldStartHost& fixture)
{
    try {
        fixture.runScript();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

// Whether weld_agent answers and has logged into the controller.
inline bool deviceServiceReady(std::chrono::seconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    httplib::Client client("127.0.0.1", 30303);
    client.set_connection_timeout(1);
    while (std::chrono::steady_clock::now() < until) {
        const auto response = client.Post(
            "/jsonrpc", R"({"jsonrpc":"2.0","id":1,"method":"isHostAccesible","params":[]})", "application/json");
        if (response && response->status == 200) {
            const auto answer = nlohmann::json::parse(response->body, nullptr, false);
            if (answer.is_object() && answer.value("result", nlohmann::json()) == true)
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

class WeldStartRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        fixture = std::make_unique<WeldStartHost>();
        auto row = arcRow(3, 180, 22, 100, 18, 0.3);
        row.craft_speed = 10; // mm/s along the seam
        fixture->setArcRows({row});
        fixture->install()->repeatTimesParam = 2;
        teachSeam();
    }
    void TearDown() override
    {
        if (agent)
            agent->stop();
        std::remove(trace.c_str());
        fixture.reset();
    }

    // The installation drives the welder in `form` (weld_agent, where it is
    // asked for, is started apart).
    void driveWith(Form form)
    {
        const auto install = fixture->install();
        install->weldTypeIndex = form == Form::Laser ? 1 : 0;
        install->communicationTypeIndex = form == Form::Io || form == Form::Laser ? 0 : 1;
        install->selectWeldingMachineName = form == Form::DirectDriver ? "AOTAI" : "";
    }

    // weld_agent beside the simulator (one before it is ended first), its
    // simulated direct driver keeping a trace of what its welder is given;
    // with `directDriver` it drives that welder ("AOTAI"), else the Modbus
    // one.
    void startAgent(bool directDriver = false)
    {
        if (agent)
            agent->stop();
        ASSERT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
        std::remove(trace.c_str());
        agent = std::make_unique<ChildProcess>(
            ChildProcess::Options{"weld_agent", {"30303"}, {{"POWERSOURCE_SIM_TRACE", trace}}, ""});
        std::string why;
        ASSERT_TRUE(agent->start(&why)) << why;
        ASSERT_TRUE(deviceServiceReady(std::chrono::seconds(20))) << agent->output();
        if (!directDriver)
            return;
        httplib::Client client("127.0.0.1", 30303);
        const auto answer = client.Post(
            "/jsonrpc", R"({"jsonrpc":"2.0","id":1,"method":"setVendorName","params":["AOTAI"]})", "application/json");
        ASSERT_TRUE(answer && answer->status == 200);
        ASSERT_EQ(nlohmann::json::parse(answer->body).value("result", -1), 0) << answer->body;
    }

    // The direct driver's calls, in order, as its trace holds them
    // ("givenCurrent(180)").
    std::vector<std::string> driverCalls() const
    {
        std::vector<std::string> calls;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            long long stamp = 0;
            std::string call;
            if (words >> stamp >> call)
                calls.push_back(call);
        }
        return calls;
    }

    // A new weld pattern whose weld start (made new, so with the row it
    // takes of the installation) is taught where the robot stands, with one
    // linear segment 20 mm along x.
    void teachSeam()
    {
        fixture->buildPattern();
        fixture->root->weldArcDetetion = true;
        const auto install = fixture->install();
        auto pose = install->getRobotCurrentPose();
        const auto joints = install->getRobotCurrentJoints();
        const auto offset = install->getRobotCurrentTcpOffset();
        fixture->weldStart->setPose(pose, joints, offset);
        pose[0] += 0.02;
        ASSERT_TRUE(appendLinear(pose));
    }

    // A linear segment added as the weld start's last child, taught to end
    // at `end` with the robot's joints and tool offset; empty when none was
    // added.
    std::shared_ptr<LinearProgramNodeContribution> appendLinear(const std::vector<double>& end)
    {
        fixture->weldStart->addLinear();
        const auto linear = WeldStartHost::contributionOf<LinearProgramNodeContribution>(
            fixture->weldStartTree->getChildren().back());
        const auto install = fixture->install();
        if (linear)
            linear->setPose(end, install->getRobotCurrentJoints(), install->getRobotCurrentTcpOffset());
        return linear;
    }

    static ControllerSimProcess::Options simOptions()
    {
        ControllerSimProcess::Options options;
        options.binDir = ChildProcess::binDir();
        return options;
    }

    nlohmann::json run(const std::string& script)
    {
        const auto loaded = sim.admin().call("loadScript", {script});
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump() << "\n" << script;
        sim.admin().call("playScript");
        return test_support::runStateAtItsEnd(sim.admin());
    }

    // The middle of each move of the last run made with the arc (or the
    // laser) on, in the order of the run.
    std::vector<double> arcMoveMiddles()
    {
        std::vector<double> middles;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            if (event.value("kind", std::string()) == "move" && event.value("arc", false))
                middles.push_back(event.value("t", 0.0) + event.value("duration", 0.0) / 2);
        }
        return middles;
    }

    // Runs the script to its end, then again from where the robot stood,
    // paused in the middle of its first (or last) move with the arc on and
    // played on; the state of the run that ended last.
    enum class ArcMove { First, Last };
    nlohmann::json runPausedInArcMove(const std::string& script, ArcMove move)
    {
        const auto home = fixture->install()->getRobotCurrentJoints();
        const auto state = run(script);
        if (state["state"] != "finished")
            return state;
        const auto middles = arcMoveMiddles();
        if (middles.empty())
            return {{"state", "no move with the arc on"}};
        sim.admin().setJointPositions(home);
        return runPausedAt(script, move == ArcMove::First ? middles.front() : middles.back());
    }

    // Plays the script held at `t`, pauses it there and plays on. With
    // `held` given, a run that never got to `t` is told through it (a
    // caller that measured `t` in an earlier run may try again: on a
    // loaded machine a run's times differ from the one before) and played
    // to its end unpaused.
    nlohmann::json runPausedAt(const std::string& script, double t, bool* held = nullptr)
    {
        auto& admin = sim.admin();
        admin.call("setRunOptions", nlohmann::json::array({nlohmann::json{{"hold_at", t}}}));
        const auto loaded = admin.call("loadScript", {script});
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump();
        admin.call("playScript");
        const bool reached = waitFor([&] { return admin.call("getRun").value("held", false); });
        if (held)
            *held = reached;
        else
            EXPECT_TRUE(reached) << "never held";
        if (reached) {
            admin.call("pauseScript");
            EXPECT_TRUE(waitFor([&] { return admin.call("getRun")["state"] == "paused"; })) << "never paused";
        }
        admin.call("setRunOptions", nlohmann::json::array({nlohmann::json{{"hold_at", nullptr}}}));
        if (reached)
            admin.call("playScript");
        EXPECT_TRUE(waitFor([&] {
            const std::string state = admin.call("getRun")["state"];
            return state != "running" && state != "paused";
        }));
        return admin.call("getRun");
    }

    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    // A multi-layer pass of two beads taught beside the seam, 5 and 10 mm
    // along base y.
    std::shared_ptr<MultiWeldProgramNodeContribution> addPass()
    {
        fixture->pattern->addMultiWelProgramNode();
        std::shared_ptr<MultiWeldProgramNodeContribution> pass;
        for (const auto& child : fixture->patternTree->getChildren())
            if (auto found = WeldStartHost::contributionOf<MultiWeldProgramNodeContribution>(child))
                pass = found;
        if (!pass)
            return nullptr;
        const auto install = fixture->install();
        auto pose = install->getRobotCurrentPose();
        const auto joints = install->getRobotCurrentJoints();
        for (short bead = 0; bead < 2; ++bead) {
            pose[1] += 0.005;
            pass->setNodePose(bead, pose, joints, {});
        }
        return pass;
    }

    // A spot point the weld start adds as its last child; empty when none
    // was added.
    std::shared_ptr<SpotProgramNodeContribution> addSpot()
    {
        fixture->weldStart->addSpotPoint();
        return WeldStartHost::contributionOf<SpotProgramNodeContribution>(fixture->weldStartTree->getChildren().back());
    }

    // Moves with their targets and whether the arc (or laser) burnt.
    struct Move
    {
        std::vector<double> target;
        bool arc = false;
    };
    std::vector<Move> moves()
    {
        std::vector<Move> found;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            if (event.value("kind", std::string()) == "move" && event.contains("target"))
                found.push_back({event["target"].get<std::vector<double>>(), event.value("arc", false)});
        }
        return found;
    }

    // A current and voltage (laser: peak power and scanning frequency) the
    // welder has been given, from the controller's outputs and the calls
    // the script made to weld_agent.
    struct Strike
    {
        double current = 0;
        double voltage = 0;
    };
    struct WelderValues
    {
        std::vector<Strike> strikes; // at the first move after each strike
        std::vector<Strike> ends; // as each arc (or laser) goes off
    };
    WelderValues welderValues()
    {
        WelderValues found;
        Strike now;
        bool struck = false;
        bool burning = false;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            bool on = false;
            bool off = false;
            if (kind == "output") {
                const std::string role = event.value("role", std::string());
                if (role == "current set-point" || role == "peak power")
                    now.current = event.value("value", -1.0);
                else if (role == "voltage set-point" || role == "scanning frequency")
                    now.voltage = event.value("value", -1.0);
                else if (role == "arc" || role == "laser")
                    (event.value("value", false) ? on : off) = true;
            } else if (kind == "device" && event.contains("params") && !event["params"].empty()) {
                const std::string method = event.value("method", std::string());
                const auto& first = event["params"][0];
                if (method == "setCurrent" && first.is_number())
                    now.current = first.get<double>();
                else if (method == "setVoltageSeparationModel" && first.is_number())
                    now.voltage = first.get<double>();
                else if (method == "setWeldingStatus")
                    (first == 1 ? on : off) = true;
            } else if (kind == "move" && struck) {
                found.strikes.push_back(now);
                struck = false;
            }
            struck = struck || on;
            if (off && burning)
                found.ends.push_back(now);
            burning = (burning || on) && !off;
        }
        return found;
    }

    // What the program said right before it aborted; empty when it did not
    // abort or said nothing.
    std::string abortMessage()
    {
        const nlohmann::json events = sim.admin().call("getTimeline", {0});
        for (std::size_t i = 1; i < events.size(); ++i) {
            if (events[i].value("kind", std::string()) == "run" && events[i].value("text", std::string()) == "abort"
                && events[i - 1].value("kind", std::string()) == "message")
                return events[i - 1].value("text", std::string());
        }
        return std::string();
    }

    ControllerSimProcess sim{simOptions()};
    std::unique_ptr<WeldStartHost> fixture;
    std::unique_ptr<ChildProcess> agent;
    // A trace of this process's own: ctest runs each test in a process of
    // its own, side by side, and each removes its trace.
    std::string trace = ::testing::TempDir() + "weld_start_direct_driver_" + std::to_string(::getpid()) + ".trace";
};

} // namespace weldstart_test
