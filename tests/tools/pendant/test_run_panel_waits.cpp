// The Run tab while it waits: for weld_agent to be ready for the run, and
// for a controller that stands still to take a stop.

#include <QAbstractButton>
#include <QAction>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "run_panel.h"
#include "run_panel_on_the_controller.h"
#include "weld_agent/agent_test_support.h"

namespace {

// Stands in for weld_agent on its port: logged in, driving a Modbus welder
// whose signals the controller does not hold yet.
class WeldAgentStandIn
{
public:
    WeldAgentStandIn()
    {
        m_server.Post("/jsonrpc", [](const httplib::Request& http, httplib::Response& reply) {
            const nlohmann::json request = nlohmann::json::parse(http.body);
            const std::string method = request.value("method", std::string());
            nlohmann::json result = 0;
            if (method == "isHostAccesible")
                result = true;
            else if (method == "getVendorName")
                result = "ArtenPlus350";
            else if (method == "getDeviceIP")
                result = "192.168.0.2";
            else if (method == "getDevicePort")
                result = 502;
            else if (method == "getDrivenWelder")
                result = "ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30004 since selection 1";
            reply.set_content(nlohmann::json{{"jsonrpc", "2.0"}, {"id", request["id"]}, {"result", result}}.dump(),
                "application/json");
        });
        m_listening = m_server.bind_to_port("127.0.0.1", 30303);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (m_listening && !m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~WeldAgentStandIn()
    {
        m_server.stop();
        m_thread.join();
    }
    bool listening() const { return m_listening; }

private:
    httplib::Server m_server;
    bool m_listening = false;
    std::thread m_thread;
};

} // namespace

// Beside a slow controller weld_agent registers its welder's signals over
// minutes: the tab says how many the controller holds while it waits.
// Before, it said "Waiting for weld_agent to be ready for the run..." for
// some 100 s, and nothing more.
TEST_F(RunPanelOnTheController, WhileWeldAgentRegistersItsSignalsTheTabCountsThem)
{
    WeldAgentStandIn weldAgent;
    ASSERT_TRUE(weldAgent.listening());
    RunPanel& panel = showWith("local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\n"
                               "textmsg('ran')\n");
    // Arc welding through weld_agent: its Modbus welder's signals are awaited.
    session.host().installationDataModel()->set("communicationTypeIndex", 1);
    window->runProgram();
    ASSERT_TRUE(panel.waitingForDeviceService()) << panel.stateText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return panel.stateText()
                == QStringLiteral("Waiting for weld_agent to be ready for the run: 0 of the 14 signals of its welder "
                                  "(192.168.0.2,502) are on the controller...");
        },
        30000))
        << panel.stateText().toStdString();
    panel.stopProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 10000));
    EXPECT_EQ(panel.stateText(), QStringLiteral("Stopped before the run began."));
    EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "the program reached the controller";
}

// Stop while the controller stands still: the tab says at once that the
// program is being stopped, and offers neither Pause nor its Stop again
// meanwhile, also once the controller has not answered for 10 s; when the
// controller goes on it takes the stop and the run ends stopped. Before,
// the tab said "The program is running." with Pause and Stop at hand until
// the controller answered.
TEST_F(RunPanelOnTheController, AStopWhileTheControllerStandsStillIsShownAtOnce)
{
    RunPanel& panel = showWith("textmsg('under way')\nwhile true do sleep(0.05) end\n");
    auto* run = window->findChild<QAction*>(QStringLiteral("act_run"));
    auto* pause = window->findChild<QAction*>(QStringLiteral("act_pause"));
    auto* stop = window->findChild<QAction*>(QStringLiteral("act_stop"));
    auto* tabStop = panel.findChild<QAbstractButton*>(QStringLiteral("pbn_stop"));
    ASSERT_TRUE(run && pause && stop && tabStop);
    window->runProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.timelineText().contains(QStringLiteral("under way")); }, 10000))
        << panel.stateText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pause->isEnabled(); }, 10000)) << panel.stateText().toStdString();
    {
        agent_test::StoppedController standstill(sim.pid());
        stop->trigger();
        EXPECT_EQ(panel.stateText(), QStringLiteral("Stopping the program..."));
        EXPECT_TRUE(panel.stopping());
        EXPECT_TRUE(panel.runUnderWay());
        EXPECT_FALSE(pause->isEnabled());
        EXPECT_FALSE(run->isEnabled());
        EXPECT_FALSE(tabStop->isEnabled());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Whichever of the look's questions the standstill caught.
                return panel.stateText().contains(QRegularExpression(QStringLiteral(
                    "^Stopping the program: the controller did not answer (getRun|getTimeline) within 10 s")));
            },
            30000))
            << panel.stateText().toStdString();
        EXPECT_FALSE(pause->isEnabled());
        EXPECT_FALSE(tabStop->isEnabled());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 30000)) << panel.stateText().toStdString();
    EXPECT_TRUE(panel.stateText().startsWith(QStringLiteral("The program ended (stopped)")))
        << panel.stateText().toStdString();
    EXPECT_FALSE(panel.stopping());
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(sim.admin().call("getRun")["state"], "stopped");
}
