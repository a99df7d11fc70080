// The window's Run tab: the tool path seen from above with the arc-on
// stretches in their own colour, the run's timeline, and Run and Stop
// against the simulated controller.

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>
#include <script_runtime.h>
#include <simulated_controller.h>
#include <velk_scope/folder_node.h>
#include <velk_scope/host_program_node.h>
#include <velk_scope/tree_node.h>

#include "pendant_process_support.h"
#include "pendant_session.h"
#include "pendant_window.h"
#include "program_runner.h"
#include "run_panel.h"
#include "run_panel_on_the_controller.h"
#include "support/silent_listener.h"
#include "tool_path_chart.h"
#include "weld_agent/agent_test_support.h"

namespace {

// A seam as the program nodes write it: travel to the start, gas, arc on, a
// woven straight seam, arc off, travel away.
const char* const kSeam = R"(local arc_port = 0
local gas_port = 1
local arc_detection_port = 0
local weave_SINE_param = "{\"type\":\"SINE\",\"step\":0.008,\"amplitude\":[0.003,0.003]}"
local p = getTargetTcpPose()
local start = {p[1] + 0.05, p[2] - 0.05, p[3], p[4], p[5], p[6]}
local finish = {p[1] + 0.05, p[2] + 0.05, p[3], p[4], p[5], p[6]}
moveLine(start, 1.2, 0.25, 0, 0)
setStandardDigitalOutput(gas_port, true)
sleep(0.3)
setStandardDigitalOutput(arc_port, true)
weaveStart(weave_SINE_param)
moveLine(finish, 1.2, 0.01, 0, 0)
weaveEnd()
setStandardDigitalOutput(arc_port, false)
setStandardDigitalOutput(gas_port, false)
moveLine({p[1], p[2] + 0.08, p[3], p[4], p[5], p[6]}, 1.2, 0.25, 0, 0)
)";

int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30
                && std::abs(c.blue() - colour.blue()) < 30)
                ++count;
        }
    return count;
}

TEST(RunPanel, ShowsTheToolPathWithTheArcStretchesAndTheTimeline)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    std::string why, compileError;
    ASSERT_TRUE(controller.runtime().load(kSeam, why, compileError));
    ASSERT_TRUE(controller.runtime().play(why));
    ASSERT_TRUE(controller.runtime().waitUntilIdle(std::chrono::seconds(10)));
    const nlohmann::json run = controller.runtime().status();
    ASSERT_EQ(run["state"], "finished") << controller.runtime().timeline().events().dump();

    RunPanel panel(nullptr);
    panel.resize(900, 700);
    panel.show();
    panel.showRun(run, controller.runtime().timeline().events());
    QTest::qWait(50);

    EXPECT_EQ(panel.chart().arcStretches(), 1);
    EXPECT_EQ(panel.chart().travelStretches(), 2);
    EXPECT_EQ(panel.stateText(),
        QStringLiteral("The program finished after %1 s.").arg(run["time"].get<double>(), 0, 'f', 1));
    EXPECT_TRUE(panel.timelineText().contains(QStringLiteral("output: arc on (digital output 0 on)")))
        << panel.timelineText().toStdString();

    auto* timeline = panel.findChild<QPlainTextEdit*>(QStringLiteral("txe_timeline"));
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->verticalScrollBar()->value(), timeline->verticalScrollBar()->maximum())
        << "the timeline follows its newest line";

    const QImage image = panel.grab().toImage();
    EXPECT_GE(image.width(), 900);
    EXPECT_GE(image.height(), 700);
    EXPECT_GT(pixelsNear(image, ToolPathChart::kArcColour), 200) << "no arc-on stretch drawn";
    EXPECT_GT(pixelsNear(image, ToolPathChart::kTravelColour), 100) << "no travel drawn";
    const QString folder = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("pendant_run_tab.png")), "PNG"));

    // Another program loaded: the last run's timeline and path go.
    panel.clear();
    EXPECT_EQ(panel.stateText(), QStringLiteral("Not run yet"));
    EXPECT_TRUE(panel.timelineText().isEmpty());
    EXPECT_EQ(panel.chart().arcStretches() + panel.chart().travelStretches(), 0);
}

// `pendant run --path-picture`: the chart is never shown, yet the picture
// has the size asked for and shows both kinds of stretch; a file that cannot
// be written is reported, not passed over.
TEST(RunPanel, ToolPathPictureSavedWithoutShowingTheChart)
{
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    std::string why, compileError;
    ASSERT_TRUE(controller.runtime().load(kSeam, why, compileError));
    ASSERT_TRUE(controller.runtime().play(why));
    ASSERT_TRUE(controller.runtime().waitUntilIdle(std::chrono::seconds(10)));

    ToolPathChart chart;
    chart.showMoves(controller.runtime().timeline().events());
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("path.png"));
    ASSERT_TRUE(chart.savePicture(file, QSize(800, 600)));
    EXPECT_FALSE(chart.isVisible());

    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(800, 600));
    EXPECT_GT(pixelsNear(image, ToolPathChart::kArcColour), 200) << "no arc-on stretch drawn";
    EXPECT_GT(pixelsNear(image, ToolPathChart::kTravelColour), 100) << "no travel drawn";

    EXPECT_FALSE(chart.savePicture(folder.filePath(QStringLiteral("no/such/folder/path.png"))));
}

TEST(RunPanel, TheWindowRunsTheProgramOnTheControllerAndShowsTheError)
{
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    PendantSession session;
    session.load(FAKE_BUNDLE);
    PendantWindow window(session);
    window.newInstallation();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tab_screens"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(&window.runPanel())), QStringLiteral("Run"));

    window.runPanel().runProgram();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.runPanel().stateText().startsWith(QStringLiteral("The program ended")); }, 30000))
        << window.runPanel().stateText().toStdString();
    // The fake plug-in's lines name nothing the controller knows.
    EXPECT_EQ(window.runPanel().stateText(),
        QStringLiteral("The program ended (error): undeclared name 'fake_installation' on line 1 after 0.0 s."));
    sim.stop();
}

// A program that calls weld_agent waits for it before it starts; while
// weld_agent does not answer, the window goes on working, and Stop ends the
// wait with nothing sent to the controller.
TEST_F(RunPanelOnTheController, WhileWeldAgentIsAwaitedTheWindowWorksAndStopEndsTheWait)
{
    // Takes the calls on weld_agent's port and never answers.
    test_support::SilentListener silent(30303);
    ASSERT_TRUE(silent.listening());
    RunPanel& panel = showWith("local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\n"
                               "textmsg('ran')\n");
    auto* run = window->findChild<QAction*>(QStringLiteral("act_run"));
    auto* stop = window->findChild<QAction*>(QStringLiteral("act_stop"));
    ASSERT_TRUE(run && stop);
    int ended = 0;
    QObject::connect(&panel, &RunPanel::runEnded, [&] { ++ended; });

    run->trigger();
    ASSERT_TRUE(panel.waitingForDeviceService()) << panel.stateText().toStdString();
    EXPECT_EQ(panel.stateText(), QStringLiteral("Waiting for weld_agent to be ready for the run..."));
    EXPECT_FALSE(run->isEnabled()) << "a second run while the first waits";
    bool eventLoopRan = false;
    QTimer::singleShot(0, [&] { eventLoopRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventLoopRan; }, 5000));
    EXPECT_TRUE(panel.waitingForDeviceService());

    stop->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 5000));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(panel.stateText(), QStringLiteral("Stopped before the run began."));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "the program reached the controller";
}

// A run refused before it starts, or stopped while it waits for weld_agent,
// leaves nothing of the run shown before: its path and timeline would pass
// for this run's.
TEST_F(RunPanelOnTheController, ARunRefusedOrStoppedBeforeItBeganClearsTheRunShownBefore)
{
    test_support::SilentListener silent(30303);
    ASSERT_TRUE(silent.listening());
    // The seam welded at travel speed: the controller plays it in real time.
    std::string seam = kSeam;
    seam.replace(seam.find("1.2, 0.01"), 9, "1.2, 0.25");
    RunPanel& panel = showWith(seam.c_str());
    auto& host = session.host();
    const auto root = host.programModel()->getRootTreeNode();
    std::shared_ptr<tesk::velk_scope::TreeNode> unfinished;
    struct Case
    {
        const char* name;
        std::function<void()> attempt;
        std::function<void()> mend;
        const char* state;
    };
    const Case cases[] = {
        {"refused: a node is not defined",
            [&] {
                auto node = host.programModel()->getProgramNodeFactory()->createUserProgramNode("FakeMove");
                std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(node)->dataModel()->set("count", -1);
                unfinished = root->addChild(node);
                panel.runProgram();
            },
            [&] { root->removeChild(unfinished); },
            "the program cannot run: these nodes are not defined: Fake move -1"},
        {"stopped while weld_agent is awaited",
            [&] {
                host.installationDataModel()->set("script",
                    "local weld_rpc_service = sched.jsonrpc.proxy('http://127.0.0.1:30303/jsonrpc')\n" + seam);
                panel.runProgram();
                ASSERT_TRUE(panel.waitingForDeviceService()) << panel.stateText().toStdString();
                panel.stopProgram();
            },
            [&] { host.installationDataModel()->set("script", seam); }, "Stopped before the run began."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.runProgram();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 20000));
        ASSERT_TRUE(panel.stateText().startsWith(QStringLiteral("The program finished")))
            << panel.stateText().toStdString();
        ASSERT_GT(panel.chart().arcStretches(), 0);
        ASSERT_FALSE(panel.timelineText().isEmpty());

        c.attempt();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 5000));
        EXPECT_TRUE(panel.stateText().startsWith(QString::fromLatin1(c.state))) << panel.stateText().toStdString();
        EXPECT_TRUE(panel.timelineText().isEmpty()) << panel.timelineText().toStdString();
        EXPECT_EQ(panel.chart().arcStretches() + panel.chart().travelStretches(), 0);
        c.mend();
    }
}

// A refused Run's message names what keeps the program from running as it
// stood; once the user has taught a node on its screen and comes back to
// the Run tab, the message says what is left, and goes once nothing is.
// Before, it stayed until the next Run, naming nodes long since taught.
TEST_F(RunPanelOnTheController, ARefusedRunsMessageGoesOnceWhatItNamesIsMended)
{
    RunPanel& panel = showWith("");
    auto& host = session.host();
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tab_screens"));
    ASSERT_NE(tabs, nullptr);
    // A fake move is not defined while its count is negative; its screen's
    // button counts up.
    std::vector<std::shared_ptr<tesk::velk_scope::TreeNode>> unfinished;
    for (const int count : {-1, -2}) {
        auto node = host.programModel()->getProgramNodeFactory()->createUserProgramNode("FakeMove");
        std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(node)->dataModel()->set("count", count);
        unfinished.push_back(host.programModel()->getRootTreeNode()->addChild(node));
    }
    const auto mendOnItsScreen = [&](const std::shared_ptr<tesk::velk_scope::TreeNode>& node, int clicks) {
        window->selectNode(node);
        for (int click = 0; click < clicks; ++click)
            window->findChild<QAbstractButton*>(QStringLiteral("pbn_increment"))->click();
        tabs->setCurrentWidget(&panel);
    };

    tabs->setCurrentWidget(&panel);
    window->runProgram();
    EXPECT_EQ(panel.stateText().toStdString(),
        "the program cannot run: these nodes are not defined: Fake move -1, Fake move -2");
    mendOnItsScreen(unfinished[0], 1);
    EXPECT_EQ(panel.stateText().toStdString(), "the program cannot run: these nodes are not defined: Fake move -2");
    mendOnItsScreen(unfinished[1], 2);
    EXPECT_EQ(panel.stateText().toStdString(), "Not run yet");
    EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "the check ran the program";
}

// The controller stands still (SIGSTOP) for 13 s during a run, longer than
// the Run tab waits for an answer (10 s): the tab goes on following the
// run, saying so, with Stop at hand, and once the controller answers again
// it tells how the run ended there. Before, it gave up after 10 s ("the
// controller did not answer getRun within 10 s"), offered Run again and
// greyed Pause and Stop while the run went on on the controller. The window
// keeps turning all the while: before, it stood still for each unanswered
// getRun, 10 s.
TEST_F(RunPanelOnTheController, ARunFollowedAcrossAControllerStandstillTellsHowItEnded)
{
    using Clock = std::chrono::steady_clock;
    // It ends, at its last line, once the test sets input 3.
    RunPanel& panel = showWith("textmsg('under way')\n"
                               "while not getStandardDigitalInput(3) do sleep(0.05) end\n"
                               "error('the seam was lost')");
    auto* stop = window->findChild<QAction*>(QStringLiteral("act_stop"));
    ASSERT_NE(stop, nullptr);
    std::optional<Clock::time_point> ended;
    int ends = 0;
    QObject::connect(&panel, &RunPanel::runEnded, [&] {
        ended = Clock::now();
        ++ends;
    });
    window->runProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.timelineText().contains(QStringLiteral("under way")); }, 10000))
        << panel.stateText().toStdString();

    // What the tab says whenever the event loop runs, and whether Stop is at
    // hand while it says that the controller does not answer.
    QStringList said;
    bool stopOfferedMeanwhile = true;
    QTimer look;
    Clock::time_point looked = Clock::now();
    Clock::duration stoodStill{};
    QObject::connect(&look, &QTimer::timeout, [&] {
        stoodStill = std::max(stoodStill, Clock::now() - looked);
        looked = Clock::now();
        if (said.isEmpty() || said.last() != panel.stateText())
            said << panel.stateText();
        if (panel.stateText().contains(QStringLiteral("until the controller answers again")))
            stopOfferedMeanwhile = stopOfferedMeanwhile && stop->isEnabled() && panel.runUnderWay();
    });
    look.start(20);
    {
        // The controller goes on from another thread.
        auto standstill = std::make_unique<agent_test::StoppedController>(sim.pid());
        Clock::time_point continued;
        std::thread goOn([&] {
            std::this_thread::sleep_for(std::chrono::seconds(13));
            continued = Clock::now();
            standstill.reset();
        });
        const bool endTold = QTest::qWaitFor([&] { return ended.has_value(); }, 14000);
        goOn.join();
        EXPECT_FALSE(endTold && *ended < continued) << "the tab gave up on the run while the controller stood still: "
                                                    << said.join(QStringLiteral(" | ")).toStdString();
        EXPECT_LT(stoodStill, std::chrono::seconds(2))
            << "the window stood still for " << std::chrono::duration<double>(stoodStill).count() << " s";
    }
    // Each look asks for the run's state and then for its timeline: the
    // standstill catches either question.
    EXPECT_FALSE(said.filter(QRegularExpression(QStringLiteral(
                                 "^the controller did not answer (getRun|getTimeline) within 10 s; the run is followed "
                                 "until the controller answers again$")))
                     .isEmpty())
        << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(stopOfferedMeanwhile);

    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.stateText() == QStringLiteral("The program is running."); }, 20000))
        << "the run is not followed any more: " << panel.stateText().toStdString();
    sim.admin().setStandardDigitalInput(3, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 20000)) << panel.stateText().toStdString();
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(
        panel.stateText().startsWith(QStringLiteral("The program ended (error): the seam was lost on line 3 after ")))
        << panel.stateText().toStdString();
}

// A run that ends on a line of the program names the node that wrote it, as
// the tree tells it apart from another of its title; here the error is
// raised for the caller's line by a function the installation declares, as
// the weld root's check of the welder's commands raises its own.
TEST_F(RunPanelOnTheController, ARunThatEndsOnANodesLineNamesTheNode)
{
    RunPanel& panel = showWith("function fake_move(n) if n == 2 then error('no move ' .. n, 2) end end");
    auto& host = session.host();
    const auto root = host.programModel()->getRootTreeNode();
    const auto factory = host.programModel()->getProgramNodeFactory();
    const auto fakeMove = [&](int count) {
        auto node = factory->createUserProgramNode("FakeMove");
        std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(node)->dataModel()->set("count", count);
        return node;
    };
    root->addChild(fakeMove(1));
    const auto folderNode = factory->createFolderNode();
    std::dynamic_pointer_cast<tesk::velk_scope::FolderNode>(folderNode)->setFolderName("Seam");
    root->addChild(folderNode)->addChild(fakeMove(2));
    root->addChild(fakeMove(2));

    panel.runProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 20000));
    EXPECT_EQ(panel.stateText(),
        QStringLiteral("The program ended (error): no move 2 on line 3 (Seam/Fake move 2) after 0.0 s."));
}

// The program's pause and resume hooks say when they are called; the
// program waits for standard digital input 3, so that it runs until the test
// lets it end.
const char* const kPausableProgram = R"(function app:call_after_pause(name) textmsg('pause hook for ' .. name) end
function app:call_before_resume(name) textmsg('resume hook for ' .. name) end
textmsg('under way')
while not getStandardDigitalInput(3) do sleep(0.05) end
textmsg('done'))";

// Pause from the tool bar, the Run tab or elsewhere (the controller's own
// pause): the tab shows the paused run, Run (then "Resume") goes on with it
// through the controller's play, which calls the resume hook, and the run
// ends as it would have.
TEST_F(RunPanelOnTheController, PauseAndResumeFromTheToolBarTheRunTabOrElsewhere)
{
    RunPanel& panel = showWith(kPausableProgram);
    auto* run = window->findChild<QAction*>(QStringLiteral("act_run"));
    auto* pause = window->findChild<QAction*>(QStringLiteral("act_pause"));
    auto* runButton = panel.findChild<QAbstractButton*>(QStringLiteral("pbn_run"));
    auto* pauseButton = panel.findChild<QAbstractButton*>(QStringLiteral("pbn_pause"));
    auto* stopButton = panel.findChild<QAbstractButton*>(QStringLiteral("pbn_stop"));
    ASSERT_TRUE(run && pause && runButton && pauseButton && stopButton);
    const auto runState = [&] { return sim.admin().call("getRun").value("state", std::string()); };
    const auto commands = [&] {
        return QStringLiteral("tool bar %1 %2, pause %3; tab %4 %5, pause %6, stop %7")
            .arg(run->text())
            .arg(run->isEnabled())
            .arg(pause->isEnabled())
            .arg(runButton->text())
            .arg(runButton->isEnabled())
            .arg(pauseButton->isEnabled())
            .arg(stopButton->isEnabled())
            .toStdString();
    };

    struct Case
    {
        const char* name;
        std::function<void()> pause;
        std::function<void()> resume;
    };
    const Case cases[] = {
        {"tool bar", [&] { pause->trigger(); }, [&] { run->trigger(); }},
        {"Run tab", [&] { pauseButton->click(); }, [&] { runButton->click(); }},
        {"paused elsewhere", [&] { sim.admin().call("pauseScript"); }, [&] { runButton->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.admin().setStandardDigitalInput(3, false);
        EXPECT_EQ(commands(), "tool bar Run 1, pause 0; tab Run 1, pause 0, stop 0");
        run->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.timelineText().contains(QStringLiteral("under way")); }, 10000))
            << panel.stateText().toStdString();
        EXPECT_EQ(commands(), "tool bar Run 0, pause 1; tab Run 0, pause 1, stop 1");

        c.pause();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return panel.stateText() == QStringLiteral("The program is paused."); }, 10000))
            << panel.stateText().toStdString() << " / " << runState();
        EXPECT_EQ(commands(), "tool bar Resume 1, pause 0; tab Resume 1, pause 0, stop 1");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return panel.timelineText().contains(QStringLiteral("pause hook for rob1")); }, 5000))
            << panel.timelineText().toStdString();

        c.resume();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return panel.timelineText().contains(QStringLiteral("resume hook for rob1")); }, 10000))
            << panel.timelineText().toStdString();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return panel.stateText() == QStringLiteral("The program is running."); }, 5000))
            << panel.stateText().toStdString();
        EXPECT_EQ(commands(), "tool bar Run 0, pause 1; tab Run 0, pause 1, stop 1");

        sim.admin().setStandardDigitalInput(3, true);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return panel.stateText().startsWith(QStringLiteral("The program finished")); }, 10000))
            << panel.stateText().toStdString();
        // One run, gone on after its pause: not played again from the start.
        EXPECT_EQ(panel.timelineText().count(QStringLiteral("under way")), 1) << panel.timelineText().toStdString();
        EXPECT_TRUE(panel.timelineText().contains(QStringLiteral("message: done")));
        EXPECT_EQ(commands(), "tool bar Run 1, pause 0; tab Run 1, pause 0, stop 0");
    }
}

// While a run is under way or paused the window keeps its installation
// (and with it the weld_agent the run welds through) and its program:
// another is refused, saying why, and the run goes on; once the run has
// ended they are taken again.
TEST_F(RunPanelOnTheController, TheInstallationAndProgramStayWhileARunIsUnderWayOrPaused)
{
    RunPanel& panel = showWith(kPausableProgram);
    const QTemporaryDir folder;
    const QString installationFile = folder.filePath(QStringLiteral("installation.json"));
    const QString programFile = folder.filePath(QStringLiteral("program.json"));
    ASSERT_TRUE(window->saveInstallation(installationFile)) << window->lastMessage().toStdString();
    ASSERT_TRUE(window->saveProgram(programFile)) << window->lastMessage().toStdString();
    const auto runState = [&] { return sim.admin().call("getRun").value("state", std::string()); };

    struct Case
    {
        const char* name;
        // The tool bar's command, where there is one.
        const char* action;
        std::function<bool()> replace;
    };
    const Case cases[] = {
        {"A new installation", "act_new_installation", [&] { return window->newInstallation(); }},
        {"Opening an installation", "act_open_installation",
            [&] { return window->openInstallation(installationFile); }},
        {"A new program", "act_new_program", [&] { return window->newProgram(); }},
        {"Opening a program", "act_open_program", [&] { return window->openProgram(programFile); }},
    };
    // Whether the case's tool bar command is offered; nothing to offer without one.
    const auto offered = [&](const Case& c, bool expected) {
        return c.action ? window->findChild<QAction*>(QString::fromLatin1(c.action))->isEnabled() : expected;
    };

    sim.admin().setStandardDigitalInput(3, false);
    window->runProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.timelineText().contains(QStringLiteral("under way")); }, 10000))
        << panel.stateText().toStdString();
    const auto installation = session.host().installationNode();
    const auto program = session.host().programModel();
    for (const std::string state : {"running", "paused"}) {
        SCOPED_TRACE(state);
        if (state == "paused") {
            panel.pauseProgram();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel.canRun(); }, 10000)) << panel.stateText().toStdString();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QString refusal = QStringLiteral("%1 is refused while a program runs or is paused: stop it first.")
                                        .arg(QString::fromLatin1(c.name));
            EXPECT_FALSE(offered(c, false));
            // The greyed command says why when the pointer rests on it.
            if (c.action) {
                auto* action = window->findChild<QAction*>(QString::fromLatin1(c.action));
                EXPECT_EQ(action->statusTip().toStdString(), refusal.toStdString());
                QWidget* button = window->findChild<QToolBar*>(QStringLiteral("tlb_main"))->widgetForAction(action);
                ASSERT_NE(button, nullptr);
                window->statusBar()->clearMessage();
                QTest::mouseMove(button);
                EXPECT_TRUE(QTest::qWaitFor([&] { return window->statusBar()->currentMessage() == refusal; }, 2000))
                    << window->statusBar()->currentMessage().toStdString();
                QTest::mouseMove(window->centralWidget());
            }
            EXPECT_FALSE(c.replace());
            EXPECT_EQ(window->lastMessage(), refusal);
        }
        EXPECT_EQ(session.host().installationNode(), installation);
        EXPECT_EQ(session.host().programModel(), program);
        EXPECT_TRUE(panel.runUnderWay());
        EXPECT_EQ(runState(), state);
    }

    panel.stopProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 10000)) << panel.stateText().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(offered(c, true));
        if (c.action) {
            EXPECT_TRUE(window->findChild<QAction*>(QString::fromLatin1(c.action))->statusTip().isEmpty());
        }
        EXPECT_TRUE(c.replace()) << window->lastMessage().toStdString();
    }
}

// A seam welded in the window (device mode, through weld_agent): Pause
// switches the arc off through the program's pause hook, Resume strikes it
// again through the resume hook before the arm goes on, and Stop ends it with
// the arc off.
TEST(RunPanel, AWeldPausedInTheWindowStrikesItsArcAgainOnResume)
{
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    const QTemporaryDir scratch;
    const QString installation = pendant_test::slowSeamInstallation(scratch.path());
    ASSERT_FALSE(installation.isEmpty());
    const auto arc = [&] { return pendant_test::coilOn(sim.admin().modbus(), pendant_test::kArcCoil); };
    const auto runState = [&] { return sim.admin().call("getRun").value("state", std::string()); };
    {
        PendantSession session;
        session.load(pendant_test::builtFile("weld.so").toStdString());
        PendantWindow window(session);
        ASSERT_TRUE(window.openInstallation(installation)) << window.lastMessage().toStdString();
        ASSERT_TRUE(window.openProgram(pendant_test::examplePath("seam_welding_program.json")))
            << window.lastMessage().toStdString();
        window.show();
        auto* run = window.findChild<QAction*>(QStringLiteral("act_run"));
        auto* pause = window.findChild<QAction*>(QStringLiteral("act_pause"));
        ASSERT_TRUE(run && pause);

        run->trigger();
        ASSERT_TRUE(QTest::qWaitFor(arc, 60000)) << window.runPanel().stateText().toStdString();
        pause->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return runState() == "paused"; }, 20000)) << runState();
        EXPECT_FALSE(arc()) << "the pause left the arc on";
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->isEnabled(); }, 5000));
        EXPECT_EQ(run->text(), QStringLiteral("Resume"));

        run->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return arc() && runState() == "running"; }, 30000))
            << "the arc was not struck again: " << runState();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window.runPanel().timelineText().contains(QStringLiteral("app:call_before_resume")); }, 5000))
            << window.runPanel().timelineText().toStdString();

        window.findChild<QAction*>(QStringLiteral("act_stop"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.runPanel().runUnderWay(); }, 20000));
        EXPECT_EQ(runState(), "stopped");
        EXPECT_FALSE(arc()) << "the stop left the arc on";
    }
    sim.stop();
}

// The x axis's labels as the chart draws them: those below the plot area.
QStringList xAxisLabels(ToolPathChart& chart)
{
    QStringList labels;
    const QRectF plot = chart.chart()->plotArea();
    for (QGraphicsItem* item : chart.scene()->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && text->sceneBoundingRect().top() >= plot.bottom()
            && text->toPlainText() != QStringLiteral("x"))
            labels << text->toPlainText();
    }
    return labels;
}

// A seam welded at 2 mm/s for 100 mm: whenever the test halts it, it is in
// the middle of the seam. A thread runs every cycle, as a weld's arc
// detection does.
const char* const kLongSeam = R"(local arc_port = 0
local gas_port = 1
local arc_detection_port = 0
local p = getTargetTcpPose()
local watcher = thread(function() while true do sync() end end, "watcher")
run(watcher)
moveLine({p[1] + 0.02, p[2] - 0.05, p[3], p[4], p[5], p[6]}, 1.2, 0.25, 0, 0)
setStandardDigitalOutput(arc_port, true)
textmsg('welding')
moveLine({p[1] + 0.02, p[2] + 0.05, p[3], p[4], p[5], p[6]}, 1.2, 0.002, 0, 0)
setStandardDigitalOutput(arc_port, false)
kill(watcher))";

// A seam stopped, or paused and gone on with, in the middle: the run's
// picture draws the arc-on stretch as far as the arm went, not on to the
// seam's end, and one x axis.
TEST_F(RunPanelOnTheController, TheRunPictureEndsWhereTheArmStopped)
{
    RunPanel& panel = showWith(kLongSeam);
    const auto arm = [&] {
        const nlohmann::json pose = sim.admin().state()["robot"]["tcp_pose"];
        return QPointF(pose[0].get<double>() * 1000.0, pose[1].get<double>() * 1000.0);
    };
    // Where the orange stretch ends.
    const auto arcEnd = [&] {
        QPointF end(-1e9, -1e9);
        for (QtCharts::QAbstractSeries* series : panel.chart().chart()->series()) {
            auto* line = static_cast<QtCharts::QLineSeries*>(series);
            if (line->pen().color() == ToolPathChart::kArcColour && line->count() > 0)
                end = line->at(line->count() - 1);
        }
        return end;
    };
    const auto welding = [&] { return panel.timelineText().contains(QStringLiteral("message: welding")); };

    for (const bool pauseFirst : {false, true}) {
        SCOPED_TRACE(pauseFirst ? "paused and gone on with, then stopped" : "stopped");
        window->runProgram();
        ASSERT_TRUE(QTest::qWaitFor(welding, 20000)) << panel.stateText().toStdString();
        QTest::qWait(500);
        if (pauseFirst) {
            panel.pauseProgram();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel.canRun(); }, 10000)) << panel.stateText().toStdString();
            // The picture of the paused run is drawn as its timeline comes.
            static_cast<void>(QTest::qWaitFor([&] { return QLineF(arcEnd(), arm()).length() < 1.5; }, 10000));
            EXPECT_LT(QLineF(arcEnd(), arm()).length(), 1.5) << "paused at " << arm().x() << "," << arm().y()
                                                             << ", drawn to " << arcEnd().x() << "," << arcEnd().y();
            panel.runProgram();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel.canPause(); }, 10000)) << panel.stateText().toStdString();
            QTest::qWait(500);
        }
        panel.stopProgram();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 10000)) << panel.stateText().toStdString();
        static_cast<void>(QTest::qWaitFor([&] { return QLineF(arcEnd(), arm()).length() < 1.5; }, 10000));
        EXPECT_LT(QLineF(arcEnd(), arm()).length(), 1.5)
            << "stopped at " << arm().x() << "," << arm().y() << ", drawn to " << arcEnd().x() << "," << arcEnd().y();
        EXPECT_EQ(panel.chart().arcStretches(), 1);
        EXPECT_EQ(panel.chart().chart()->axes(Qt::Horizontal).size(), 1);
        const QStringList labels = xAxisLabels(panel.chart());
        EXPECT_FALSE(labels.isEmpty());
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size()) << labels.join(' ').toStdString();
    }
}

} // namespace

// The weld root's "Imitate run" is on in a new program: the Run tab says so
// before the run and, of the run, after it; cleared, it says nothing.
TEST(RunPanel, SaysBeforeAndAfterTheRunThatImitateRunStrikesNoArc)
{
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    PendantSession session;
    session.load(QDir(QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"))).filePath("weld.so").toStdString());
    PendantWindow window(session);
    window.newInstallation();
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(window.insertNode("22WeldProgramNodeService")) << window.lastMessage().toStdString();
    // Only the root: its safe point is not taught, and the root runs alone.
    const auto root = session.host().programModel()->getRootTreeNode()->getChildren().at(0);
    while (!root->getChildren().empty()) {
        window.selectNode(root->getChildren().front());
        ASSERT_TRUE(window.removeSelectedNode());
    }
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tab_screens"));
    RunPanel& panel = window.runPanel();
    tabs->setCurrentWidget(&panel);
    EXPECT_EQ(panel.dryRunNote(), QStringLiteral("Imitate run is on: a run moves the robot and strikes no arc."));

    panel.runProgram();
    // Once the controller has the program.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.handingOver(); }, 20000)) << panel.stateText().toStdString();
    EXPECT_EQ(panel.dryRunNote(), QStringLiteral("Imitate run is on: this run strikes no arc."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.stateText().startsWith(QStringLiteral("The program f")); }, 20000))
        << panel.stateText().toStdString();
    EXPECT_EQ(panel.dryRunNote(), QStringLiteral("Imitate run was on: this run struck no arc."));

    // Cleared on the root's screen: the next run strikes arcs, and the tab
    // does not claim otherwise once that run starts.
    window.selectNode(root);
    auto* imitate = window.findChild<QAbstractButton*>(QStringLiteral("chk_imitate_run"));
    ASSERT_NE(imitate, nullptr);
    ASSERT_TRUE(imitate->isChecked());
    imitate->click();
    tabs->setCurrentWidget(&panel);
    panel.runProgram();
    EXPECT_TRUE(panel.dryRunNote().isEmpty()) << panel.dryRunNote().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.runUnderWay(); }, 20000)) << panel.stateText().toStdString();
    EXPECT_TRUE(panel.dryRunNote().isEmpty()) << panel.dryRunNote().toStdString();

    // Another program: the note speaks of it again before its run.
    imitate->click();
    window.runPanel().clear();
    EXPECT_EQ(panel.dryRunNote(), QStringLiteral("Imitate run is on: a run moves the robot and strikes no arc."));
    sim.stop();
}
