// Closing the pendant during a run: the window stops the program first and
// closes once the run has ended, so that the controller's switch-off at the
// end of the run still reaches the welder through the weld_agent that the
// session ends after the window. The same goes for a termination signal to
// `pendant gui`.

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <functional>
#include <ostream>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <velk_scope/tree_node.h>

#include "pendant_process_support.h"
#include "pendant_session.h"
#include "pendant_window.h"
#include "run_panel.h"
#include "support/silent_listener.h"
#include "support/wait_support.h"
#include "woven_seam_program.h"

namespace {

using namespace pendant_test;

class ClosingDuringARun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
    }
    void TearDown() override { sim.stop(); }

    std::string runState()
    {
        const nlohmann::json run = sim.admin().call("getRun");
        return run.is_object() ? run.value("state", std::string()) : std::string();
    }

    bool coil(int address) { return coilOn(sim.admin().modbus(), address); }

    // Lets the event loop run until `done` holds.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs) { return QTest::qWaitFor(done, timeoutMs); }

    controller_sim_testing::ControllerSimProcess sim;
    QTemporaryDir scratch;
};

// A seam is welded in the window with the arc on; the window is closed (twice).
TEST_F(ClosingDuringARun, TheWindowStopsTheProgramAndWaitsForItsEndBeforeItCloses)
{
    qint64 agent = 0;
    {
        PendantSession session;
        session.load(builtFile("weld.so").toStdString());
        PendantWindow window(session);
        const QString installation = slowSeamInstallation(scratch.path());
        ASSERT_FALSE(installation.isEmpty());
        ASSERT_TRUE(window.openInstallation(installation)) << window.lastMessage().toStdString();
        ASSERT_TRUE(window.openProgram(examplePath("seam_welding_program.json"))) << window.lastMessage().toStdString();
        window.show();
        const QList<qint64> agents = childrenNamed(::getpid(), QStringLiteral("weld_agent"));
        ASSERT_EQ(agents.size(), 1);
        agent = agents.first();

        window.runProgram();
        ASSERT_TRUE(waitFor([&] { return coil(kArcCoil); }, 60000))
            << "the program never struck the arc: " << window.runPanel().stateText().toStdString();

        EXPECT_FALSE(window.close()) << "closed with the program running";
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.stoppingToClose());
        EXPECT_TRUE(window.lastMessage().startsWith(QStringLiteral("Stopping the program")))
            << window.lastMessage().toStdString();
        // Impatient: a second close does not skip the wait.
        EXPECT_FALSE(window.close());
        ASSERT_TRUE(waitFor([&] { return !window.isVisible(); }, 20000)) << "the window never closed";

        EXPECT_EQ(runState(), "stopped");
        EXPECT_FALSE(coil(kArcCoil)) << "the arc was left on";
        EXPECT_FALSE(coil(kGasCoil)) << "the gas was left on";
        EXPECT_TRUE(processRuns(agent)) << "weld_agent went before the run had ended";
    }
    EXPECT_TRUE(endWithin5s({agent})) << "the session left weld_agent running";
}

// Nothing the pendant switched on outlives it, and every controller session
// it logged into is logged out once nothing uses it: the installation's
// connection (which lights the arc display, standard output 6, while the
// weld root's screen shows "Imitate run" off) and weld_agent when another
// installation replaces theirs, and at the end those of the last
// installation and the I/O mirror.
TEST_F(ClosingDuringARun, NothingThePendantSwitchedOnOrLoggedIntoOutlivesIt)
{
    const auto arcDisplay
        = [&] { return sim.admin().state()["robot"]["io"]["standard_digital_outputs"][6].get<bool>(); };
    const auto sessions = [&] { return sim.admin().state()["sessions"]; };
    ASSERT_EQ(sessions()["active"], 0);
    {
        PendantSession session;
        session.load(builtFile("weld.so").toStdString());
        PendantWindow window(session);
        const auto tabs = window.findChild<QTabWidget*>(QStringLiteral("tab_screens"));
        const auto nodeTab = window.findChild<QWidget*>(QStringLiteral("wd_node_tab"));
        ASSERT_TRUE(tabs && nodeTab);
        ASSERT_TRUE(window.openInstallation(examplePath("seam_welding_installation.json")))
            << window.lastMessage().toStdString();
        ASSERT_TRUE(window.openProgram(examplePath("seam_welding_program.json"))) << window.lastMessage().toStdString();
        window.show();
        window.selectNode(session.host().programModel()->getRootTreeNode()->getChildren().front());
        ASSERT_TRUE(waitFor(arcDisplay, 10000)) << "the weld root's screen did not light the arc display";
        // The run waits until the installation's weld_agent has logged in.
        const auto runToItsEnd = [&] {
            window.runProgram();
            return waitFor(
                [&] {
                    return !window.runPanel().runUnderWay()
                        && window.runPanel().stateText().startsWith(QStringLiteral("The program finished"));
                },
                120000);
        };
        ASSERT_TRUE(runToItsEnd()) << window.runPanel().stateText().toStdString();
        const nlohmann::json inUse = sessions()["active"];

        ASSERT_TRUE(window.openInstallation(examplePath("seam_welding_installation.json")))
            << window.lastMessage().toStdString();
        EXPECT_TRUE(arcDisplay()) << "the weld root's screen shows \"Imitate run\" off, but the arc display is off";
        ASSERT_TRUE(runToItsEnd()) << window.runPanel().stateText().toStdString();
        EXPECT_EQ(sessions()["active"], inUse) << "the installation replaced kept its sessions";
        tabs->setCurrentWidget(nodeTab);
        ASSERT_TRUE(waitFor(arcDisplay, 10000)) << "the weld root's screen did not light the arc display";
        EXPECT_TRUE(window.close());
    }
    EXPECT_FALSE(arcDisplay()) << "the arc display was left on";
    EXPECT_EQ(sessions()["active"], 0) << sessions().dump();
}

// The arc display (the installation's "arcDisplay" output) follows the weld
// root's screen: on while it shows "Imitate run" off, also once another
// installation has replaced the one that switched it on, which switches its
// own output off as it goes.
TEST_F(ClosingDuringARun, TheArcDisplayFollowsTheWeldRootsScreenAcrossOpenInstallation)
{
    const auto output
        = [&](int index) { return sim.admin().state()["robot"]["io"]["standard_digital_outputs"][index].get<bool>(); };
    const auto outputsOn = [&] {
        std::string on;
        for (int index : {6, 7})
            on += output(index) ? "DO_0" + std::to_string(index) + " " : std::string();
        return on;
    };
    const QString example = examplePath("seam_welding_installation.json");
    // The example with its arc display on output 7.
    QFile file(example);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    nlohmann::json onSeven = nlohmann::json::parse(file.readAll().toStdString());
    onSeven["data"]["arcDisplay"] = {{"type", "int"}, {"value", 7}};
    const QString seven = scratch.filePath(QStringLiteral("arc_display_7.json"));
    QFile out(seven);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(onSeven.dump()));
    out.close();

    PendantSession session;
    session.load(builtFile("weld.so").toStdString());
    PendantWindow window(session);
    ASSERT_TRUE(window.openInstallation(example)) << window.lastMessage().toStdString();
    ASSERT_TRUE(window.openProgram(examplePath("seam_welding_program.json"))) << window.lastMessage().toStdString();
    window.show();
    window.selectNode(session.host().programModel()->getRootTreeNode()->getChildren().front());
    auto* imitateRun = window.findChild<QCheckBox*>(QStringLiteral("chk_imitate_run"));
    ASSERT_NE(imitateRun, nullptr);
    ASSERT_FALSE(imitateRun->isChecked());
    // The installation switches its outputs on its connection's own thread.
    const auto outputsBecome = [&](const std::string& expected) {
        return waitFor([&] { return outputsOn() == expected; }, 10000);
    };
    ASSERT_TRUE(outputsBecome("DO_06 ")) << outputsOn();

    struct Case
    {
        const char* name;
        QString file;
        bool imitateRun;
        const char* outputsOn;
    };
    const Case cases[] = {
        {"the same installation again", example, false, "DO_06 "},
        {"an installation with its arc display on DO_07", seven, false, "DO_07 "},
        {"back to DO_06", example, false, "DO_06 "},
        {"\"Imitate run\" on", example, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (imitateRun->isChecked() != c.imitateRun)
            imitateRun->click();
        ASSERT_TRUE(window.openInstallation(c.file)) << window.lastMessage().toStdString();
        EXPECT_EQ(imitateRun->isChecked(), c.imitateRun);
        EXPECT_TRUE(outputsBecome(c.outputsOn)) << outputsOn();
    }
}

// A run that is paused is stopped as well; a stop that does not end the run
// (the program's stop hook waits for a service that does not answer) holds
// the window up only so long, and the window says so.
TEST_F(ClosingDuringARun, APausedRunIsStoppedAndASlowStopHoldsTheCloseUpOnlySoLong)
{
    test_support::SilentListener silent;
    ASSERT_TRUE(silent.listening());
    // It says when its stop hook is in place.
    const std::string loop = "textmsg('under way')\nwhile true do sleep(0.05) end";
    // The address put together at run time: a run waits for a device
    // service whose literal address its script holds.
    const std::string slowStopHook = "local silent = sched.jsonrpc.proxy('http://127.0.0.1:' .. "
        + std::to_string(silent.port()) + " .. '/jsonrpc')\nfunction app:call_after_stop(name) silent.hold() end\n"
        + loop;
    struct Case
    {
        const char* name;
        std::string script;
        bool pause;
        bool limitExceeded;
    };
    const Case cases[] = {
        {"running", loop, false, false},
        {"paused", loop, true, false},
        {"stop hook that does not end", slowStopHook, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendantSession session;
        session.load(FAKE_BUNDLE);
        PendantWindow window(session);
        window.setStopBeforeCloseLimit(std::chrono::milliseconds(1000));
        ASSERT_TRUE(window.newInstallation());
        session.host().installationDataModel()->set("script", c.script);
        window.show();
        window.runProgram();
        ASSERT_TRUE(
            waitFor([&] { return window.runPanel().timelineText().contains(QStringLiteral("under way")); }, 10000))
            << runState();
        if (c.pause) {
            sim.admin().call("pauseScript");
            ASSERT_TRUE(waitFor([&] { return runState() == "paused"; }, 10000)) << runState();
            ASSERT_TRUE(
                waitFor([&] { return window.runPanel().stateText().contains(QStringLiteral("paused")); }, 5000));
        }
        EXPECT_FALSE(window.close());
        ASSERT_TRUE(waitFor([&] { return !window.isVisible(); }, 10000)) << "the window never closed";
        if (c.limitExceeded) {
            EXPECT_EQ(window.lastMessage(),
                QStringLiteral("The program did not end within 1 s of Stop; the window closes all the same."));
            EXPECT_EQ(runState(), "running") << "the stop hook has not ended";
            // Refused, the hook's call fails and the run ends.
            silent.close();
            EXPECT_TRUE(waitFor([&] { return runState() != "running"; }, 20000)) << runState();
        } else {
            EXPECT_EQ(runState(), "stopped");
        }
    }
}

// `pendant gui --run` welds the seam; a termination signal closes its window
// as the close button does: the program is stopped, the welder switched
// off, and weld_agent ends with the pendant.
TEST_F(ClosingDuringARun, ASignalToTheWindowStopsTheProgramBeforeThePendantEnds)
{
    const QString installation = slowSeamInstallation(scratch.path());
    ASSERT_FALSE(installation.isEmpty());
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess process;
        QString why;
        const QList<qint64> agents = startPendantUntil(
            process, scratch.path(),
            {QStringLiteral("gui"), QStringLiteral("--installation"), installation, QStringLiteral("--program"),
                examplePath("seam_welding_program.json"), QStringLiteral("--run")},
            [&] { return runState() == "running" && coil(kArcCoil); }, 60000, &why);
        ASSERT_FALSE(agents.isEmpty()) << "the program never struck the arc: " << why.toStdString();

        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(40000)) << "the pendant did not end";
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed instead of closed";
        EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
        EXPECT_EQ(runState(), "stopped") << err.toStdString();
        EXPECT_FALSE(coil(kArcCoil)) << "the arc was left on";
        EXPECT_FALSE(coil(kGasCoil)) << "the gas was left on";
        EXPECT_TRUE(endWithin5s(agents)) << "weld_agent was left running";
        EXPECT_EQ(sim.admin().state()["sessions"]["active"], 0) << "a session was left open";
    }
}

// A program of thousands of seams holds the window's end up no longer than
// the seam example does: `pendant gui --run` of 3,000 woven seams through
// weld_agent, ended by a signal as it welds, stops the program with arc and
// gas off and ends within weld_agent's 10 s, weld_agent with it. Before,
// opening such a program drew the program tree anew for every node it
// loaded, for minutes on a loaded machine, during which the signal waited
// (105 s after SIGTERM; 7 s on a quiet machine without a run).
TEST_F(ClosingDuringARun, AProgramOfThousandsOfSeamsEndsWithinWeldAgentsBound)
{
    using Clock = std::chrono::steady_clock;
    const auto files = writeWovenSeamProgram(QStringLiteral(EXAMPLES_DIR), scratch.path(), 3000);
    QProcess process;
    QString why;
    const QList<qint64> agents = startPendantUntil(
        process, scratch.path(),
        {QStringLiteral("gui"), QStringLiteral("--installation"), examplePath("seam_welding_installation.json"),
            QStringLiteral("--program"), files.program, QStringLiteral("--run")},
        [&] { return runState() == "running" && coil(kArcCoil); }, 120000, &why);
    ASSERT_FALSE(agents.isEmpty()) << "the program never struck the arc: " << why.toStdString();

    const auto signalled = Clock::now();
    ::kill(pid_t(process.processId()), SIGTERM);
    const bool ended = process.waitForFinished(60000);
    const auto took = Clock::now() - signalled;
    ASSERT_TRUE(ended) << "the pendant did not end";
    EXPECT_LT(took, test_support::asBuilt(std::chrono::seconds(10)))
        << "the pendant ended " << std::chrono::duration<double>(took).count() << " s after the signal";
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(runState(), "stopped") << err.toStdString();
    EXPECT_FALSE(coil(kArcCoil)) << "the arc was left on";
    EXPECT_FALSE(coil(kGasCoil)) << "the gas was left on";
    EXPECT_TRUE(endWithin5s(agents)) << "weld_agent was left running";
    EXPECT_TRUE(pollFor([&] { return sim.admin().state()["sessions"]["active"] == 0; }, 10000))
        << "a session was left open";
}

// How `pendant gui` is closed beside a slow controller: while the window
// idles or welds a seam, the controller answering each request in so many
// milliseconds; and whether every session is then ended (the logouts handed
// to the controller as the pendant ends are taken some requests later).
struct SlowClose
{
    const char* name;
    bool weld;
    int answerMs;
    bool everySessionLoggedOut;
};

// Test names say it already: the parameter prints as its name.
void PrintTo(const SlowClose& close, std::ostream* out)
{
    *out << close.name;
}

class ClosingBesideASlowController : public ClosingDuringARun, public ::testing::WithParamInterface<SlowClose>
{ };

// `pendant gui` closed by a signal beside a controller that answers slowly:
// the arc goes off at once, the window closes (once the stopped run has
// ended) and the pendant ends within 12 s of that, weld_agent with it, as the
// README says. The I/O mirror, which reads forty ports one request each,
// stops after the port in hand and logs out beside weld_agent's end.
// Before, beside a controller answering in 3.5 s, the pendant went on for
// some 150 s waiting for the mirror's pass over the ports, with weld_agent
// logged in and driving the welder meanwhile; beside 1.5 s some 60 s.
TEST_P(ClosingBesideASlowController, ThePendantEndsWithin12sOfItsWindow)
{
    using Clock = std::chrono::steady_clock;
    const SlowClose& c = GetParam();
    const QString installation = slowSeamInstallation(scratch.path());
    ASSERT_FALSE(installation.isEmpty());
    const auto sessions = [&] { return sim.admin().state()["sessions"]["active"].get<int>(); };
    QStringList arguments{QStringLiteral("gui"), QStringLiteral("--installation"), installation,
        QStringLiteral("--program"), examplePath("seam_welding_program.json")};
    if (c.weld)
        arguments << QStringLiteral("--run");
    QProcess process;
    QString why;
    // The installation, weld_agent and the I/O mirror logged in.
    const QList<qint64> agents = startPendantUntil(
        process, scratch.path(), arguments,
        [&] { return sessions() >= 3 && (!c.weld || (runState() == "running" && coil(kArcCoil))); }, 60000, &why);
    ASSERT_FALSE(agents.isEmpty()) << why.toStdString();
    const int served = sim.admin().state()["sdk_requests"].get<int>();
    sim.admin().setResponseDelay(c.answerMs);
    // Requests are answered slowly by now: the mirror's pass is one of them.
    ASSERT_TRUE(pollFor([&] { return sim.admin().state()["sdk_requests"].get<int>() > served + 1; }, 20000));

    ::kill(pid_t(process.processId()), SIGTERM);
    EXPECT_TRUE(pollFor([&] { return !coil(kArcCoil); }, 2000)) << "the arc stayed on";
    // The window closes once the stopped run has ended.
    EXPECT_TRUE(pollFor([&] { return !c.weld || runState() == "stopped"; }, 30000)) << runState();
    const auto closed = Clock::now();
    const bool ended = process.waitForFinished(15000);
    const auto took = Clock::now() - closed;
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the pendant still ran 15 s after its window closed";
    EXPECT_LT(took, std::chrono::seconds(15))
        << "the pendant ended " << std::chrono::duration<double>(took).count() << " s after its window closed";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(endWithin5s(agents)) << "weld_agent was left running";
    EXPECT_FALSE(coil(kArcCoil)) << "the arc was left on";
    EXPECT_FALSE(coil(kGasCoil)) << "the gas was left on";
    // The last logouts are taken some requests after they were handed over:
    // weld_agent's comes behind its four offs.
    if (c.everySessionLoggedOut) {
        EXPECT_TRUE(pollFor([&] { return sessions() == 0; }, 20000)) << sim.admin().state()["sessions"].dump();
    }
    sim.admin().setResponseDelay(0);
}

INSTANTIATE_TEST_SUITE_P(Closing, ClosingBesideASlowController,
    ::testing::Values(SlowClose{"IdleBeside3500ms", false, 3500, true},
        SlowClose{"WeldingBeside3500ms", true, 3500, true}, SlowClose{"IdleBeside1500ms", false, 1500, true}),
    [](const ::testing::TestParamInfo<SlowClose>& close) { return std::string(close.param.name); });

} // namespace
