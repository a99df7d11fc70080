#pragma once

// The weld program (root, safe point, weld pattern with its taught points)
// run on the simulated controller's script runtime, for the root's run
// tests: with the I/O welder, or with a weld_agent of the test's own beside
// it, which other clients may change the welder of while the run goes.

#include <QThread>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "controller_sim_testing/controller_sim_process.h"
#include "positioning/single_point/single_point_move_contribution.h"
#include "weld_root_host.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

namespace root_test {

using controller_sim_testing::ChildProcess;
using controller_sim_testing::ControllerSimProcess;

class RootRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        fixture = std::make_unique<WeldRootHost>(false);
        fixture->real<InitialProgramNodeService>();
        fixture->real<ApproachProgramNodeService>();
        fixture->real<WeldStartProgramNodeService>();
        fixture->real<ExitProgramNodeService>();
        root = fixture->insertRoot();
        root->buildWeldProcess();
        root->setImitateRun(false);
        teachEveryPoint();
    }
    void TearDown() override { fixture.reset(); }

    static ControllerSimProcess::Options simOptions()
    {
        ControllerSimProcess::Options options;
        options.binDir = ChildProcess::binDir();
        return options;
    }

    // Every point at the robot's current pose, as the teach dialog gives it.
    void teachEveryPoint()
    {
        const auto install = fixture->install();
        const auto pose = install->getRobotCurrentPose();
        const auto joints = install->getRobotCurrentJoints();
        const auto offset = install->getRobotCurrentTcpOffset();
        std::function<void(const std::shared_ptr<TreeNode>&)> teach = [&](const std::shared_ptr<TreeNode>& node) {
            const auto contribution = node->getProgramNode()->getProgramNodeContribution();
            if (auto point = std::dynamic_pointer_cast<SinglePointMoveContribution>(contribution))
                point->setPose(pose, joints, offset);
            if (auto weldStart = std::dynamic_pointer_cast<WeldStartProgramNodeContribution>(contribution)) {
                weldStart->setPose(pose, joints, offset);
                // The installation holds no process row: the seam is set
                // to run without one, "No".
                weldStart->parameterID = -1;
            }
            for (const auto& child : node->getChildren())
                teach(child);
        };
        teach(fixture->rootTree);
    }

    nlohmann::json waitForEnd(int seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        nlohmann::json run;
        do {
            run = sim.admin().call("getRun");
            const std::string state = run["state"];
            if (state != "loaded" && state != "running" && state != "paused")
                return run;
            QThread::msleep(20);
        } while (std::chrono::steady_clock::now() < until);
        return run;
    }

    // The welders weld_agent registered at the controller, by address, each
    // one's arc, gas and wire expected off.
    nlohmann::json registeredWeldersAllOff()
    {
        const auto devices = sim.admin().call("getModbus").value("devices", nlohmann::json::object());
        for (const auto& [device, state] : devices.items()) {
            const auto coils = state.value("coils", nlohmann::json::object());
            for (const char* coil : {"0", "8", "9"})
                EXPECT_FALSE(coils.value(coil, false)) << device << ": coil " << coil << " is left on";
        }
        return devices;
    }

    // 1-based line number of the first line equal to `text` (blanks around
    // it ignored) after line `from`; 0 when there is none.
    static int lineOf(const std::vector<std::string>& lines, const std::string& text, int from = 0)
    {
        for (int i = from; i < int(lines.size()); ++i) {
            const auto first = lines[i].find_first_not_of(' ');
            if (first != std::string::npos && lines[i].substr(first) == text)
                return i + 1;
        }
        return 0;
    }

    ControllerSimProcess sim{simOptions()};
    std::unique_ptr<WeldRootHost> fixture;
    std::shared_ptr<WeldProgramNodeContribution> root;
};

// A run of the weld program with `after` appended, stopped once the last of
// those lines has run and weld_agent has gone; the lines as written.
class HooksWithoutWeldAgent : public RootRun
{
protected:
    // Another controller beside the run's, at 127.0.0.1:30014, for
    // weld_agent to be given.
    static ControllerSimProcess::Options otherControllerOptions()
    {
        ControllerSimProcess::Options options = simOptions();
        options.sdkPorts = {30014};
        options.textPort = 29998;
        options.adminPort = 30101;
        return options;
    }

    std::vector<std::string> stopWithWeldAgentGone(const std::vector<std::string>& after)
    {
        ChildProcess agent({"weld_agent", {"30303"}, {}, ""});
        const std::vector<std::string> lines = playUntilRun(agent, after);
        agent.stop();
        EXPECT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
        sim.admin().call("stopScript");
        EXPECT_EQ(waitForEnd(20)["state"], "stopped");
        return lines;
    }

    // Starts `agent` (and, once it answers, `prepare`), then the weld
    // program in real time with `after` appended and `last` (a long wait)
    // last, and waits until the first wait of the lines appended has begun
    // (a device call's event names the line of the proxy's check); the
    // lines as written.
    std::vector<std::string> playUntilRun(ChildProcess& agent, const std::vector<std::string>& after,
        const std::function<void()>& prepare = nullptr, const std::string& last = "sleep(100)")
    {
        std::string why;
        EXPECT_TRUE(ChildProcess::waitForPortClosed(30303, std::chrono::seconds(10)));
        EXPECT_TRUE(agent.start(&why)) << why;
        EXPECT_TRUE(deviceServiceAnswers(std::chrono::seconds(20))) << agent.output();
        if (prepare)
            prepare();
        std::vector<std::string> lines = fixture->runScript();
        const int program = int(lines.size());
        lines.insert(lines.end(), after.begin(), after.end());
        lines.push_back(last);
        int waiting = program;
        while (lines[std::size_t(waiting)].rfind("sleep(", 0) != 0)
            ++waiting;
        ++waiting; // 1-based
        std::ostringstream script;
        for (const auto& line : lines)
            script << line << "\n";
        sim.admin().call("setRunOptions", {{{"real_time", true}}});
        const auto loaded = sim.admin().call("loadScript", {script.str()});
        EXPECT_TRUE(loaded.value("loaded", false)) << loaded.dump() << "\n" << script.str();
        sim.admin().call("playScript");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool reached = false;
        while (!reached && std::chrono::steady_clock::now() < until) {
            for (const auto& event : sim.admin().call("getTimeline", {0}))
                reached = reached || event.value("line", 0) == waiting;
            QThread::msleep(20);
        }
        EXPECT_TRUE(reached) << sim.admin().call("getRun").dump() << "\n" << script.str();
        return lines;
    }

    static bool deviceServiceAnswers(std::chrono::seconds limit)
    {
        httplib::Client client("127.0.0.1", 30303);
        client.set_connection_timeout(1);
        const auto until = std::chrono::steady_clock::now() + limit;
        do {
            const auto response = client.Post(
                "/jsonrpc", R"({"jsonrpc":"2.0","id":1,"method":"isHostAccesible","params":[]})", "application/json");
            if (response && response->status == 200 && response->body.find("true") != std::string::npos)
                return true;
            QThread::msleep(100);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    // The error the stop hook ended with, if any.
    std::string hookError()
    {
        bool stopped = false;
        for (const auto& event : sim.admin().call("getTimeline", {0})) {
            const std::string kind = event.value("kind", std::string());
            stopped = stopped || (kind == "run" && event.value("text", std::string()) == "stop");
            if (stopped && kind == "error")
                return event.value("text", std::string());
        }
        return std::string();
    }
};

// One call of weld_agent's; its result, null when it does not answer.
inline nlohmann::json askWeldAgent(const std::string& method, const nlohmann::json& params)
{
    httplib::Client client("127.0.0.1", 30303);
    client.set_connection_timeout(1);
    const nlohmann::json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}};
    const auto response = client.Post("/jsonrpc", request.dump(), "application/json");
    if (!response || response->status != 200)
        return nullptr;
    return nlohmann::json::parse(response->body, nullptr, false).value("result", nlohmann::json());
}

// What the direct driver's welder heard since the last selection of it
// began: the trace's calls from its last createWeldingMachine on.
inline std::vector<std::string> driverCallsOfTheLastSelection(const std::string& trace)
{
    std::vector<std::string> calls;
    std::ifstream in(trace);
    long long stamp = 0;
    std::string call;
    while (in >> stamp >> call) {
        if (call.rfind("createWeldingMachine(", 0) == 0)
            calls.clear();
        calls.push_back(call);
    }
    return calls;
}

} // namespace root_test
