// A weld program built in the pendant window with the weld plug-in: the tree
// that inserting a weld root builds, every node's screen, the script, and
// saving and opening the program.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>
#include <velk_scope/host_program_node.h>
#include <velk_scope/keypad_dialog.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/touch_keyboard_manager.h>
#include <velk_scope/tree_node.h>

#include "pendant_session.h"
#include "pendant_window.h"
#include "program_runner.h"
#include "run_panel.h"
#include "window_test_support.h"

namespace {

class PendantWeldProgram : public ::testing::Test
{
protected:
    PendantWeldProgram()
    {
        session.load(QDir(QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"))).filePath("weld.so").toStdString());
        window = std::make_unique<PendantWindow>(session);
        window->newInstallation();
        window->resize(1280, 800);
        window->show();
    }
    ~PendantWeldProgram() override { window.reset(); }

    template <typename T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QStringList tree() const { return treeTexts(child<QTreeWidget>("trw_program")); }
    std::shared_ptr<tesk::velk_scope::TreeNode> programRoot()
    {
        return session.host().programModel()->getRootTreeNode();
    }
    // Every node below `node`, depth first.
    static void forEachNode(const std::shared_ptr<tesk::velk_scope::TreeNode>& node,
        const std::function<void(const std::shared_ptr<tesk::velk_scope::TreeNode>&)>& visit)
    {
        for (const auto& child : node->getChildren()) {
            visit(child);
            forEachNode(child, visit);
        }
    }
    // The window's note in place of a node screen, empty when the screen shows.
    QString nodeMessage() const
    {
        auto* label = child<QLabel>("lbl_node_message");
        return label && label->isVisibleTo(window.get()) ? label->text() : QString();
    }

    // A screen taller than the room scrolls; the window never grows past a
    // 1280x800 screen, and Run and Stop stay on the tool bar, not in its
    // overflow.
    void expectTheWindowFitsTheScreen(const std::string& when)
    {
        QCoreApplication::processEvents();
        EXPECT_LE(window->height(), 800) << when;
        EXPECT_LE(window->width(), 1280) << when;
        auto* toolBar = child<QToolBar>("tlb_main");
        for (const char* name : {"act_run", "act_stop"}) {
            QWidget* button = toolBar->widgetForAction(child<QAction>(name));
            ASSERT_NE(button, nullptr) << when << ": " << name;
            EXPECT_TRUE(button->isVisible()) << when << ": " << name;
        }
    }

    // One arc row, marked as the default: a weld start made new takes it
    // (under none it waits for a row chosen on its screen).
    void markADefaultRow()
    {
        const auto model = session.host().installationDataModel();
        model->set("processParameters",
            std::vector<std::string>{"ID:1.000000/plate_thickness:0.000000/craft_speed:20.000000/"
                                     "craft_current:180.000000/craft_voltage:24.000000/craft_weave:0.000000/"
                                     "craft_frequency:2.000000/craft_amplitude:2.000000/craft_standing_time:0.000000/"
                                     "craft_hold_distance:0.000000/craft_angle:0.000000/craft_direction:0.000000/"
                                     "craft_off_voltage:18.000000/craft_off_current:90.000000/"
                                     "craft_arc_extinguishing_time:0.500000/"});
        model->set("processParameterId", std::vector<int>{1});
        model->set("defaultId", 1);
    }

    // The repository's seam-welding example, opened as a user opens it.
    void openSeamExample()
    {
        QString source = QStringLiteral(__FILE__);
        if (QFileInfo(source).isRelative())
            source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
        const QString folder = QDir::cleanPath(QFileInfo(source).dir().filePath(QStringLiteral("../../../examples")));
        ASSERT_TRUE(window->openInstallation(folder + "/seam_welding_installation.json"))
            << window->lastMessage().toStdString();
        ASSERT_TRUE(window->openProgram(folder + "/seam_welding_program.json")) << window->lastMessage().toStdString();
    }

    PendantSession session;
    std::unique_ptr<PendantWindow> window;
};

} // namespace

TEST_F(PendantWeldProgram, InsertedWeldRootBuildsItsTreeAndEveryNodeShowsItsScreen)
{
    ASSERT_TRUE(window->insertNode("22WeldProgramNodeService")) << window->lastMessage().toStdString();
    EXPECT_EQ(tree(), (QStringList{"weld", "  SafePoint_0"}));

    const auto root = programRoot()->getChildren().at(0);
    window->selectNode(root);
    auto* newProcess = child<QAbstractButton>("pbn_new_weld_process");
    ASSERT_NE(newProcess, nullptr) << "the weld root's screen is not shown";
    newProcess->click();
    newProcess->click();
    EXPECT_EQ(tree(),
        (QStringList{"weld", "  SafePoint_0", "  Weld_pattern_0", "    Approach_0", "    Weldstart_0", "    Exit_0",
            "  Weld_pattern_1", "    Approach_0", "    Weldstart_0", "    Exit_0"}));

    int shown = 0;
    forEachNode(programRoot(), [&](const std::shared_ptr<tesk::velk_scope::TreeNode>& node) {
        window->selectNode(node);
        const auto title = node->getProgramNode()->getProgramNodeContribution()->getTitle();
        EXPECT_TRUE(nodeMessage().isEmpty()) << title << ": " << nodeMessage().toStdString();
        expectTheWindowFitsTheScreen(title);
        ++shown;
    });
    EXPECT_EQ(shown, 10);
    window->selectNode(programRoot()->getChildren().at(0)->getChildren().at(1));
    ASSERT_TRUE(window->removeSelectedNode());
    expectTheWindowFitsTheScreen("after Remove");

    auto* tabs = child<QTabWidget>("tab_screens");
    window->selectNode(root);
    tabs->setCurrentIndex(1);
    waitFor([] { return false; }, 100);
    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString folder = QString::fromLocal8Bit(qgetenv("WELD_TEST_ARTIFACTS"));
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath("pendant_weld_program.png"));
    }
}

TEST_F(PendantWeldProgram, ScriptAndReloadKeepTheProgram)
{
    markADefaultRow();
    ASSERT_TRUE(window->insertNode("22WeldProgramNodeService"));
    window->selectNode(programRoot()->getChildren().at(0));
    child<QAbstractButton>("pbn_new_weld_process")->click();
    child<QAbstractButton>("chk_imitate_run")->click();

    const QString script = window->scriptText();
    EXPECT_TRUE(script.contains("function app:call_after_stop(name)")) << script.toStdString();
    EXPECT_TRUE(script.contains("setStandardDigitalOutput(arc_port, false)"));
    EXPECT_LT(script.indexOf("local arc_port"), script.indexOf("function app:call_after_stop"));

    QTemporaryDir folder;
    const QString file = folder.filePath("weld_program.json");
    ASSERT_TRUE(window->saveProgram(file)) << window->lastMessage().toStdString();
    const QStringList before = tree();
    ASSERT_TRUE(window->newProgram());
    ASSERT_TRUE(window->openProgram(file)) << window->lastMessage().toStdString();
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(window->scriptText(), script);
}

TEST_F(PendantWeldProgram, RunIsRefusedNamingThePointsNotTaughtYetAndWhy)
{
    markADefaultRow();
    ASSERT_TRUE(window->insertNode("22WeldProgramNodeService"));
    window->selectNode(programRoot()->getChildren().at(0));
    child<QAbstractButton>("pbn_new_weld_process")->click();
    EXPECT_EQ(ProgramRunner::undefinedNodes(session.host()),
        (std::vector<std::string>{"SafePoint_0", "Approach_0", "Weldstart_0", "Exit_0"}));
    window->runPanel().runProgram();
    EXPECT_EQ(window->runPanel().stateText(),
        QStringLiteral("the program cannot run: these nodes are not defined: SafePoint_0, Approach_0, Weldstart_0, "
                       "Exit_0; SafePoint_0: its point is not taught; Approach_0: its point is not taught; "
                       "Weldstart_0: its point is not taught; Exit_0: its point is not taught"));

    // Each pattern numbers its points from 0: a title two nodes share is
    // named with its pattern.
    child<QAbstractButton>("pbn_new_weld_process")->click();
    EXPECT_EQ(ProgramRunner::undefinedNodes(session.host()),
        (std::vector<std::string>{"SafePoint_0", "Weld_pattern_0/Approach_0", "Weld_pattern_0/Weldstart_0",
            "Weld_pattern_0/Exit_0", "Weld_pattern_1/Approach_0", "Weld_pattern_1/Weldstart_0",
            "Weld_pattern_1/Exit_0"}));
    window->runPanel().runProgram();
    EXPECT_TRUE(window->runPanel().stateText().endsWith(
        QStringLiteral("; Weld_pattern_1/Weldstart_0: its point is not taught; Weld_pattern_1/Exit_0: its point is "
                       "not taught")))
        << window->runPanel().stateText().toStdString();
}

// The seam-welding example of the repository as a user opens it in the window.
TEST_F(PendantWeldProgram, SeamExampleOpensReadyToRunWithEveryScreenShown)
{
    openSeamExample();
    if (HasFatalFailure())
        return;

    EXPECT_EQ(tree(),
        (QStringList{"weld", "  SafePoint_0", "  Weld_pattern_0", "    Approach_0", "    Weldstart_0", "      Linear_0",
            "      Linear_1", "      Bind", "        BindPoint_0", "        BindPoint_1", "      Circular_0",
            "    Exit_0"}));
    EXPECT_TRUE(ProgramRunner::undefinedNodes(session.host()).empty());
    forEachNode(programRoot(), [&](const std::shared_ptr<tesk::velk_scope::TreeNode>& node) {
        // The bind folder is the host's own node, without a screen.
        if (!node->getProgramNode()->getProgramNodeContribution())
            return;
        window->selectNode(node);
        EXPECT_TRUE(nodeMessage().isEmpty()) << nodeMessage().toStdString();
        expectTheWindowFitsTheScreen(node->getProgramNode()->getProgramNodeContribution()->getTitle());
    });
}

// Every node screen of the seam example whose Rename opens a keyboard heads
// it with what it asks for, as the calibration page's Rename does, and the
// safe point's screen says once what the point is. Before, a node's
// keyboard showed the name and OK alone, and the safe point's text stood
// there twice.
TEST_F(PendantWeldProgram, EveryRenameKeyboardSaysWhatItAsksFor)
{
    openSeamExample();
    if (HasFatalFailure())
        return;
    const auto keyboards = session.host().keyboardManager();
    auto* screens = child<QStackedWidget>("stk_node_screens");
    ASSERT_NE(screens, nullptr);
    QStringList asked;
    forEachNode(programRoot(), [&](const std::shared_ptr<tesk::velk_scope::TreeNode>& node) {
        const auto contribution = node->getProgramNode()->getProgramNodeContribution();
        if (!contribution)
            return;
        window->selectNode(node);
        const QString title = QString::fromStdString(contribution->getTitle());
        for (const char* name : {"pbn_icon", "pbn_rename"}) {
            auto* rename = screens->currentWidget()->findChild<QWidget*>(QString::fromLatin1(name));
            std::unique_ptr<tesk::velk_scope::KeypadDialog> keyboard(
                rename ? keyboards->createKeypad(rename) : nullptr);
            if (!keyboard)
                continue;
            keyboard->show();
            QStringList shown;
            for (const QLabel* label : keyboard->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    shown << label->text();
            EXPECT_EQ(shown, QStringList{"New name of this node:"}) << title.toStdString();
            asked << title;
        }
    });
    EXPECT_EQ(asked,
        (QStringList{"SafePoint_0", "Approach_0", "Weldstart_0", "Linear_0", "Linear_1", "BindPoint_0", "BindPoint_1",
            "Circular_0", "Exit_0"}));

    window->selectNode(programRoot()->getChildren().at(0)->getChildren().at(0));
    auto* description = screens->currentWidget()->findChild<QLabel*>(QStringLiteral("lbl_initial_point_description"));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text(), QStringLiteral("Welding project start point."));
}

// The seam example through weld_agent with its row changed to 53 V, which
// weld_agent refuses: Run hands nothing to the controller and says which
// seam and row, as the script tab does, and that the program cannot run,
// as it says of nodes that are not defined.
TEST_F(PendantWeldProgram, RunOfARowTheWelderCannotTakeSaysWhichSeamAndRow)
{
    openSeamExample();
    if (HasFatalFailure())
        return;
    const auto model = session.host().installationDataModel();
    auto rows = model->get("processParameters", std::vector<std::string>{});
    ASSERT_EQ(rows.size(), 1u);
    const std::size_t voltage = rows[0].find("craft_voltage:24.000000/");
    ASSERT_NE(voltage, std::string::npos) << rows[0];
    rows[0].replace(voltage, std::string("craft_voltage:24.000000/").size(), "craft_voltage:53.000000/");
    model->set("processParameters", rows);

    const QString why = QStringLiteral("Weldstart_0: process row 1 (craft_voltage) holds the welding voltage 53 V, "
                                       "outside 0 to 50 V, the range weld_agent takes");
    window->runPanel().runProgram();
    EXPECT_EQ(window->runPanel().stateText(), QStringLiteral("the program cannot run: ") + why);
    EXPECT_EQ(window->scriptText(), QStringLiteral("The script cannot be written: %1").arg(why));
}

// A weld start whose row was taken out of the table: Run says which row,
// not only that the weld start is not defined.
TEST_F(PendantWeldProgram, RunOfASeamWhoseRowIsGoneSaysWhichRow)
{
    openSeamExample();
    if (HasFatalFailure())
        return;
    const auto model = session.host().installationDataModel();
    model->set("processParameterId", std::vector<int>{});
    model->set("processParameters", std::vector<std::string>{});

    window->runPanel().runProgram();
    EXPECT_EQ(window->runPanel().stateText(),
        QStringLiteral("the program cannot run: these nodes are not defined: Weldstart_0; Weldstart_0: it strikes the "
                       "arc with process row 1, which the arc table does not hold"));
}

// A weld start whose row a file stores as 1.5: Run and the script refuse
// it naming the node and the key, and its screen names the key above the
// fields; the row chosen anew there, the program can be written again.
// Before, the row read as "No" and the seam ran without an arc.
TEST_F(PendantWeldProgram, ANodeHoldingAValueItCannotReadIsRefusedNamingTheKeyUntilItIsSetAnew)
{
    openSeamExample();
    if (HasFatalFailure())
        return;
    const auto weldStart = programRoot()->getChildren().at(0)->getChildren().at(1)->getChildren().at(1);
    std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(weldStart->getProgramNode())
        ->dataModel()
        ->set("parameterID", 1.5);

    const QString why = QStringLiteral("Weldstart_0: key 'parameterID' holds the number 1.5, not a whole number");
    window->runPanel().runProgram();
    EXPECT_EQ(window->runPanel().stateText(),
        QStringLiteral("the program cannot run: these nodes are not defined: Weldstart_0; ") + why);
    EXPECT_EQ(window->scriptText(), QStringLiteral("The script cannot be written: %1").arg(why));

    window->selectNode(weldStart);
    auto* note = child<QLabel>("lbl_unreadable_stored_values");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(window.get()));
    EXPECT_TRUE(note->text().contains(QStringLiteral("key 'parameterID' holds the number 1.5")))
        << note->text().toStdString();
    auto* rows = child<QComboBox>("cmb_craft_id");
    rows->setCurrentIndex(rows->findText(QStringLiteral("1")));
    EXPECT_FALSE(note->isVisibleTo(window.get()));
    EXPECT_FALSE(window->scriptText().startsWith(QStringLiteral("The script cannot be written")));
}

// A value no field writes, under a key the script reads ("abc" for the
// linear approach's switch), refuses the run; values under keys no script
// line reads (which radio a screen shows, which track page) refuse nothing.
// The node's screen names them all, and its button stores their defaults as
// one step that can be undone; the program saved then holds the defaults.
// Before, only a field that writes the key could mend it, and Save kept
// "abc" for a switch no field writes.
TEST_F(PendantWeldProgram, StoredValuesNoFieldWritesAreNamedOnTheScreenAndTheirDefaultsStoredOnRequest)
{
    openSeamExample();
    if (HasFatalFailure())
        return;
    const auto weldStart = programRoot()->getChildren().at(0)->getChildren().at(1)->getChildren().at(1);
    const auto model
        = std::dynamic_pointer_cast<tesk::velk_scope::HostProgramNode>(weldStart->getProgramNode())->dataModel();
    model->set("movel_is_select", "abc");
    model->set("rdo_movel_time_is_clicked", "no");
    model->set("cmb_weld_track", 0.5);

    window->runPanel().runProgram();
    EXPECT_EQ(window->runPanel().stateText(),
        QStringLiteral("the program cannot run: these nodes are not defined: Weldstart_0; Weldstart_0: key "
                       "'movel_is_select' holds the text \"abc\", not a true/false value"));

    window->selectNode(weldStart);
    auto* note = child<QLabel>("lbl_unreadable_stored_values");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(window.get()));
    for (const char* named : {"key 'movel_is_select' holds the text \"abc\"",
             "key 'rdo_movel_time_is_clicked' holds the text \"no\"", "key 'cmb_weld_track' holds the number 0.5"})
        EXPECT_TRUE(note->text().contains(QString::fromLatin1(named))) << note->text().toStdString();
    auto* store = child<QAbstractButton>("pbn_store_stored_defaults");
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->isVisibleTo(window.get()));
    store->click();
    EXPECT_FALSE(note->isVisibleTo(window.get()));
    EXPECT_FALSE(window->scriptText().startsWith(QStringLiteral("The script cannot be written")));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("weld_program.json"));
    ASSERT_TRUE(window->saveProgram(file)) << window->lastMessage().toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto data = nlohmann::json::parse(
        saved.readAll().toStdString())["program"]["children"][0]["children"][1]["children"][1]["data"];
    EXPECT_EQ(data["movel_is_select"], (nlohmann::json{{"type", "bool"}, {"value", true}}));
    EXPECT_EQ(data["rdo_movel_time_is_clicked"], (nlohmann::json{{"type", "bool"}, {"value", false}}));
    EXPECT_EQ(data["cmb_weld_track"], (nlohmann::json{{"type", "int"}, {"value", 0}}));

    session.host().undoStack()->undo();
    window->selectNode(programRoot()->getChildren().at(0));
    window->selectNode(weldStart);
    EXPECT_TRUE(note->isVisibleTo(window.get())) << "undone, the values are back";
    EXPECT_EQ(model->get("movel_is_select", std::string()), "abc");
}

// Below a weld root (in its tree or in a folder of it) no second root is
// offered: only at the top does a root run.
TEST_F(PendantWeldProgram, WeldRootIsOfferedOnlyAtTheTop)
{
    const auto offered = [this] {
        QStringList names;
        auto* types = child<QComboBox>("cmb_node_type");
        for (int i = 0; i < types->count(); ++i)
            names << types->itemData(i).toString();
        return names;
    };
    ASSERT_TRUE(window->insertNode("22WeldProgramNodeService")) << window->lastMessage().toStdString();
    const auto root = programRoot()->getChildren().at(0);
    window->selectNode(root);
    EXPECT_TRUE(offered().contains("22WeldProgramNodeService"));

    auto& host = session.host();
    std::shared_ptr<tesk::velk_scope::TreeNode> folder;
    host.undoStack()->recordChanges(
        "folder", [&] { folder = root->addChild(host.programModel()->getProgramNodeFactory()->createFolderNode()); });
    std::shared_ptr<tesk::velk_scope::TreeNode> inFolder;
    host.undoStack()->recordChanges("folder child",
        [&] { inFolder = folder->addChild(host.programModel()->getProgramNodeFactory()->createFolderNode()); });
    for (const auto& below : {root->getChildren().at(0), inFolder}) {
        window->selectNode(below);
        EXPECT_FALSE(offered().contains("22WeldProgramNodeService")) << offered().join(',').toStdString();
    }
}
