// The torch buttons in the pendant window: buttons wired to the controller's
// digital inputs, pressed on the simulated controller, reach the plug-in
// through the window's I/O model, which mirrors the controller's I/O while
// the window is up; the weld root's teach-in then teaches points and adds a
// weld pattern, also with a renamed weld start, after the screen's "New weld
// process" was undone, and under a default row the table does not hold.

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>

#include <controller_sim_testing/controller_sim_process.h>
#include <velk_scope/host_program_node.h>
#include <velk_scope/memory_io_model.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>

#include "pendant_process_support.h"
#include "pendant_session.h"
#include "pendant_window.h"
#include "run_panel.h"
#include "window_test_support.h"

namespace {

using TreeNodePtr = std::shared_ptr<tesk::velk_scope::TreeNode>;

// The installation's default wiring of the standard buttons and outputs.
constexpr int kArcStart = 0;
constexpr int kArcEnd = 1;
constexpr int kLine = 3;
constexpr int kNewWeldProcess = 4;
constexpr int kAddedSuccessfully = 5;

class TorchButtons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        session.load(QDir(QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"))).filePath("weld.so").toStdString());
        window = std::make_unique<PendantWindow>(session);
        ASSERT_TRUE(window->newInstallation()) << window->lastMessage().toStdString();
        session.host().installationDataModel()->set("isIOMethod", true);
        ASSERT_TRUE(window->insertNode("22WeldProgramNodeService")) << window->lastMessage().toStdString();
        window->resize(1280, 800);
        window->show();
        // The teach-in polls the buttons while the root's screen is open.
        window->selectNode(root());
        for (QTimer* timer : window->findChildren<QTimer*>())
            if (timer->isActive() && timer->interval() == 300)
                teachTimer = timer;
        ASSERT_NE(teachTimer, nullptr) << "the root's teach-in does not poll";
        QObject::connect(teachTimer, &QTimer::timeout, [this] { ++ticks; });
    }
    void TearDown() override
    {
        window.reset();
        sim.stop();
    }

    TreeNodePtr root() { return session.host().programModel()->getRootTreeNode()->getChildren().at(0); }
    static bool defined(const TreeNodePtr& node)
    {
        return node->getProgramNode()->getProgramNodeContribution()->isDefined();
    }
    // A weld start's point is taught: it may still wait for a process row
    // where the installation marks no default row.
    static bool pointTaught(const TreeNodePtr& weldStart)
    {
        const auto node = std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(weldStart->getProgramNode());
        return node && node->dataModel()->get("weldstart_is_define", false);
    }
    bool inputShown(int port, bool pressed)
    {
        return session.host().ioModel()->digital(0, true, port)->getValue() == pressed;
    }

    // Presses the button on the controller until `served` holds, then lets
    // it go until the teach-in has seen it released.
    void press(int port, const std::function<bool()>& served, const char* what)
    {
        SCOPED_TRACE(what);
        sim.admin().setStandardDigitalInput(port, true);
        ASSERT_TRUE(waitFor([&] { return inputShown(port, true); })) << "the window does not show the press";
        ASSERT_TRUE(waitFor(served)) << "the press was not served";
        sim.admin().setStandardDigitalInput(port, false);
        ASSERT_TRUE(waitFor([&] { return inputShown(port, false); })) << "the window does not show the release";
        // The root's tick runs before ours on the same time-out.
        const int seen = ticks;
        ASSERT_TRUE(waitFor([&] { return ticks > seen; }));
    }

    // Each press taken pulses the success output for 1.5 s.
    bool pulse() { return sim.admin().state()["robot"]["io"]["standard_digital_outputs"][kAddedSuccessfully] == true; }
    // Line, then new weld process: the safe point taught and a weld pattern
    // added, which this answers (null when it is not there).
    TreeNodePtr teachTheSafePointAndAddAPattern()
    {
        const auto children = [&] { return root()->getChildren(); };
        press(
            kLine, [&] { return defined(children().at(0)); }, "line: the safe point");
        press(
            kNewWeldProcess, [&] { return children().size() == 2; }, "new weld process: a pattern");
        return children().size() == 2 ? children().at(1) : nullptr;
    }
    // A press served when it pulses, for presses that leave no other trace.
    void pressPulsing(int port, const char* what)
    {
        ASSERT_TRUE(waitFor([&] { return !pulse(); }));
        press(
            port, [&] { return pulse(); }, what);
    }

    controller_sim_testing::ControllerSimProcess sim;
    PendantSession session;
    std::unique_ptr<PendantWindow> window;
    QTimer* teachTimer = nullptr;
    int ticks = 0;
};

TEST_F(TorchButtons, PressesOnTheControllerTeachPointsAndAddAWeldPattern)
{
    for (const bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "weld start renamed" : "weld start as made");
        if (renamed) {
            // A fresh root of its own, taught from the start.
            ASSERT_TRUE(window->newProgram()) << window->lastMessage().toStdString();
            ASSERT_TRUE(window->insertNode("22WeldProgramNodeService")) << window->lastMessage().toStdString();
            window->selectNode(root());
        }
        const TreeNodePtr pattern = teachTheSafePointAndAddAPattern();
        ASSERT_TRUE(pattern);
        ASSERT_EQ(pattern->getChildren().size(), 3u);
        const TreeNodePtr weldStart = pattern->getChildren().at(1);
        if (renamed) {
            auto node = std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(weldStart->getProgramNode());
            ASSERT_TRUE(node);
            node->dataModel()->set("weldstart_name", std::string("Root pass"));
            ASSERT_EQ(weldStart->getProgramNode()->getProgramNodeContribution()->getTitle(), "Root pass");
        }
        press(
            kLine, [&] { return defined(pattern->getChildren().at(0)); }, "line: the approach point");
        // The arc start, which teaches nothing, shows itself by its pulse.
        pressPulsing(kArcStart, "arc start: taken");
        press(
            kLine, [&] { return pointTaught(weldStart); }, "line: the weld start's point");
        const std::size_t segments = weldStart->getChildren().size();
        press(
            kLine, [&] { return weldStart->getChildren().size() == segments + 1; }, "line: a linear segment");
    }
}

// "New weld process" on the root's screen, undone: the torch builds the
// program from the safe point on, its own "New weld process" adds a pattern
// and pulses.
TEST_F(TorchButtons, AfterTheScreensNewWeldProcessIsUndoneTheTorchAddsAPattern)
{
    const auto children = [&] { return root()->getChildren(); };
    press(
        kLine, [&] { return defined(children().at(0)); }, "line: the safe point");
    auto* newWeldProcess = window->findChild<QAbstractButton*>(QStringLiteral("pbn_new_weld_process"));
    ASSERT_NE(newWeldProcess, nullptr);
    newWeldProcess->click();
    ASSERT_EQ(children().size(), 2u);
    window->undo();
    ASSERT_EQ(children().size(), 1u);

    ASSERT_TRUE(waitFor([&] { return !pulse(); }));
    press(
        kNewWeldProcess, [&] { return children().size() == 2 && pulse(); }, "new weld process: a pattern, pulsed");
    press(
        kLine, [&] { return defined(children().at(1)->getChildren().at(0)); }, "line: the new pattern's approach");
}

// A default row of the other welding type's table: the seam the torch
// teaches waits for a row. Its points and segments are taught all the
// same, the Run tab and `pendant run` refuse it naming the weld start and
// the row, and the weld start's screen says what it waits for.
TEST_F(TorchButtons, ASeamTaughtUnderADefaultRowTheTableDoesNotHoldIsRefusedNamingItsWeldStartAndRow)
{
    const auto model = session.host().installationDataModel();
    model->set("processParameters",
        std::vector<std::string>{"ID:1.000000/plate_thickness:0.000000/craft_speed:20.000000/craft_current:180.000000/"
                                 "craft_voltage:24.000000/craft_weave:0.000000/craft_frequency:2.000000/"
                                 "craft_amplitude:2.000000/craft_standing_time:0.000000/craft_hold_distance:0.000000/"
                                 "craft_angle:0.000000/craft_direction:0.000000/craft_off_voltage:18.000000/"
                                 "craft_off_current:90.000000/craft_arc_extinguishing_time:0.500000/"});
    model->set("lasProcessParameters",
        std::vector<std::string>{"ID:2.000000/plate_thickness:0.000000/craft_speed:10.000000/craft_power:2.500000/"
                                 "craft_las_frequency:1.000000/craft_ramp_time:0.000000/"
                                 "craft_slow_descent_time:0.000000/"});
    model->set("processParameterId", std::vector<int>{1});
    model->set("defaultId", 2);

    const TreeNodePtr pattern = teachTheSafePointAndAddAPattern();
    ASSERT_TRUE(pattern);
    const TreeNodePtr weldStart = pattern->getChildren().at(1);
    press(
        kLine, [&] { return defined(pattern->getChildren().at(0)); }, "line: the approach point");
    pressPulsing(kArcStart, "arc start");
    pressPulsing(kLine, "line: the weld start's point");
    press(
        kLine, [&] { return weldStart->getChildren().size() == 1; }, "line: a linear segment");
    pressPulsing(kArcEnd, "arc end");
    press(
        kLine, [&] { return defined(pattern->getChildren().at(2)); }, "line: the exit point");
    EXPECT_FALSE(defined(weldStart));

    // A new weld program runs dry: its segments move at the row's speed.
    const QString refusal = QStringLiteral("the program cannot run: these nodes are not defined: Weldstart_0; "
                                           "Weldstart_0: its segments move at the speed of process row 2, which the "
                                           "arc table does not hold");
    window->runPanel().runProgram();
    EXPECT_EQ(window->runPanel().stateText(), refusal);

    window->selectNode(weldStart);
    auto* warning = window->findChild<QLabel*>(QStringLiteral("lbl_row_warning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisibleTo(window.get()));
    EXPECT_TRUE(warning->text().contains(QStringLiteral("row 2, the installation's default row, is not in the arc "
                                                        "table")))
        << warning->text().toStdString();

    QTemporaryDir folder;
    const QString installationFile = folder.filePath(QStringLiteral("installation.json"));
    const QString programFile = folder.filePath(QStringLiteral("program.json"));
    ASSERT_TRUE(window->saveInstallation(installationFile)) << window->lastMessage().toStdString();
    ASSERT_TRUE(window->saveProgram(programFile)) << window->lastMessage().toStdString();
    QProcess run;
    pendant_test::startPendant(run, folder.path(),
        {QStringLiteral("run"), QStringLiteral("--installation"), installationFile, QStringLiteral("--program"),
            programFile});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 1);
    const QString said = QString::fromUtf8(run.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("pendant: ") + refusal + "\n")) << said.toStdString();
    EXPECT_EQ(sim.admin().call("getRun")["state"], "idle") << "a refused program reached the controller";
}

} // namespace
