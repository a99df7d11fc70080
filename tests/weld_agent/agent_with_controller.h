#pragma once

// A running controller_sim and weld_agent, both real processes on their
// fixed loopback ports, and a raw JSON-RPC line to weld_agent.

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <controller_sim_testing/child_process.h>
#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <jsonrpccxx/cpp_http_lib_client_connector.h>
#include <nlohmann/json.hpp>

#include "agent_test_support.h"

namespace agent_test {

using nlohmann::json;

constexpr int kAgentPort = 30303;
constexpr const char* kWelderKey = "192.168.0.2,502";
// Not the default, so a test can tell that the setting reached both sides
// and that it never shows in the log.
constexpr const char* kPassword = "e2e-Pa55-word";

class AgentWithController : public ::testing::Test
{
protected:
    // Extra environment of weld_agent (for example the driver trace file).
    virtual std::map<std::string, std::string> agentEnvironment() const { return {}; }
    // Prepares the controller before weld_agent's first login.
    virtual void beforeAgentStarts() { }

    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        beforeAgentStarts();
        // A weld_agent of an earlier run may still hold the port for a moment;
        // ours would then run without a front and the calls would reach the
        // other one.
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPortClosed(kAgentPort, std::chrono::seconds(10)))
            << "port " << kAgentPort << " stays taken";
        agent = std::make_unique<controller_sim_testing::ChildProcess>(controller_sim_testing::ChildProcess::Options{
            "weld_agent", {"30303"}, withPassword(agentEnvironment()), ""});
        ASSERT_TRUE(agent->start(&why)) << why;
        // A sanitized weld_agent on a busy machine takes its time to listen.
        ASSERT_TRUE(controller_sim_testing::ChildProcess::waitForPort(kAgentPort, std::chrono::seconds(30)));
    }

    void TearDown() override
    {
        if (agent) {
            EXPECT_TRUE(agent->running()) << "weld_agent ended: " << agent->exitStatus() << "\n" << agent->output();
            EXPECT_EQ(agent->output().find(kPassword), std::string::npos) << "the password was logged";
            agent->kill();
        }
        sim.stop();
    }

    static std::map<std::string, std::string> withPassword(std::map<std::string, std::string> env)
    {
        env["WELD_CONTROLLER_PASSWORD"] = kPassword;
        return env;
    }

    // The whole reply of one request.
    // A wait of `timeout` for the answer (the connector's own when zero): a
    // call beside a slow controller may take weld_agent's request time-out.
    json post(const std::string& body, std::chrono::milliseconds timeout = std::chrono::milliseconds(0))
    {
        jsonrpccxx::CppHttpLibClientConnector connector("127.0.0.1", kAgentPort);
        if (timeout.count() > 0)
            connector.SetTimeout(timeout);
        const std::string reply = connector.Send(body);
        return reply.empty() ? json() : json::parse(reply);
    }
    json call(const std::string& method, const json& params = json::array(),
        std::chrono::milliseconds timeout = std::chrono::milliseconds(0))
    {
        return post(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}}.dump(), timeout);
    }
    // The result, or the error object when there is none.
    json result(const std::string& method, const json& params = json::array(),
        std::chrono::milliseconds timeout = std::chrono::milliseconds(0))
    {
        const json reply = call(method, params, timeout);
        return reply.contains("result") ? reply["result"] : reply["error"];
    }

    json signals() { return sim.admin().modbus()["signals"]; }
    json welder(const std::string& key = kWelderKey) { return sim.admin().modbus()["devices"][key]; }
    json customCommands() { return sim.admin().modbus()["custom_commands"]; }

    bool waitForSignals(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        return waitUntil([&] { return signals().size() == count; }, limit);
    }

    // weld_agent's log lines that hold the text, for failure messages.
    std::string linesWith(const std::string& text) const
    {
        std::istringstream log(agent->output());
        std::string line, found;
        while (std::getline(log, line))
            if (line.find(text) != std::string::npos)
                found += line + "\n";
        return found;
    }

    std::size_t countInLog(const std::string& text) const
    {
        const std::string log = agent->output();
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    controller_sim_testing::ControllerSimProcess sim{[] {
        controller_sim_testing::ControllerSimProcess::Options options;
        options.env = {{"WELD_CONTROLLER_PASSWORD", kPassword}};
        return options;
    }()};
    std::unique_ptr<controller_sim_testing::ChildProcess> agent;
};

// The same, with the simulated direct driver's calls traced to a file of
// this test process.
class AgentWithDriverTrace : public AgentWithController
{
protected:
    std::map<std::string, std::string> agentEnvironment() const override
    {
        return {{"POWERSOURCE_SIM_TRACE", trace.path}};
    }
    void SetUp() override
    {
        trace.path = processTempPath("weld_agent_driver_trace");
        std::remove(trace.path.c_str());
        AgentWithController::SetUp();
    }

    DriverTrace trace;
};

// The same beside a second simulated controller, for changes of controller.
class AgentBesideTwoControllers : public AgentWithDriverTrace
{
protected:
    static constexpr int kOtherControllerPort = 30014;
    static constexpr const char* kOtherController = "127.0.0.1,30014";

    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(otherController.start(&why)) << why;
        AgentWithDriverTrace::SetUp();
    }
    void TearDown() override
    {
        AgentWithDriverTrace::TearDown();
        otherController.stop();
    }

    // This controller held up past setHost's wait for it: slowed to answer
    // in 12 s, or stopped (SIGSTOP) for as long as what is returned lives.
    std::unique_ptr<StoppedController> holdUp(bool stop)
    {
        if (stop)
            return std::make_unique<StoppedController>(sim.pid());
        sim.admin().setResponseDelay(12000);
        return nullptr;
    }

    controller_sim_testing::ControllerSimProcess otherController{[] {
        controller_sim_testing::ControllerSimProcess::Options options;
        options.sdkPorts = {kOtherControllerPort};
        options.textPort = 29998;
        options.adminPort = 30101;
        options.env = {{"WELD_CONTROLLER_PASSWORD", kPassword}};
        return options;
    }()};
};

} // namespace agent_test
