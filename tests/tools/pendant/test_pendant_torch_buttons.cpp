// The torch buttons in the pendant window: buttons wired to the controller's
// digital inputs, pressed on the simulated controller, reach the plug-in
// through the window's I/O model, which mirrors the controller's I/O while
// the window is up; the weld root's teach-in then teaches points and adds a
// weld pattern, also with a renamed weld start.

#include <QDir>
#include <QTimer>
#include <memory>
#include <string>

#include <controller_sim_testing/controller_sim_process.h>
#include <velk_scope/host_program_node.h>
#include <velk_scope/memory_io_model.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>

#include "pendant_session.h"
#include "pendant_window.h"
#include "window_test_support.h"

namespace {

using TreeNodePtr = std::shared_ptr<tesk::velk_scope::TreeNode>;

// The installation's default wiring of the standard buttons and outputs.
constexpr int kArcStart = 0;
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
        const auto children = [&] { return root()->getChildren(); };
        press(
            kLine, [&] { return defined(children().at(0)); }, "line: the safe point");
        press(
            kNewWeldProcess, [&] { return children().size() == 2; }, "new weld process: a pattern");
        const TreeNodePtr pattern = children().at(1);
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
        // Each press taken pulses the success output for 1.5 s: the arc
        // start, which teaches nothing, shows itself by its own pulse.
        const auto pulse = [&] {
            return sim.admin().state()["robot"]["io"]["standard_digital_outputs"][kAddedSuccessfully] == true;
        };
        ASSERT_TRUE(waitFor([&] { return !pulse(); }));
        press(kArcStart, pulse, "arc start: taken");
        press(
            kLine, [&] { return defined(weldStart); }, "line: the weld start's point");
        const std::size_t segments = weldStart->getChildren().size();
        press(
            kLine, [&] { return weldStart->getChildren().size() == segments + 1; }, "line: a linear segment");
    }
}

} // namespace
