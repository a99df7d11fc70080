// How the pendant tells the end of a run, on the terminal and in the Run
// tab: what the two say of the reason, the line and the node; and what the
// window says once a run has ended.

#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_runner.h"
#include "run_panel.h"
#include "run_panel_on_the_controller.h"
#include "tool_path_chart.h"

// How a run ended, for a person: an abort gives the reason the program
// recorded right before it, when it did.
TEST(RunPanel, TheOutcomeGivesTheReasonOfAnAbort)
{
    const auto event = [](const char* kind, const char* text) {
        return nlohmann::json{{"t", 12.3}, {"kind", kind}, {"text", text}};
    };
    const nlohmann::json aborted{{"state", "aborted"}, {"error", "abort() called"}, {"line", 127}, {"time", 12.3}};
    struct Case
    {
        const char* name;
        nlohmann::json run;
        nlohmann::json events;
        const char* sentence;
    };
    const Case cases[] = {
        {"finished", {{"state", "finished"}, {"time", 3.21}}, nlohmann::json::array(),
            "The program finished after 3.2 s."},
        {"stopped", {{"state", "stopped"}, {"error", "stopped"}, {"time", 2.0}}, nlohmann::json::array(),
            "The program ended (stopped) after 2.0 s."},
        {"error", {{"state", "error"}, {"error", "undeclared name 'x'"}, {"line", 3}, {"time", 0.5}},
            nlohmann::json::array(), "The program ended (error): undeclared name 'x' on line 3 after 0.5 s."},
        {"aborted saying why", aborted,
            nlohmann::json::array(
                {event("message", "under way"), event("message", "the arc did not strike after 2 tries at Weldstart_0"),
                    event("run", "abort"), event("run", "stop: the program aborted")}),
            "The program ended (aborted): the arc did not strike after 2 tries at Weldstart_0 on line 127 after "
            "12.3 s."},
        {"aborted after saying something else", aborted,
            nlohmann::json::array({event("message", "under way"), event("output", "arc off (digital output 0 off)"),
                event("run", "abort")}),
            "The program ended (aborted): abort() called on line 127 after 12.3 s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunPanel::outcomeSentence(c.run, c.events).toStdString(), c.sentence);
    }
}

// The node that wrote the line a run ended on is named beside the line, in
// the terminal's words and the Run tab's, unless the reason ends naming it;
// a run that stopped itself says why in both (a pause hook that failed ends
// the run as a stop). Before, the Run tab and `pendant run` said only
// "stopped", the reason being in the timeline alone.
TEST(RunPanel, TheOutcomeNamesTheNodeOfItsLineUnlessTheReasonDoes)
{
    const auto ended = [](const char* state, const char* error) {
        return nlohmann::json{{"state", state}, {"error", error}, {"line", 208}, {"time", 3.2}};
    };
    const auto said = [](const char* text) {
        return nlohmann::json::array(
            {nlohmann::json{{"kind", "message"}, {"text", text}}, nlohmann::json{{"kind", "run"}, {"text", "abort"}}});
    };
    struct Case
    {
        const char* name;
        nlohmann::json run;
        nlohmann::json events;
        const char* node;
        const char* terminal;
        const char* tab;
    };
    const Case cases[] = {
        {"error on a node's line", ended("error", "no move 2"), nlohmann::json::array(), "Seam/Fake move 2",
            "the program ended: error: no move 2 (line 208, Seam/Fake move 2) after 3.200 s",
            "The program ended (error): no move 2 on line 208 (Seam/Fake move 2) after 3.2 s."},
        {"a line no node wrote", ended("error", "no move 2"), nlohmann::json::array(), "",
            "the program ended: error: no move 2 (line 208) after 3.200 s",
            "The program ended (error): no move 2 on line 208 after 3.2 s."},
        {"an abort that names the node", ended("aborted", "abort() called"),
            said("the arc did not strike after 4 tries at Weldstart_0"), "Weldstart_0",
            "the program ended: aborted: the arc did not strike after 4 tries at Weldstart_0 (line 208) after 3.200 s",
            "The program ended (aborted): the arc did not strike after 4 tries at Weldstart_0 on line 208 after "
            "3.2 s."},
        {"a stop the pause hook's failure made",
            ended("stopped",
                "the pause hook failed: setWeldingStatus: the device service at http://127.0.0.1:30303/jsonrpc does "
                "not "
                "answer (Read)"),
            nlohmann::json::array(), "weld",
            "the program ended: stopped: the pause hook failed: setWeldingStatus: the device service at "
            "http://127.0.0.1:30303/jsonrpc does not answer (Read) (line 208, weld) after 3.200 s",
            "The program ended (stopped): the pause hook failed: setWeldingStatus: the device service at "
            "http://127.0.0.1:30303/jsonrpc does not answer (Read) on line 208 (weld) after 3.2 s."},
        {"a stop asked for", ended("stopped", "stopped"), nlohmann::json::array(), "weld",
            "the program ended: stopped (line 208, weld) after 3.200 s",
            "The program ended (stopped) on line 208 (weld) after 3.2 s."},
        {"an abort that names another node", ended("aborted", "abort() called"),
            said("the arc did not strike after 4 tries at Weldstart_0"), "MultiWeld_0",
            "the program ended: aborted: the arc did not strike after 4 tries at Weldstart_0 (line 208, MultiWeld_0) "
            "after 3.200 s",
            "The program ended (aborted): the arc did not strike after 4 tries at Weldstart_0 on line 208 "
            "(MultiWeld_0) after 3.2 s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProgramRunner::outcome(c.run, c.events, c.node), c.terminal);
        EXPECT_EQ(RunPanel::outcomeSentence(c.run, c.events, c.node).toStdString(), c.tab);
    }
}

namespace {

// The pause hook fails, so that a pause ends the run as a stop; the program
// moves a little, then runs until standard digital input 3 lets it end.
const char* const kFailingPauseHook = R"(function app:call_after_pause(name) error('the welder does not answer') end
local p = getTargetTcpPose()
moveLine({p[1] + 0.01, p[2], p[3], p[4], p[5], p[6]}, 1.2, 0.25, 0, 0)
textmsg('under way')
while not getStandardDigitalInput(3) do sleep(0.05) end
textmsg('done'))";

} // namespace

// A run that stopped itself says why in the tab's headline, as `pendant
// run` says it; Run then plays the program again from its beginning, and
// the headline says that it is a new run while it goes. After a run that
// finished there is nothing to say. Before, the headline said only
// "stopped", and nothing told that Run did not go on where the run ended.
TEST_F(RunPanelOnTheController, AStoppedRunSaysWhyAndTheNextRunSaysItIsNew)
{
    RunPanel& panel = showWith(kFailingPauseHook);
    const auto runUnderWay = [&] {
        return QTest::qWaitFor([&] { return panel.timelineText().contains(QStringLiteral("under way")); }, 10000);
    };
    const auto runEnded = [&] { return QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 20000); };
    sim.admin().setStandardDigitalInput(3, false);
    window->runProgram();
    ASSERT_TRUE(runUnderWay()) << panel.stateText().toStdString();
    EXPECT_EQ(panel.stateText(), QStringLiteral("The program is running."));
    panel.pauseProgram();
    ASSERT_TRUE(runEnded()) << panel.stateText().toStdString();
    const nlohmann::json run = sim.admin().call("getRun");
    ASSERT_EQ(run["state"], "stopped") << run.dump();
    const std::string error = run["error"];
    EXPECT_NE(error.find("the pause hook failed: "), std::string::npos) << error;
    EXPECT_TRUE(panel.stateText().startsWith(
        QStringLiteral("The program ended (stopped): %1 on line ").arg(QString::fromStdString(error))))
        << panel.stateText().toStdString();
    EXPECT_NE(ProgramRunner::outcome(run, nlohmann::json::array()).find("the program ended: stopped: " + error),
        std::string::npos);

    const QString newRun = QStringLiteral(
        "The program is running. This is a new run from the program's beginning: the last one ended (stopped).");
    window->runProgram();
    ASSERT_TRUE(runUnderWay()) << panel.stateText().toStdString();
    EXPECT_EQ(panel.stateText(), newRun);
    EXPECT_EQ(panel.timelineText().count(QStringLiteral("under way")), 1) << "the last run's timeline is gone";
    sim.admin().setStandardDigitalInput(3, true);
    ASSERT_TRUE(runEnded()) << panel.stateText().toStdString();
    EXPECT_TRUE(panel.stateText().startsWith(QStringLiteral("The program finished after ")))
        << panel.stateText().toStdString();

    sim.admin().setStandardDigitalInput(3, false);
    window->runProgram();
    ASSERT_TRUE(runUnderWay()) << panel.stateText().toStdString();
    EXPECT_EQ(panel.stateText(), QStringLiteral("The program is running."));
    panel.stopProgram();
    ASSERT_TRUE(runEnded()) << panel.stateText().toStdString();
}

// What held only while a run went goes with it: the status bar's note that
// the installation screen reads nothing during the run; and what a run
// showed was made with the installation open then, so opening another (or
// a new one) clears its result and tool path from the Run tab.
TEST_F(RunPanelOnTheController, WhatHeldForARunGoesOnceItEndsOrTheInstallationIsReplaced)
{
    RunPanel& panel = showWith(kFailingPauseHook);
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tab_screens"));
    QWidget* installationTab = window->findChild<QWidget*>(QStringLiteral("wd_installation_tab"));
    ASSERT_TRUE(tabs && installationTab);
    const QTemporaryDir folder;
    const QString installationFile = folder.filePath(QStringLiteral("installation.json"));
    ASSERT_TRUE(window->saveInstallation(installationFile)) << window->lastMessage().toStdString();
    const QString noReadings = QStringLiteral("While a program runs the installation screen reads no actual current "
                                              "or voltage: weld_agent answers the run's calls first.");
    struct Case
    {
        const char* name;
        std::function<void()> end;
        std::function<bool()> replace;
    };
    const Case cases[] = {
        {"stopped, then another installation opened", [&] { panel.stopProgram(); },
            [&] { return window->openInstallation(installationFile); }},
        {"finished, then a new installation", [&] { sim.admin().setStandardDigitalInput(3, true); },
            [&] { return window->newInstallation(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.host().installationDataModel()->set("script", std::string(kFailingPauseHook));
        sim.admin().setStandardDigitalInput(3, false);
        window->runProgram();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.timelineText().contains(QStringLiteral("under way")); }, 10000))
            << panel.stateText().toStdString();
        tabs->setCurrentWidget(installationTab);
        EXPECT_EQ(window->statusBar()->currentMessage(), noReadings);
        c.end();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 20000)) << panel.stateText().toStdString();
        EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty())
            << window->statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(window->lastMessage().isEmpty()) << window->lastMessage().toStdString();
        ASSERT_TRUE(panel.stateText().startsWith(QStringLiteral("The program "))) << panel.stateText().toStdString();
        ASSERT_FALSE(panel.timelineText().isEmpty());
        ASSERT_GT(panel.chart().travelStretches(), 0);

        ASSERT_TRUE(c.replace()) << window->lastMessage().toStdString();
        EXPECT_EQ(panel.stateText(), QStringLiteral("Not run yet"));
        EXPECT_TRUE(panel.timelineText().isEmpty()) << panel.timelineText().toStdString();
        EXPECT_EQ(panel.chart().arcStretches() + panel.chart().travelStretches(), 0);
    }
}
