// Every screen of the pendant window with the weld plug-in, as a user opens
// them at 1280x800: the installation and its pages, each node type's screen
// in millimetre and inch, the teach and move dialogs and the Run tab after
// the seam example has run; and the window's screens again at 1024x768.
// Each must show its texts, fields and pictures whole, its working
// controls without scrolling, no screen scrolled sideways and no empty box.
// Run with LANG=zh_CN.UTF-8 the screens get the Chinese locale's fonts and
// number formats. With WELD_SCREENSHOTS set to a folder each screen is also
// saved there as a PNG (screenshots_under_x.sh runs this under Xvfb).

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <cstdlib>
#include <functional>

#include <controller_sim_testing/controller_sim_process.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/tree_node.h>

#include "clipped_text_finder.h"
#include "controller_script_client.h"
#include "empty_box_finder.h"
#include "move_dialog.h"
#include "out_of_sight_finder.h"
#include "program_runner.h"
#include "run_panel.h"
#include "styled_weld_window.h"
#include "teach_position_dialog.h"
#include "window_test_support.h"

namespace {

using tesk::velk_scope::TreeNode;

QString examples()
{
    return QStringLiteral(EXAMPLES_DIR);
}

class PendantScreensFit : public StyledWeldWindow
{
protected:
    explicit PendantScreensFit(Size size = Size::Pendant)
        : StyledWeldWindow(size)
    { }

    // Lets the screen lay itself out, then checks it and keeps its picture.
    void look(const QString& name, QWidget* top = nullptr)
    {
        if (!top)
            top = window.get();
        // A screen lays itself out over several turns of the event loop (its
        // pictures fix their sizes after resizes): what is still cut off
        // after two seconds stays cut off.
        QStringList clipped;
        QStringList outOfSight;
        QStringList emptyBoxes;
        waitFor(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                clipped = ClippedTextFinder::find(top);
                outOfSight = OutOfSightFinder::find(top) + OutOfSightFinder::emptyScrolling(top)
                    + OutOfSightFinder::sidewaysScrolling(top);
                emptyBoxes = EmptyBoxFinder::find(top);
                return clipped.isEmpty() && outOfSight.isEmpty() && emptyBoxes.isEmpty();
            },
            2000);
        waitFor([] { return false; }, 50);
        EXPECT_TRUE(clipped.isEmpty()) << name.toStdString() << " cuts off:\n  "
                                       << clipped.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(outOfSight.isEmpty()) << name.toStdString() << " needs scrolling to reach:\n  "
                                          << outOfSight.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(emptyBoxes.isEmpty())
            << name.toStdString() << " shows:\n  " << emptyBoxes.join(QStringLiteral("\n  ")).toStdString();
        keepPicture(name, top);
    }

    // With WELD_SCREENSHOTS set, saves the picture of `top` there, and of a
    // screen taller than its scrolling area also the whole screen.
    void keepPicture(const QString& name, QWidget* top)
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("WELD_SCREENSHOTS"));
        if (folder.isEmpty())
            return;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(top->grab().save(file, "PNG")) << file.toStdString();
        for (const QScrollArea* scrolled : top->findChildren<QScrollArea*>()) {
            if (scrolled->widget() && scrolled->isVisibleTo(top) && scrolled->verticalScrollBar()->maximum() > 0) {
                const QString whole = QDir(folder).filePath(name + QStringLiteral("_whole.png"));
                EXPECT_TRUE(scrolled->widget()->grab().save(whole, "PNG")) << whole.toStdString();
            }
        }
    }

    void openExample(const char* installation, const char* program)
    {
        if (installation) {
            ASSERT_TRUE(window->openInstallation(examples() + QLatin1Char('/') + QLatin1String(installation)))
                << window->lastMessage().toStdString();
        }
        ASSERT_TRUE(window->openProgram(examples() + QLatin1Char('/') + QLatin1String(program)))
            << window->lastMessage().toStdString();
    }

    // The program's nodes that have a screen, depth first.
    std::vector<std::shared_ptr<TreeNode>> nodesWithScreens()
    {
        std::vector<std::shared_ptr<TreeNode>> nodes;
        std::function<void(const std::shared_ptr<TreeNode>&)> walk = [&](const std::shared_ptr<TreeNode>& node) {
            for (const auto& child : node->getChildren()) {
                if (child->getProgramNode()->getProgramNodeContribution())
                    nodes.push_back(child);
                walk(child);
            }
        };
        walk(session.host().programModel()->getRootTreeNode());
        return nodes;
    }

    void lookAtEveryNode(const QString& unit)
    {
        for (const auto& node : nodesWithScreens()) {
            window->selectNode(node);
            const std::string title = node->getProgramNode()->getProgramNodeContribution()->getTitle();
            look(QStringLiteral("node_%1_%2").arg(QString::fromStdString(title), unit));
        }
    }

    void setInch(bool inch) { child<QAction>("act_inch")->setChecked(inch); }

    void lookAtTheInstallationAndItsPages()
    {
        tabs->setCurrentIndex(0);
        look(QStringLiteral("installation"));
        child<QAbstractButton>("pbn_process_config")->click();
        child<QAbstractButton>("pb_add")->click();
        look(QStringLiteral("installation_process_table"));
        child<QAbstractButton>("pbn_force_config")->click();
        auto* pages = child<QStackedWidget>("stk_peripheral");
        ASSERT_NE(pages, nullptr);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            look(QStringLiteral("installation_options_%1").arg(page));
        }
        lookAtStoredRowsOfLongValues();
    }

    // Rows as an installation may store them, their values in full: every
    // cell shows its whole value, none scrolled out of sight, and what is
    // said under the table of a row that cannot be used is read whole.
    void lookAtStoredRowsOfLongValues()
    {
        const QStringList labels{QStringLiteral("ID"), QStringLiteral("plate_thickness"), QStringLiteral("craft_speed"),
            QStringLiteral("craft_current"), QStringLiteral("craft_voltage"), QStringLiteral("craft_weave"),
            QStringLiteral("craft_frequency"), QStringLiteral("craft_amplitude"), QStringLiteral("craft_standing_time"),
            QStringLiteral("craft_hold_distance"), QStringLiteral("craft_angle"), QStringLiteral("craft_direction"),
            QStringLiteral("craft_off_voltage"), QStringLiteral("craft_off_current"),
            QStringLiteral("craft_arc_extinguishing_time")};
        const auto row = [&labels](const QStringList& values, const QString& lacking = QString()) {
            QString text;
            for (int i = 0; i < labels.size(); ++i) {
                if (labels[i] != lacking)
                    text += labels[i] + QLatin1Char(':') + values.value(i, QStringLiteral("0.000000"))
                        + QLatin1Char('/');
            }
            return text.toStdString();
        };
        const nlohmann::json installation = {{"format", "velk_scope-installation"},
            {"type", "27WeldInstallationNodeService"}, {"version", 1},
            {"data",
                {{"processParameters",
                     {{"type", "string_list"},
                         {"value",
                             {row({QStringLiteral("1.000000"), QStringLiteral("6.000000"), QStringLiteral("10.000000"),
                                  QStringLiteral("180.123456"), QStringLiteral("-54.654321")}),
                                 row({QStringLiteral("2147483647.000000"), QStringLiteral("100.000000"),
                                     QStringLiteral("1000.000000"), QStringLiteral("549.999999"),
                                     QStringLiteral("22.000000")}),
                                 // Without its current: said under the table.
                                 row({QStringLiteral("7.000000"), QStringLiteral("6.000000"),
                                         QStringLiteral("10.000000")},
                                     QStringLiteral("craft_current"))}}}},
                    {"processParameterId", {{"type", "int_list"}, {"value", {1, 2147483647, 7}}}}}}};
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("long_values_installation.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(installation.dump()));
        file.close();
        ASSERT_TRUE(window->openInstallation(file.fileName())) << window->lastMessage().toStdString();
        tabs->setCurrentIndex(0);
        child<QAbstractButton>("pbn_process_config")->click();
        // The table shows its cells once it has laid them out: looked at
        // before, a cell scrolling its value out of sight is not seen.
        auto* table = child<QTableWidget>("tbw_craft_param");
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(waitFor([table] {
            for (const int column : {1, 4}) {
                const QWidget* cell = table->rowCount() == 3 ? table->cellWidget(0, column) : nullptr;
                if (!cell || !cell->isVisible())
                    return false;
            }
            return true;
        })) << "the stored rows' cells were not shown";
        look(QStringLiteral("installation_process_table_long_values"));
    }

    // The seam and spot examples hold most node types; the weld-parameters,
    // intersection-line and multi-weld nodes are added under the weld root.
    void lookAtEveryNodeScreenInMillimetreAndInch()
    {
        for (const char* program : {"seam_welding_program.json", "spot_welding_program.json"}) {
            SCOPED_TRACE(program);
            openExample("seam_welding_installation.json", program);
            if (QLatin1String(program).startsWith(QLatin1String("spot"))) {
                const auto root = session.host().programModel()->getRootTreeNode()->getChildren().at(0);
                auto factory = session.host().programModel()->getProgramNodeFactory();
                session.host().undoStack()->recordChanges("more node types", [&] {
                    for (const char* type : {"32WeldParametersProgramNodeService",
                             "34IntersectionLineProgramNodeService", "27MultiWeldProgramNodeService"})
                        root->addChild(factory->createUserProgramNode(type));
                });
            }
            for (const bool inch : {false, true}) {
                setInch(inch);
                lookAtEveryNode(QStringLiteral("%1%2").arg(QLatin1String(program).left(4), inch ? "_inch" : ""));
            }
            setInch(false);
        }
    }

    // The pattern's two pages, each at its own height: the simple one, shown
    // after the multi-layer settings, is not as tall as they are.
    void lookAtTheWeldPatternInEitherMode()
    {
        openExample("seam_welding_installation.json", "seam_welding_program.json");
        const auto root = session.host().programModel()->getRootTreeNode()->getChildren().at(0);
        std::shared_ptr<TreeNode> pattern;
        for (const auto& child : root->getChildren())
            if (child->getProgramNode()->getTypeName() == "30WeldPatternsProgramNodeService")
                pattern = child;
        ASSERT_NE(pattern, nullptr);
        window->selectNode(pattern);
        child<QAbstractButton>("pbn_multi_welding")->click();
        look(QStringLiteral("node_Weld_pattern_multi"));
        child<QAbstractButton>("pbn_params_select")->click();
        look(QStringLiteral("node_Weld_pattern_simple_after_multi"));
    }

    // The Run tab after the seam example has run on the simulated controller.
    void lookAtTheRunTabAfterTheSeamExample()
    {
        controller_sim_testing::ControllerSimProcess sim;
        std::string why;
        ASSERT_TRUE(sim.start(&why)) << why;
        openExample("seam_welding_installation.json", "seam_welding_program.json");
        ControllerScriptClient controller;
        ProgramRunner::start(session.host(), controller, false);
        nlohmann::json run;
        ASSERT_TRUE(waitFor(
            [&] {
                run = controller.run();
                return ProgramRunner::ended(run);
            },
            60000));
        EXPECT_EQ(run.value("state", std::string()), "finished") << run.dump();
        tabs->setCurrentWidget(&window->runPanel());
        window->runPanel().showRun(run, controller.timeline());
        look(QStringLiteral("run"));
        sim.stop();
    }

    // The dialogs delete themselves later when closed. Outside a running
    // event loop, processing events leaves deferred deletes waiting, so they
    // are sent here.
    static void rejectAndWaitUntilGone(QDialog* dialog)
    {
        const QPointer<QDialog> watched(dialog);
        dialog->reject();
        EXPECT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        })) << "the dialog stayed after it was closed";
    }
};

TEST_F(PendantScreensFit, InstallationScreenAndItsPages)
{
    lookAtTheInstallationAndItsPages();
}

TEST_F(PendantScreensFit, EveryNodeScreenInMillimetreAndInch)
{
    lookAtEveryNodeScreenInMillimetreAndInch();
}

// The dialogs with the simulated robot's pose in them.
TEST_F(PendantScreensFit, TeachAndMoveDialogs)
{
    controller_sim_testing::ControllerSimProcess sim;
    std::string why;
    ASSERT_TRUE(sim.start(&why)) << why;
    for (const bool inch : {false, true}) {
        setInch(inch);
        session.interaction().getUserDefinedRobotPosition(nullptr);
        QPointer<TeachPositionDialog> teach = window->findChild<TeachPositionDialog*>();
        ASSERT_FALSE(teach.isNull());
        ASSERT_TRUE(waitFor([&] { return teach->shownSnapshot().isValid(); })) << "the pose was never read";
        look(inch ? QStringLiteral("teach_inch") : QStringLiteral("teach"), teach);
        rejectAndWaitUntilGone(teach);
    }
    setInch(false);

    session.interaction().requestUserToMoveJoint({0, -1.2, 1.4, -0.2, 1.57, 0}, nullptr);
    QPointer<MoveDialog> move = window->findChild<MoveDialog*>();
    ASSERT_FALSE(move.isNull());
    look(QStringLiteral("move"), move);
    rejectAndWaitUntilGone(move);
    sim.stop();
}

TEST_F(PendantScreensFit, RunTabAfterTheSeamExample)
{
    lookAtTheRunTabAfterTheSeamExample();
}

} // namespace

namespace {

TEST_F(PendantScreensFit, WeldPatternScreenInEitherMode)
{
    lookAtTheWeldPatternInEitherMode();
}

// A window made larger (a desktop's full screen) and back again: the
// screens' pictures, which follow their frames, shrink back with it.
TEST_F(PendantScreensFit, ScreensShrinkBackWithTheWindow)
{
    openExample("seam_welding_installation.json", "seam_welding_program.json");
    for (const auto& node : nodesWithScreens()) {
        window->selectNode(node);
        const QString title = QString::fromStdString(node->getProgramNode()->getProgramNodeContribution()->getTitle());
        window->resize(1920, 1200);
        waitFor([] { return false; }, 200);
        window->resize(1280, 800);
        look(QStringLiteral("node_%1_after_a_larger_window").arg(title));
    }
}

} // namespace

namespace {

// On a screen smaller than the pendant's 1280x800 (the offscreen platform's
// is 800x600), the window opens within the room its screen has: its tool
// bar and status bar whole, all of it reachable (a screen that then needs
// scrolling scrolls).
class PendantWindowOnItsScreen : public PendantScreensFit
{
protected:
    PendantWindowOnItsScreen()
        : PendantScreensFit(Size::OwnChoice)
    { }
};

TEST_F(PendantWindowOnItsScreen, OpensWithinTheRoomItsScreenHas)
{
    const QRect room = window->screen()->availableGeometry();
    waitFor([&] { return room.contains(window->frameGeometry()); }, 2000);
    EXPECT_TRUE(room.contains(window->frameGeometry()))
        << "window " << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " at "
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << ", screen " << room.width() << "x"
        << room.height();
    // What the tool bar has no room for it offers in its extension menu.
    for (const QWidget* bar : {static_cast<QWidget*>(window->statusBar()), child<QWidget>("tlb_main")})
        EXPECT_TRUE(room.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())))
            << bar->objectName().toStdString();
    // The commands the tool bar has no room for are behind its extension
    // button, which must be seen on the dark bar.
    auto* more = child<QWidget>("qt_toolbar_ext_button");
    ASSERT_NE(more, nullptr);
    if (more->isVisible()) {
        // Drawn on the bar, not alone: the bar gives the button its background.
        const QImage bar = child<QWidget>("tlb_main")->grab().toImage();
        const QImage picture = bar.copy(more->geometry());
        const int background = bar.pixelColor(1, 1).lightness();
        int seen = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                seen += std::abs(picture.pixelColor(x, y).lightness() - background) > 60 ? 1 : 0;
        EXPECT_GT(seen, picture.width() * picture.height() / 3) << "the tool bar's extension button is not seen";
    }
    keepPicture(QStringLiteral("window_on_its_screen"), window.get());
}

} // namespace

namespace {

// A screen of 1024x768, the smallest a pendant's window is laid out for:
// the window fills it, the program tree beside the node screens, and every
// screen fits its width as it does at 1280x800. (The dialogs take their
// own size on any screen.)
class PendantScreensFitOnASmallScreen : public PendantScreensFit
{
protected:
    PendantScreensFitOnASmallScreen()
        : PendantScreensFit(Size::SmallScreen)
    { }
};

TEST_F(PendantScreensFitOnASmallScreen, InstallationScreenAndItsPages)
{
    lookAtTheInstallationAndItsPages();
}

TEST_F(PendantScreensFitOnASmallScreen, EveryNodeScreenInMillimetreAndInch)
{
    lookAtEveryNodeScreenInMillimetreAndInch();
}

TEST_F(PendantScreensFitOnASmallScreen, WeldPatternScreenInEitherMode)
{
    lookAtTheWeldPatternInEitherMode();
}

TEST_F(PendantScreensFitOnASmallScreen, RunTabAfterTheSeamExample)
{
    lookAtTheRunTabAfterTheSeamExample();
}

} // namespace
