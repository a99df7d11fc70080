// The welder weld_agent drives, as the window shows it and runs with it: an
// installation opened in the window leaves weld_agent with its default
// welder however often it is opened, a machine the user picks reaches
// weld_agent however soon after the start, and a program whose weld_agent
// drives no welder, or another than the installation's, is refused on the
// Run tab before anything moves, or, where another client changes the
// welder during the run, ends there on the line of the node that gave the
// command, saying so first.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <vector>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "device_proxy_address.h"
#include "pendant_process_support.h"
#include "pendant_session.h"
#include "pendant_window.h"
#include "program_runner.h"
#include "run_panel.h"
#include "support/ended_child.h"
#include "tool_path_chart.h"
#include "weld_agent_welder.h"

namespace {

using namespace pendant_test;

// The machine selector's entry weld_agent knows no welder for.
constexpr int kOtcDm350 = 2;

class WelderVendorInTheWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        session.load(builtFile("weld.so").toStdString());
        window = std::make_unique<PendantWindow>(session);
        window->resize(1280, 800);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        sim.stop();
    }

    // What weld_agent names as its welder protocol; null while nobody answers.
    static nlohmann::json weldAgentProtocol()
    {
        httplib::Client client("127.0.0.1", 30303);
        client.set_connection_timeout(0, 300000);
        const auto response = client.Post(
            "/jsonrpc", R"({"jsonrpc":"2.0","id":1,"method":"getVendorName","params":[]})", "application/json");
        if (!response || response->status != 200)
            return nullptr;
        return nlohmann::json::parse(response->body, nullptr, false).value("result", nlohmann::json());
    }

    // The weld_agent the window's installation started: the one child of
    // that name left once the one before it has ended.
    static QList<qint64> weldAgents()
    {
        return childrenNamed(QCoreApplication::applicationPid(), QStringLiteral("weld_agent"));
    }

    // Opens the example installation and waits until its own weld_agent
    // answers; `meanwhile` runs right after the window has opened it.
    ::testing::AssertionResult open(const std::function<void()>& meanwhile = {})
    {
        const QList<qint64> before = weldAgents();
        if (!window->openInstallation(examplePath("seam_welding_installation.json")))
            return ::testing::AssertionFailure() << window->lastMessage().toStdString();
        if (meanwhile)
            meanwhile();
        const bool answers = QTest::qWaitFor(
            [&] {
                const QList<qint64> now = weldAgents();
                return now.size() == 1 && !before.contains(now.front()) && !weldAgentProtocol().is_null();
            },
            20000);
        return answers ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "weld_agent does not answer";
    }

    QComboBox* machineSelector() { return window->findChild<QComboBox*>(QStringLiteral("cmb_weld_machine_type")); }
    QLabel* status() { return window->findChild<QLabel*>(QStringLiteral("lbl_welder_vendor_status")); }
    bool statusShown() { return status() && !status()->isHidden(); }

    controller_sim_testing::ControllerSimProcess sim;
    PendantSession session;
    std::unique_ptr<PendantWindow> window;
};

// The example installation (device form, "Atsen 350") opened again and
// again: each time its weld_agent drives its default welder and the screen
// says nothing is refused. A machine picked on the screen right after the
// installation was opened, before its weld_agent listens, reaches that
// weld_agent: it refuses it, and the screen says so, until the file is
// opened again. Before, such a pick was sent once, to whatever answered,
// and weld_agent went on welding.
TEST_F(WelderVendorInTheWindow, OneInstallationOneWelderWhenEverItIsOpenedOrAMachineIsPicked)
{
    for (int opened = 1; opened <= 2; ++opened) {
        SCOPED_TRACE(opened);
        ASSERT_TRUE(open());
        EXPECT_EQ(weldAgentProtocol(), "ArtenPlus350");
        ASSERT_NE(status(), nullptr);
        EXPECT_FALSE(statusShown()) << status()->text().toStdString();
    }

    // The weld_agent on its way out cannot end for now: the new one is
    // launched only once it has (killed after its grace), and the pick
    // comes first.
    const QList<qint64> before = weldAgents();
    ASSERT_EQ(before.size(), 1);
    ::kill(pid_t(before.front()), SIGSTOP);
    ASSERT_TRUE(open([&] { machineSelector()->setCurrentIndex(kOtcDm350); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusShown(); }, 10000)) << "the refusal is not shown";
    EXPECT_TRUE(status()->text().contains(QStringLiteral("\"OTC DM 350\""))) << status()->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return weldAgentProtocol() == ""; }, 10000))
        << "the machine picked did not reach weld_agent: " << weldAgentProtocol().dump();

    ASSERT_TRUE(open());
    EXPECT_EQ(weldAgentProtocol(), "ArtenPlus350");
    EXPECT_FALSE(statusShown()) << status()->text().toStdString();
}

// The welder a run waits for is the one the script the plug-in writes
// switches, however the installation stores its keys: a whole number stored
// with a point (1.0) reads as the plug-in reads it. Before, the pendant read
// a communication type stored as 1.0 as 0, took the welder for the I/O
// form and started the device form's run without waiting for weld_agent's
// signals, which then ended it at its start-up.
TEST_F(WelderVendorInTheWindow, TheWelderOfAStoredInstallationIsTheOneItsScriptSwitches)
{
    using Kind = DeviceServiceWait::Welder::Kind;
    const auto stored = [](const char* type, double value) { return nlohmann::json{{"type", type}, {"value", value}}; };
    struct Case
    {
        const char* name;
        nlohmann::json keys;
        Kind kind;
        const char* machine;
    };
    const Case cases[] = {
        {"whole numbers", nlohmann::json::object(), Kind::Protocol, "Atsen 350"},
        {"whole numbers stored with a point",
            {{"communicationTypeIndex", stored("double", 1.0)}, {"weldingMachineType", stored("double", 1.0)},
                {"weldTypeIndex", stored("double", 0.0)}},
            Kind::Protocol, "OTC CPVE 500"},
        {"the I/O form stored with a point", {{"communicationTypeIndex", stored("double", 0.0)}}, Kind::None,
            "Atsen 350"},
        {"another device form stored with a point", {{"communicationTypeIndex", stored("double", 255.0)}},
            Kind::Protocol, "Atsen 350"},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(window->openProgram(examplePath("seam_welding_program.json"))) << window->lastMessage().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString installation
            = seamInstallationStoring(folder.path(), QStringLiteral("installation.json"), c.keys);
        ASSERT_FALSE(installation.isEmpty());
        ASSERT_TRUE(window->openInstallation(installation)) << window->lastMessage().toStdString();
        const std::string script = ProgramRunner::prepare(session.host());
        const DeviceServiceWait::Welder welder = ProgramRunner::welderOf(session.host());
        EXPECT_EQ(welder.kind, c.kind);
        EXPECT_EQ(welder.machine, c.machine);
        EXPECT_EQ(welder.kind == Kind::Protocol, DeviceProxyAddress::find(script).has_value())
            << "the run waits for another welder than its script switches";
    }
}

// The seam example with a machine picked that weld_agent knows no welder
// for: Run is refused on the Run tab, naming the machine and what to do,
// with nothing sent to the controller and no arc drawn. Before, the run
// "finished" and drew both seams as welded.
TEST_F(WelderVendorInTheWindow, ARunWhoseWeldAgentDrivesNoWelderIsRefusedBeforeAnythingMoves)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(window->openProgram(examplePath("seam_welding_program.json"))) << window->lastMessage().toStdString();
    machineSelector()->setCurrentIndex(kOtcDm350);
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusShown(); }, 10000));

    RunPanel& panel = window->runPanel();
    window->findChild<QAction*>(QStringLiteral("act_run"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 30000)) << panel.stateText().toStdString();
    const QString said = panel.stateText();
    EXPECT_TRUE(said.startsWith(QStringLiteral("the program cannot run: weld_agent drives no welder")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("\"OTC DM 350\""))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Open the installation again"))) << said.toStdString();
    EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "the program reached the controller";
    EXPECT_EQ(panel.chart().arcStretches(), 0);
}

// The seam example, whose welder another client of weld_agent changes once
// the run is under way, so that weld_agent drives none, or selects it
// away and back: the Run tab leads with what happened and that the welder
// is off, names the node whose command or arc reading found the change on
// its line, and leaves the welders' names to the timeline. Before, it read
// "setWeldingStatus(2) went to another welder: ..." over five lines, as if
// the arc might still burn, and a change and back went unseen: the seam
// "finished" with its arc out.
TEST_F(WelderVendorInTheWindow, ARunWhoseWelderIsChangedSaysSoFirstAndThatItIsOff)
{
    struct Change
    {
        const char* what;
        std::vector<const char*> vendors; // told to weld_agent in turn
    };
    const Change changes[] = {
        {"a machine weld_agent knows no welder for", {"OTC DM 350"}},
        {"the direct driver and back", {"AOTAI", "ArtenPlus350"}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open());
        ASSERT_TRUE(window->openProgram(examplePath("seam_welding_program.json")))
            << window->lastMessage().toStdString();
        RunPanel& panel = window->runPanel();
        window->findChild<QAction*>(QStringLiteral("act_run"))->trigger();
        // Once the arc burns (a welder lost before is found by the start-up).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return sim.admin().call("getRun")["state"] == "running" && coilOn(sim.admin().modbus(), kArcCoil); },
            30000))
            << panel.stateText().toStdString();
        for (const char* vendor : c.vendors)
            ASSERT_TRUE(tellWeldAgent("setVendorName", {vendor}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 60000)) << panel.stateText().toStdString();

        const QString said = panel.stateText();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^The welder was changed mid-seam, and it is off: another client "
                                                      "of weld_agent selected a welder, its address or its "
                                                      "controller\\. The program ended on line \\d+ "
                                                      "\\((Weldstart_0|Linear_[01]|BindPoint_[01]|Circular_0|Exit_0)"
                                                      "\\) after [0-9.]+ s; the timeline tells which welder the run "
                                                      "began with and which one weld_agent drives now\\.$"))
                        .match(said)
                        .hasMatch())
            << said.toStdString();
        EXPECT_TRUE(panel.timelineText().contains(QStringLiteral("error: the welder was changed mid-seam: ")))
            << panel.timelineText().toStdString();
        EXPECT_TRUE(panel.timelineText().contains(QStringLiteral("weld_agent no longer drives the welder the run began "
                                                                 "with (ArtenPlus350 at 192.168.0.2:502")))
            << panel.timelineText().toStdString();
        const nlohmann::json modbus = sim.admin().modbus();
        for (const int coil : {kArcCoil, kGasCoil, kWireCoil})
            EXPECT_FALSE(coilOn(modbus, coil)) << "coil " << coil << " was left on: " << modbus.dump();
    }
}

// Another client of weld_agent has given it another welder than the
// installation's (the direct driver, another address or controller): Run
// is refused on the Run tab before anything reaches the controller,
// naming both welders and what to do, as a weld_agent that drives no welder
// is. Before, the run started, moved the arm for seconds and ended at its
// first switch, which another welder took ("the welder the run began with
// did not take setGasStatus(1) ...").
TEST_F(WelderVendorInTheWindow, ARunWhoseWeldAgentDrivesAnotherWelderIsRefusedBeforeAnythingMoves)
{
    struct Change
    {
        const char* what;
        const char* method;
        nlohmann::json params;
        const char* driven; // how weld_agent names it
    };
    const Change changes[] = {
        {"the direct driver", "setVendorName", {"AOTAI"},
            "it drives the direct driver's welder AOTAI at 192.168.1.2:502"},
        {"another welder address", "setDeviceIpPort", {"192.168.0.3", 502},
            "it drives ArtenPlus350 at 192.168.0.3:502 behind the controller at 127.0.0.1:30004"},
        // Not there at all: weld_agent names it all the same.
        {"another controller", "setHost", {"127.0.0.1", 30014},
            "it drives ArtenPlus350 at 192.168.0.2:502 behind the controller at 127.0.0.1:30014"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(open());
        ASSERT_TRUE(window->openProgram(examplePath("seam_welding_program.json")))
            << window->lastMessage().toStdString();
        ASSERT_TRUE(tellWeldAgent(c.method, c.params));

        RunPanel& panel = window->runPanel();
        window->findChild<QAction*>(QStringLiteral("act_run"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 30000)) << panel.stateText().toStdString();
        const QString said = panel.stateText();
        EXPECT_TRUE(said.startsWith(
            QStringLiteral("the program cannot run: weld_agent drives another welder than the installation's: ")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.driven))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("the installation's welder, its machine \"Atsen 350\", is "
                                                 "ArtenPlus350 at 192.168.0.2:502 behind the controller at "
                                                 "127.0.0.1:30004")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Open the installation again"))) << said.toStdString();
        EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "the program reached the controller";
        EXPECT_EQ(panel.chart().arcStretches(), 0);
    }
}

// The weld_agent the installation started is killed (a technician ends
// it, or it fails): Run says at once that it has ended and that opening the
// installation again starts it, and nothing reaches the controller.
// Before, the run waited 15 s for it and said only that it did not answer.
TEST_F(WelderVendorInTheWindow, ARunAfterWeldAgentHasEndedSaysSoAtOnce)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(window->openProgram(examplePath("seam_welding_program.json"))) << window->lastMessage().toStdString();
    const QList<qint64> agents = weldAgents();
    ASSERT_EQ(agents.size(), 1);
    ::kill(pid_t(agents.front()), SIGKILL);
    // Ended for the window, its parent: no thread of it running is not yet
    // that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test_support::childEnded(pid_t(agents.front())); }, 10000));

    RunPanel& panel = window->runPanel();
    window->findChild<QAction*>(QStringLiteral("act_run"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 30000)) << panel.stateText().toStdString();
    const QString said = panel.stateText();
    EXPECT_TRUE(said.contains(QStringLiteral("weld_agent, which the installation started, has ended")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("open the installation again, which starts weld_agent again")))
        << said.toStdString();
    EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "the program reached the controller";
}

} // namespace
