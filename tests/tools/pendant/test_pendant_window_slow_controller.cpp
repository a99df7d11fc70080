// The window beside a controller that answers slowly: it welds where
// `pendant run` welds, and it shows itself and takes clicks whatever the
// controller does.

#include <QAction>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>

#include <controller_sim_testing/controller_sim_process.h>
#include <gtest/gtest.h>

#include "pendant_process_support.h"
#include "pendant_session.h"
#include "pendant_window.h"
#include "run_panel.h"
#include "weld_agent/agent_test_support.h"

namespace {

using namespace pendant_test;
using Clock = std::chrono::steady_clock;

// The Modbus welder of the examples' installation.
constexpr const char* kWelder = "192.168.0.2,502";

double seconds(Clock::duration time)
{
    return std::chrono::duration<double>(time).count();
}

// Lets the event loop run until `done` holds.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// The longest time the window's event loop went without turning while
// this lives.
class EventLoopWatch
{
public:
    EventLoopWatch()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start();
    }
    Clock::duration longest() const { return std::max(m_longest, Clock::now() - m_last); }

private:
    QTimer m_timer;
    Clock::time_point m_last = Clock::now();
    Clock::duration m_longest{};
};

// The window with the examples' seam installation and program, as a
// technician opens it, on the simulated controller.
class WindowOnTheController
{
public:
    explicit WindowOnTheController(controller_sim_testing::ControllerSimProcess& sim)
        : m_sim(sim)
    {
        session.load(builtFile("weld.so").toStdString());
    }
    ~WindowOnTheController() { window.reset(); }

    void open()
    {
        window = std::make_unique<PendantWindow>(session);
        ASSERT_TRUE(window->openInstallation(examplePath("seam_welding_installation.json")))
            << window->lastMessage().toStdString();
        ASSERT_TRUE(window->openProgram(examplePath("seam_welding_program.json")))
            << window->lastMessage().toStdString();
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QTabWidget& tabs() const { return *window->findChild<QTabWidget*>(QStringLiteral("tab_screens")); }
    // Clicks a tool bar button.
    void click(const char* action) const
    {
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("tlb_main"));
        QWidget* button = bar->widgetForAction(window->findChild<QAction*>(QString::fromLatin1(action)));
        ASSERT_NE(button, nullptr) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Clicks the tab of `page`.
    void clickTab(QWidget* page) const
    {
        QTabBar* bar = tabs().tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs().indexOf(page)).center());
    }
    QWidget* installationTab() const { return window->findChild<QWidget*>(QStringLiteral("wd_installation_tab")); }

    std::string runState() const
    {
        const nlohmann::json run = m_sim.admin().call("getRun");
        return run.is_object() ? run.value("state", std::string()) : std::string();
    }
    // The latest simulated time the run's timeline has reached.
    double timelineReached() const
    {
        double latest = 0;
        for (const auto& event : m_sim.admin().call("getTimeline", {0}))
            latest = std::max(latest, event.value("t", 0.0));
        return latest;
    }
    bool welderOff() const
    {
        const nlohmann::json modbus = m_sim.admin().modbus();
        return !coilOn(modbus, kArcCoil) && !coilOn(modbus, kGasCoil) && !coilOn(modbus, kWireCoil);
    }

    PendantSession session;
    std::unique_ptr<PendantWindow> window;

private:
    controller_sim_testing::ControllerSimProcess& m_sim;
};

// How slow the controller is, and from when.
struct SlowController
{
    const char* name;
    int delayMs;
    // Slow from the start (the welder's signals not registered yet), else
    // slowed once the run has struck its arc (the signals there).
    bool fromTheStart;
};

void PrintTo(const SlowController& controller, std::ostream* out)
{
    *out << controller.name;
}

class TheWindowBesideASlowController : public ::testing::TestWithParam<SlowController>
{ };

// Run on the tool bar welds the examples' seam beside a controller that
// answers in 1.2 s from the start, or slows to 3.5 s once the arc burns: the
// run strikes its arc and goes on with it, also across a glance at the
// installation screen, until Stop; then the welder is off. Before, the
// installation screen read the welder's current and voltage through
// weld_agent every 100 ms, shown or not, giving up on each reading after
// 2 s while weld_agent still made it: the readings piled up in weld_agent,
// which then answered the run's arc checks too late (the run ended "cannot
// tell whether the arc burns"), and beside 1.2 s from the start it never
// registered the welder's signals, so no run began.
TEST_P(TheWindowBesideASlowController, WeldsAsPendantRunDoes)
{
    const SlowController& c = GetParam();
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    if (c.fromTheStart)
        sim.admin().setResponseDelay(c.delayMs);
    {
        WindowOnTheController pendant(sim);
        pendant.open();
        if (HasFatalFailure())
            return;
        RunPanel& panel = pendant.window->runPanel();
        pendant.click("act_run");
        ASSERT_TRUE(waitFor([&] { return coilOn(sim.admin().modbus(), kArcCoil) || !panel.runUnderWay(); }, 150000))
            << panel.stateText().toStdString();
        ASSERT_TRUE(panel.runUnderWay()) << "the run ended before it struck the arc: "
                                         << panel.stateText().toStdString();
        if (!c.fromTheStart) {
            // Mid-seam: once the seam's arc check has read the arc input.
            ASSERT_TRUE(waitFor([&] { return arcInputRead(sim.admin().modbus()); }, 30000))
                << panel.stateText().toStdString();
            sim.admin().setResponseDelay(c.delayMs);
        }
        const Clock::time_point struck = Clock::now();
        const double struckAt = pendant.timelineReached();

        // A look at the installation during the weld, and back.
        pendant.clickTab(pendant.installationTab());
        EXPECT_EQ(pendant.tabs().currentWidget(), pendant.installationTab());
        EXPECT_TRUE(waitFor(
            [&] { return pendant.runState() != "running" || pendant.timelineReached() > struckAt + 5.0; }, 60000));
        pendant.clickTab(&panel);
        EXPECT_TRUE(waitFor(
            [&] { return pendant.runState() != "running" || pendant.timelineReached() > struckAt + 10.0; }, 60000));
        EXPECT_EQ(pendant.runState(), "running") << panel.stateText().toStdString();
        const auto arc = agent_test::coilWrites(sim.admin().modbus(), kWelder, kArcCoil);
        EXPECT_FALSE(agent_test::firstWrite(arc, false, struck)) << "the arc went off while the run went on";

        pendant.click("act_stop");
        EXPECT_TRUE(waitFor([&] { return !panel.runUnderWay(); }, 60000)) << panel.stateText().toStdString();
        EXPECT_EQ(pendant.runState(), "stopped");
        EXPECT_TRUE(panel.stateText().startsWith(QStringLiteral("The program ended (stopped)")))
            << panel.stateText().toStdString();
        EXPECT_TRUE(waitFor([&] { return pendant.welderOff(); }, 30000)) << "the welder is still on";
    }
    sim.admin().setResponseDelay(0);
    sim.stop();
}

INSTANTIATE_TEST_SUITE_P(ControllerAnswerTimes, TheWindowBesideASlowController,
    ::testing::Values(SlowController{"From1200msOn", 1200, true}, SlowController{"SlowedTo3500msMidSeam", 3500, false}),
    [](const ::testing::TestParamInfo<SlowController>& info) { return std::string(info.param.name); });

// The seam example in the window, the controller slowed to 3.5 s a request
// mid-seam, within weld_agent's request time: Pause on the tool bar pauses
// the run with arc and gas off (the pause hook's calls to weld_agent, each
// taking the controller's time, are waited for), Resume strikes the arc
// again and the run goes on with it, its clock and arm too, until Stop.
// Before, the run ended "stopped: the pause hook failed: setWeldingStatus:
// the device service at http://127.0.0.1:30303/jsonrpc does not answer
// (Read)".
TEST(TheWindowBesideAControllerSlowedMidSeam, PausesWithTheWelderOffAndGoesOnOnResume)
{
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    {
        WindowOnTheController pendant(sim);
        pendant.open();
        if (HasFatalFailure())
            return;
        RunPanel& panel = pendant.window->runPanel();
        const auto arcOn = [&] { return coilOn(sim.admin().modbus(), kArcCoil); };
        pendant.click("act_run");
        ASSERT_TRUE(waitFor([&] { return arcOn() || !panel.runUnderWay(); }, 150000))
            << panel.stateText().toStdString();
        ASSERT_TRUE(waitFor([&] { return arcInputRead(sim.admin().modbus()) || !panel.runUnderWay(); }, 30000))
            << panel.stateText().toStdString();
        ASSERT_TRUE(panel.runUnderWay()) << panel.stateText().toStdString();
        const int served = sim.admin().state()["sdk_requests"].get<int>();
        sim.admin().setResponseDelay(3500);
        // weld_agent's requests are answered slowly by now.
        ASSERT_TRUE(waitFor([&] { return sim.admin().state()["sdk_requests"].get<int>() > served + 1; }, 20000));

        pendant.click("act_pause");
        ASSERT_TRUE(waitFor([&] { return pendant.runState() != "running"; }, 60000)) << "the pause was not taken";
        ASSERT_EQ(pendant.runState(), "paused") << panel.stateText().toStdString();
        EXPECT_TRUE(pendant.welderOff()) << "the pause left the welder on";
        ASSERT_TRUE(waitFor([&] { return panel.canRun(); }, 15000)) << panel.stateText().toStdString();
        EXPECT_EQ(panel.stateText(), QStringLiteral("The program is paused."));
        const double pausedAt = pendant.timelineReached();

        pendant.click("act_run");
        // The run says "paused" until its thread has taken the play, which on
        // a busy machine comes a while after the click.
        ASSERT_TRUE(waitFor(
            [&] {
                const std::string state = pendant.runState();
                return arcOn() || (state != "running" && state != "paused");
            },
            60000))
            << "the resume struck no arc: " << panel.stateText().toStdString();
        EXPECT_TRUE(waitFor(
            [&] { return pendant.runState() != "running" || pendant.timelineReached() > pausedAt + 5.0; }, 60000));
        EXPECT_EQ(pendant.runState(), "running") << panel.stateText().toStdString();

        pendant.click("act_stop");
        EXPECT_TRUE(waitFor([&] { return !panel.runUnderWay(); }, 60000)) << panel.stateText().toStdString();
        EXPECT_TRUE(waitFor([&] { return pendant.welderOff(); }, 30000)) << "the welder is still on";
    }
    sim.admin().setResponseDelay(0);
    sim.stop();
}

// How quickly the controller answers a request.
struct Controller
{
    const char* name;
    int delayMs;
};

void PrintTo(const Controller& controller, std::ostream* out)
{
    *out << controller.name;
}

class TheWindowBesideAController : public ::testing::TestWithParam<Controller>
{ };

// The answer time of the slow controller: a window that waited for a
// single request of it would take longer, however idle the machine; one
// that waited for none takes less also on a loaded machine, where it may
// take more than half of it.
constexpr std::chrono::milliseconds kOneSlowAnswer{3500};

// From the start the window shows itself with the installation and the
// program, takes a click on Run (the Run tab says what it waits for), opens
// an installation again with its screen there at once, and its event loop
// keeps turning while the installation and weld_agent log into the
// controller: within the time the slow controller takes for one request,
// beside it as beside a quick one. Before, beside the slow one the
// window appeared after some 25 s: the installation logged in on the
// window's own thread, seven requests, and once more for the installation
// opened again.
TEST_P(TheWindowBesideAController, ShowsItselfAndTakesClicksBeforeTheControllerAnswers)
{
    const Controller& c = GetParam();
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    sim.admin().setResponseDelay(c.delayMs);
    const auto logins = [&] { return sim.admin().state()["sessions"]["accepted_logins"].get<int>(); };
    {
        WindowOnTheController pendant(sim);
        const Clock::time_point started = Clock::now();
        pendant.open();
        if (HasFatalFailure())
            return;
        const Clock::duration shown = Clock::now() - started;
        EXPECT_LT(shown, kOneSlowAnswer) << "shown after " << seconds(shown) << " s";
        EventLoopWatch watch;

        RunPanel& panel = pendant.window->runPanel();
        const Clock::time_point clicked = Clock::now();
        pendant.click("act_run");
        EXPECT_EQ(pendant.tabs().currentWidget(), &panel);
        EXPECT_TRUE(panel.runUnderWay()) << panel.stateText().toStdString();
        const Clock::duration taken = Clock::now() - clicked;
        EXPECT_LT(taken, kOneSlowAnswer) << "the click took " << seconds(taken) << " s";
        if (c.delayMs > 0) {
            EXPECT_EQ(panel.stateText(), QStringLiteral("Waiting for weld_agent to be ready for the run..."));
        }
        pendant.click("act_stop");
        EXPECT_TRUE(waitFor([&] { return !panel.runUnderWay(); }, 30000)) << panel.stateText().toStdString();

        const Clock::time_point opening = Clock::now();
        ASSERT_TRUE(pendant.window->openInstallation(examplePath("seam_welding_installation.json")))
            << pendant.window->lastMessage().toStdString();
        const Clock::duration opened = Clock::now() - opening;
        EXPECT_LT(opened, kOneSlowAnswer) << "opened after " << seconds(opened) << " s";

        // Meanwhile the I/O mirror, the installation and weld_agent log in.
        EXPECT_TRUE(waitFor([&] { return logins() >= 3; }, 60000)) << sim.admin().state()["sessions"].dump();
        EXPECT_LT(watch.longest(), kOneSlowAnswer) << "the window stood still for " << seconds(watch.longest()) << " s";
    }
    sim.admin().setResponseDelay(0);
    sim.stop();
}

INSTANTIATE_TEST_SUITE_P(ControllerAnswerTimes, TheWindowBesideAController,
    ::testing::Values(Controller{"Quick", 0}, Controller{"Answering3500ms", int(kOneSlowAnswer.count())}),
    [](const ::testing::TestParamInfo<Controller>& info) { return std::string(info.param.name); });

} // namespace
