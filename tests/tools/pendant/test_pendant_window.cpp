// The pendant window hosting a bundle whose node types behave in a known way.

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <utility>

#include <sys/stat.h>
#include <velk_scope/host_system_api.h>
#include <velk_scope/keypad_dialog.h>
#include <velk_scope/touch_keyboard_manager.h>

#include "node_screen_host.h"
#include "pendant_session.h"
#include "pendant_window.h"
#include "run_panel.h"
#include "support/message_collector.h"
#include "support/window_system_key.h"
#include "window_test_support.h"

namespace {

// Each test gets a fresh session with the fake bundle loaded and a window on it, already shown
// with a new installation. A test acts as a user would, through the window's methods, its actions
// or child widgets found by object name, and then reads the outcome back from the program tree,
// the labels, the status message or the session's host. Selection, undo steps and open files carry
// over from step to step within a test, so the order of its calls matters. Some results are read
// straight after the call; others, such as changed node titles and the undo tooltip, are waited
// for with the event loop running.
class PendantWindowTest : public ::testing::Test
{
protected:
    // The bundle is loaded before the window is built on the session, and the installation exists
    // before the window is first shown. The first test relies on this sequence opening the
    // installation screen exactly once.
    PendantWindowTest()
    {
        session.load(FAKE_BUNDLE);
        window = std::make_unique<PendantWindow>(session);
        window->newInstallation();
        window->show();
    }
    // The window was built on the session, so it must go first. Declaring session before window
    // gives the same order; the reset states it openly and keeps it if the members are ever
    // reordered.
    ~PendantWindowTest() override { window.reset(); }

    // The search goes through all descendants of the window and matches both the type and the
    // object name. It gives null when either differs, so a wrong type looks the same as a missing
    // widget.
    template <typename T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // One text per tree row, with two leading spaces for a child of a top-level node: a move
    // holding one child reads "Fake move 0", "  Fake move 0".
    QStringList tree() const { return treeTexts(child<QTreeWidget>("trw_program")); }
    // Empty when no such label exists, so a test without a move screen fails on the comparison
    // instead of crashing.
    QString count() const
    {
        auto* label = child<QLabel>("lbl_count");
        return label ? label->text() : QString();
    }
    // A hidden label may still hold an old text, so a label hidden inside the window counts as no
    // message. Visibility is asked relative to the window, so it does not depend on the window
    // itself being on screen.
    QString nodeMessage() const
    {
        auto* label = child<QLabel>("lbl_node_message");
        return label->isVisibleTo(window.get()) ? label->text() : QString();
    }
    // click() runs the button's handlers before it returns, so the count can be read right after.
    // It needs a move screen to be there, since the button is not checked for null.
    void increment() { child<QPushButton>("pbn_increment")->click(); }

    PendantSession session;
    std::unique_ptr<PendantWindow> window;
};

TEST_F(PendantWindowTest, InstallationScreenLivesInTheContainerAndIsOpened)
{
    auto* screen = child<QLabel>("fake_installation_view");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->parentWidget(), child<QWidget>("wd_installation_container"));
    EXPECT_TRUE(screen->isVisible());
    // A count of 1 also shows that creating the installation and then showing the window did not
    // open the screen twice.
    EXPECT_EQ(screen->text(), QStringLiteral("Fake installation, opened 1 times"));
}

// The installation screen is wide: while it is shown it has the window's
// whole width, and the program tree comes back with the other tabs.
TEST_F(PendantWindowTest, InstallationTabTakesTheWholeWidth)
{
    auto* tabs = child<QTabWidget>("tab_screens");
    auto* program = child<QWidget>("wd_program");
    window->resize(1280, 800);
    struct Case
    {
        QWidget* page;
        bool treeShown;
    };
    // The installation page is visited twice, once from the node page and once from the run page,
    // so the tree has to hide and come back whichever page was shown before.
    for (const Case& c : {Case{child<QWidget>("wd_node_tab"), true}, Case{child<QWidget>("wd_installation_tab"), false},
             Case{&window->runPanel(), true}, Case{child<QWidget>("wd_installation_tab"), false}}) {
        tabs->setCurrentWidget(c.page);
        // Layout changes are applied in the event loop; without this turn the tab widget could
        // still report its width from the previous page.
        QCoreApplication::processEvents();
        SCOPED_TRACE(tabs->tabText(tabs->currentIndex()).toStdString());
        EXPECT_EQ(program->isVisible(), c.treeShown);
        if (!c.treeShown) {
            // The window is 1280 wide, so more than 1200 leaves under 80 pixels for margins, too
            // little for the tree beside the tabs.
            EXPECT_GT(tabs->width(), 1200);
        }
    }
}

TEST_F(PendantWindowTest, OffersTheUserInsertableTypesInRegistrationOrder)
{
    auto* types = child<QComboBox>("cmb_node_type");
    QStringList titles;
    for (int i = 0; i < types->count(); ++i)
        titles << types->itemText(i);
    // IdentityOnly is listed although inserting it fails, as a later test shows: a type is offered
    // without first trying whether it can make a node.
    EXPECT_EQ(titles, (QStringList{"FakeMove title", "NoScreen title", "IdentityOnly title"}));
}

TEST_F(PendantWindowTest, InsertedNodeGoesAfterTheSelectionAndShowsItsScreen)
{
    ASSERT_TRUE(window->insertNode("FakeMove"));
    EXPECT_EQ(tree(), QStringList{"Fake move 0"});
    // Raising the first move's count to 1 makes its row differ from the nodes inserted later,
    // which start at 0.
    increment();
    ASSERT_TRUE(window->insertNode("NoScreen"));
    const auto noScreen = window->selectedNode();
    // Going back to the first child makes the two possible places differ: after the selection is
    // index 1, at the end of the program is index 2.
    window->selectNode(window->selectedNode()->getParent()->getChildren().front());
    ASSERT_TRUE(window->insertNode("FakeMove"));
    // The rows should be the first move with count 1, the new move, then the NoScreen node. The
    // first title changes some time after the click, hence the wait.
    EXPECT_TRUE(waitFor([&] {
        return tree() == QStringList({"Fake move 1", "Fake move 0", "Fake move 0"});
    })) << tree().join('|').toStdString();
    // The last two rows have the same text, so the tree cannot tell them apart. Comparing the
    // nodes themselves proves that the new one stands at index 1 and is selected.
    EXPECT_EQ(window->selectedNode()->getParent()->getChildren().at(1), window->selectedNode());

    auto* screen = child<QWidget>("fake_move_view");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->isVisible());
    // The first move has count 1, so a 0 here shows that the screen was filled from the newly
    // inserted node.
    EXPECT_EQ(count(), QStringLiteral("count 0"));
    EXPECT_TRUE(nodeMessage().isEmpty());

    window->selectNode(noScreen);
    // The pointer is used again after the selection moved on: the move's screen is hidden then,
    // not destroyed.
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(nodeMessage().contains(QStringLiteral("NoScreen gives no screen"))) << nodeMessage().toStdString();
}

TEST_F(PendantWindowTest, TreeChangesLeaveTheOpenScreenAlone)
{
    ASSERT_TRUE(window->insertNode("FakeMove"));
    auto* screen = child<QWidget>("fake_move_view");
    // The screen counts its openings in this property, which starts the test at 1. A close and
    // reopen behind the tree change would raise it to 2 even if the screen looked the same
    // afterwards.
    ASSERT_EQ(screen->property("opened").toInt(), 1);
    const auto shown = window->selectedNode();
    // As a screen would: the tree changes while the node's screen is open.
    auto& host = session.host();
    // The change goes through the host's undo stack and not through the window, so the window has
    // to learn of it from the host and refresh its tree without touching the selection.
    host.undoStack()->recordChanges("add child",
        [&] { shown->addChild(host.programModel()->getProgramNodeFactory()->createUserProgramNode("NoScreen")); });
    EXPECT_EQ(tree(), (QStringList{"Fake move 0", "  Fake move 0"}));
    EXPECT_EQ(window->selectedNode(), shown);
    EXPECT_EQ(screen->property("opened").toInt(), 1) << "not closed and reopened";
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(PendantWindowTest, ServiceThatMakesNoNodeLeavesTheProgramAsItWas)
{
    ASSERT_TRUE(window->insertNode("FakeMove"));
    EXPECT_FALSE(window->insertNode("IdentityOnly"));
    EXPECT_TRUE(window->lastMessage().contains(QStringLiteral("IdentityOnly"))) << window->lastMessage().toStdString();
    EXPECT_EQ(tree(), QStringList{"Fake move 0"});
    // The one undo has to take back the FakeMove insert. Had the failed insert recorded a step,
    // the undo would have used that one up and "Fake move 0" would still be in the tree.
    window->undo();
    EXPECT_EQ(tree(), QStringList()) << "the failed insert left no undo step";
}

TEST_F(PendantWindowTest, ScreenEditsInsertsAndRemovesUndoAndRedo)
{
    ASSERT_TRUE(window->insertNode("FakeMove"));
    increment();
    increment();
    EXPECT_EQ(count(), QStringLiteral("count 2"));
    auto* undo = window->findChild<QAction*>(QStringLiteral("act_undo"));
    // The label stays short so that the tool bar never overflows; the tooltip
    // says what would be undone, in words.
    EXPECT_TRUE(waitFor([&] { return undo->toolTip() == QStringLiteral("Undo: Increment"); }))
        << undo->toolTip().toStdString();
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
    // The tree row catches up with the count after a delay, and the tooltip of the later removal
    // quotes this row, so the test waits for "Fake move 2" before going on.
    EXPECT_TRUE(waitFor([&] { return tree() == QStringList{"Fake move 2"}; }));

    window->undo();
    EXPECT_EQ(count(), QStringLiteral("count 1")) << "the shown screen is refilled";
    window->redo();
    EXPECT_EQ(count(), QStringLiteral("count 2"));

    ASSERT_TRUE(window->removeSelectedNode());
    EXPECT_EQ(tree(), QStringList());
    // With the only node removed nothing is selected, and the node page shows a message in place
    // of a screen.
    EXPECT_FALSE(nodeMessage().isEmpty());
    EXPECT_TRUE(waitFor([&] { return undo->toolTip() == QStringLiteral("Undo: Remove Fake move 2"); }))
        << undo->toolTip().toStdString();
    // Undoing the removal brings the node back with its count of 2, not as a fresh node with 0.
    window->undo();
    EXPECT_EQ(tree(), QStringList{"Fake move 2"});

    // Three steps are left on the stack: the two increments and the insert. The undos take the
    // count from 2 to 1 to 0 and then take the node away.
    window->undo();
    window->undo();
    window->undo();
    EXPECT_EQ(tree(), QStringList()) << "back before the insert";
    // The action going disabled shows that the insert was the first step: creating the
    // installation in the fixture left nothing to undo.
    EXPECT_TRUE(waitFor([&] { return !undo->isEnabled(); }));
}

TEST_F(PendantWindowTest, SavedProgramAndInstallationOpenAgain)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("program.json"));
    const QString installation = folder.filePath(QStringLiteral("installation.json"));
    ASSERT_TRUE(window->insertNode("FakeMove"));
    increment();
    ASSERT_TRUE(window->saveProgram(program));
    ASSERT_TRUE(window->saveInstallation(installation));

    // Emptying the program first makes sure that the move seen after opening comes from the file
    // and is not the one that was there.
    ASSERT_TRUE(window->newProgram());
    EXPECT_EQ(tree(), QStringList());
    ASSERT_TRUE(window->openProgram(program));
    EXPECT_EQ(tree(), QStringList{"Fake move 1"});

    // The guarded pointer turns null when the label is destroyed. This proves that the old screen
    // is deleted by the time openInstallation returns, so the search by name below cannot find it.
    QPointer<QLabel> oldScreen = child<QLabel>("fake_installation_view");
    ASSERT_TRUE(window->openInstallation(installation));
    EXPECT_TRUE(oldScreen.isNull()) << "the old installation screen is gone";
    auto* screen = child<QLabel>("fake_installation_view");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->parentWidget(), child<QWidget>("wd_installation_container"));
    // The count was 1 when the installation was saved, and opening the loaded one adds 1. An
    // installation that had lost its stored data would show 1 again.
    EXPECT_EQ(screen->text(), QStringLiteral("Fake installation, opened 2 times")) << "the saved count came back";
}

TEST_F(PendantWindowTest, FilesThatCannotBeOpenedKeepWhatIsThere)
{
    ASSERT_TRUE(window->insertNode("FakeMove"));
    QTemporaryDir folder;
    struct Case
    {
        const char* name;
        std::function<bool()> open;
        const char* message;
    };
    const QString missing = folder.filePath(QStringLiteral("missing.json"));
    const QString pipe = folder.filePath(QStringLiteral("pipe.json"));
    // Opening a pipe for reading blocks until something writes to it, so the window has to refuse
    // it beforehand or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The case table keeps a bare pointer into this string, so the string has to outlive the
    // table.
    const std::string pipeRefused = "file '" + pipe.toStdString() + "': file to open is a named pipe";
    const Case cases[] = {
        {"program", [&] { return window->openProgram(missing); }, "does not exist"},
        {"installation", [&] { return window->openInstallation(missing); }, "does not exist"},
        {"a named pipe as program", [&] { return window->openProgram(pipe); }, pipeRefused.c_str()},
        {"a named pipe as installation", [&] { return window->openInstallation(pipe); }, pipeRefused.c_str()},
        {"save into a missing folder",
            [&] { return window->saveProgram(folder.filePath(QStringLiteral("no/such/folder/p.json"))); },
            "cannot write"},
    };
    // The cases run one after another on the same window. Each failure has to leave the move and
    // the installation screen in place, or the following cases fail as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.open());
        EXPECT_TRUE(window->lastMessage().contains(QLatin1String(c.message))) << window->lastMessage().toStdString();
        EXPECT_EQ(tree(), QStringList{"Fake move 0"});
        EXPECT_NE(child<QLabel>("fake_installation_view"), nullptr);
    }
}

// `pendant gui --installation missing.json --program p.json`: the window
// opens a new installation in the file's place and says so on standard
// error and in the status bar, where the program's "Program loaded from"
// does not hide it. New program then clears what the bar said of the file.
// Before, nothing said that the file had not been opened.
TEST_F(PendantWindowTest, AStartInstallationThatCannotBeOpenedIsToldAndNewProgramForgetsTheFile)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("program.json"));
    ASSERT_TRUE(window->insertNode("FakeMove"));
    ASSERT_TRUE(window->saveProgram(program));
    const QString missing = folder.filePath(QStringLiteral("missing.json"));

    QStringList startWarnings;
    {
        // The collector lives just for this block, so it gathers the warnings given while the
        // start files are opened. They are copied out before it goes.
        test_support::MessageCollector warnings(test_support::MessageCollector::warnings());
        window->openStartFiles(missing, program);
        startWarnings = warnings.messages();
    }
    const QString notice = QStringLiteral("The installation could not be opened (installation file '%1' does not "
                                          "exist); a new installation is open in its place.")
                               .arg(missing);
    EXPECT_EQ(window->lastMessage(), notice + QStringLiteral(" Program loaded from ") + program);
    EXPECT_EQ(window->statusBar()->currentMessage(), window->lastMessage());
    // The notice has to be given exactly once; other warnings in between are tolerated, as the
    // filter keeps the matching ones.
    EXPECT_EQ(startWarnings.filter(QStringLiteral("pendant: ") + notice).size(), 1)
        << startWarnings.join('\n').toStdString();
    EXPECT_NE(child<QLabel>("fake_installation_view"), nullptr) << "a new installation is open";
    EXPECT_EQ(tree(), QStringList{"Fake move 0"});

    ASSERT_TRUE(window->newProgram());
    EXPECT_EQ(window->lastMessage(), QStringLiteral("A new program is open."));
    EXPECT_EQ(window->statusBar()->currentMessage(), window->lastMessage());
}

// The File dialogs open on the file open now: the pendant works in its own
// folder, where the plug-in keeps its settings, and the user's files are
// elsewhere. Before, every dialog opened in that settings folder.
TEST_F(PendantWindowTest, FileDialogsOpenOnTheFileOpenNow)
{
    // Three separate folders let the path a dialog opens on tell which rule chose it: the start
    // folder, the program's or the installation's.
    QTemporaryDir started;
    QTemporaryDir programs;
    QTemporaryDir installations;
    ASSERT_TRUE(started.isValid() && programs.isValid() && installations.isValid());
    window->setStartFolder(started.path());
    const QString program = programs.filePath(QStringLiteral("program.json"));
    const QString installation = installations.filePath(QStringLiteral("installation.json"));

    // What the dialog of the action opens on: its folder and the file name it offers.
    const auto dialogOf = [&](const char* action) {
        std::pair<QString, QString> shown;
        // trigger() does not return while the modal dialog is open, so the dialog is examined from
        // a timer that fires inside the dialog's own event loop. It repeats every 20 ms, and a
        // tick that finds no dialog yet does nothing.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                const QStringList selected = dialog->selectedFiles();
                shown = {dialog->directory().absolutePath(),
                    selected.isEmpty() ? QString() : QFileInfo(selected.first()).fileName()};
                // Rejecting ends the dialog and lets trigger() return. Nothing is opened or saved
                // by it, so the window's files stay the same for the next action.
                dialog->reject();
            }
        });
        look.start(20);
        child<QAction>(action)->trigger();
        return shown;
    };
    struct Case
    {
        const char* action;
        std::pair<QString, QString> nothingOpen;
        std::pair<QString, QString> bothOpen;
        std::pair<QString, QString> programOnly;
    };
    const std::pair<QString, QString> inStarted{started.path(), QString()};
    const std::pair<QString, QString> onProgram{programs.path(), QStringLiteral("program.json")};
    const std::pair<QString, QString> onInstallation{installations.path(), QStringLiteral("installation.json")};
    const std::pair<QString, QString> besideProgram{programs.path(), QString()};
    // Columns: nothing open, both files open, program file with a new installation. In the last
    // one the installation has no file of its own, so its dialogs fall back to the program's
    // folder and no name is expected.
    const Case cases[] = {
        {"act_open_program", inStarted, onProgram, onProgram},
        {"act_save_program", inStarted, onProgram, onProgram},
        {"act_open_installation", inStarted, onInstallation, besideProgram},
        {"act_save_installation", inStarted, onInstallation, besideProgram},
    };
    // The pointer to member picks the column of the table to check, so one loop serves all three
    // states of the window.
    const auto expectDialogs = [&](const char* what, std::pair<QString, QString> Case::*expected) {
        SCOPED_TRACE(what);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.action);
            const auto shown = dialogOf(c.action);
            EXPECT_EQ(shown.first.toStdString(), QDir((c.*expected).first).absolutePath().toStdString());
            // The dialog offers the open file's name.
            if (!(c.*expected).second.isEmpty()) {
                // Where no file is open the name is not compared, because a file dialog may then
                // report its current folder as the selection.
                EXPECT_EQ(shown.second.toStdString(), (c.*expected).second.toStdString());
            }
        }
    };

    expectDialogs("nothing open", &Case::nothingOpen);
    ASSERT_TRUE(window->saveProgram(program));
    ASSERT_TRUE(window->saveInstallation(installation));
    // The program's path is now learned from opening a file, while the installation's still comes
    // from saving one, so both ways of setting the path are covered.
    ASSERT_TRUE(window->newProgram());
    ASSERT_TRUE(window->openProgram(program));
    expectDialogs("a program and an installation open", &Case::bothOpen);
    ASSERT_TRUE(window->newInstallation());
    expectDialogs("a program and a new installation", &Case::programOnly);
}

// New installation stands on the tool bar beside Open installation: the
// installation open now, with whatever it holds unsaved, gives way to a new
// one, as it does to one opened, and the status bar no longer names the
// file it came from.
TEST_F(PendantWindowTest, NewInstallationOnTheToolBarReplacesTheOpenOne)
{
    const QList<QAction*> tools = child<QToolBar>("tlb_main")->actions();
    const int open = tools.indexOf(child<QAction>("act_open_installation"));
    // indexOf gives -1 for an action that is not on the bar, and 0 would leave no neighbour before
    // it; either would make the index below invalid.
    ASSERT_GT(open, 0);
    EXPECT_EQ(tools.at(open - 1), child<QAction>("act_new_installation"));
    EXPECT_EQ(child<QAction>("act_new_installation")->text(), QStringLiteral("New installation"));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("installation.json"));
    session.host().installationDataModel()->set("label", std::string("stored"));
    ASSERT_TRUE(window->saveInstallation(file));
    ASSERT_TRUE(window->openInstallation(file));
    // Three labels are in play: "stored" in the file, "edited, not saved" in the open model, and
    // "new" as the fallback for a model without a label. Reading "new" afterwards rules out both
    // the file and the old model.
    session.host().installationDataModel()->set("label", std::string("edited, not saved"));
    const auto before = session.host().installationNode();

    child<QAction>("act_new_installation")->trigger();
    EXPECT_NE(session.host().installationNode(), before);
    EXPECT_EQ(window->lastMessage(), QStringLiteral("A new installation is open."));
    EXPECT_EQ(window->statusBar()->currentMessage(), window->lastMessage());
    EXPECT_EQ(session.host().installationDataModel()->get("label", std::string("new")), "new");
    // The script page is looked at as well, to show that the script is made from the new
    // installation and not from the replaced one.
    child<QTabWidget>("tab_screens")->setCurrentWidget(child<QWidget>("wd_script_tab"));
    EXPECT_TRUE(child<QPlainTextEdit>("txe_script")->toPlainText().startsWith(QStringLiteral("fake_installation(new)")))
        << child<QPlainTextEdit>("txe_script")->toPlainText().toStdString();
}

TEST_F(PendantWindowTest, ScriptPageShowsTheRun)
{
    ASSERT_TRUE(window->insertNode("FakeMove"));
    increment();
    auto* tabs = child<QTabWidget>("tab_screens");
    tabs->setCurrentWidget(child<QWidget>("wd_script_tab"));
    // The installation's line comes before the program's. No label is set, so it reads "new", and
    // the single increment gives the move its 1.
    EXPECT_EQ(
        child<QPlainTextEdit>("txe_script")->toPlainText(), QStringLiteral("fake_installation(new)\nfake_move(1)\n"));
}

TEST_F(PendantWindowTest, InstallationScreenRefillsEachTimeItIsOpened)
{
    auto* tabs = child<QTabWidget>("tab_screens");
    // The installation page is already current after the fixture's setup, so selecting it directly
    // would change nothing. Leaving it first makes the return a second opening.
    tabs->setCurrentWidget(child<QWidget>("wd_script_tab"));
    tabs->setCurrentWidget(child<QWidget>("wd_installation_tab"));
    EXPECT_EQ(child<QLabel>("fake_installation_view")->text(), QStringLiteral("Fake installation, opened 2 times"));
}

TEST_F(PendantWindowTest, UnitSettingReachesTheScreens)
{
    ASSERT_TRUE(window->insertNode("FakeMove"));
    auto* unit = child<QLabel>("lbl_unit");
    auto* inch = child<QAction>("act_inch");
    EXPECT_EQ(unit->text(), QStringLiteral("unit mm, tcp up to 2 m/s"));

    // The action is a toggle: the first trigger goes from millimetres to inches and the second
    // goes back. The host's setting and the text on the open screen are checked both times, as
    // either could change without the other.
    inch->trigger();
    EXPECT_EQ(session.host().systemApi()->getUnitType(), tesk::velk_scope::SystemApi::INCH);
    EXPECT_EQ(unit->text(), QStringLiteral("unit inch, tcp up to 2 m/s")) << "the shown screen is refilled";
    inch->trigger();
    EXPECT_EQ(session.host().systemApi()->getUnitType(), tesk::velk_scope::SystemApi::MILLIMETER);
    EXPECT_EQ(unit->text(), QStringLiteral("unit mm, tcp up to 2 m/s"));
}

TEST_F(PendantWindowTest, TouchingARegisteredFieldOpensTheKeypad)
{
    ASSERT_TRUE(window->insertNode("FakeMove"));
    // Screens reach the keyboards through the robot interaction the host hands them.
    EXPECT_EQ(session.interaction().getKeyboardManager(), session.host().keyboardManager());
    auto* field = child<QLineEdit>("le_speed");
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("5"));

    QTest::mouseClick(field, Qt::LeftButton);
    // A closed keypad may be destroyed or just hidden. The guarded pointer turns null in the first
    // case, so the checks below accept both.
    QPointer<tesk::velk_scope::KeypadDialog> keypad;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<tesk::velk_scope::KeypadDialog*>(widget); dialog && dialog->isVisible())
                keypad = dialog;
        return !keypad.isNull();
    })) << "no keypad opened";

    struct Case
    {
        const char* entry;
        bool taken;
        const char* fieldText;
    };
    // The refused entry has to come first, because it keeps the keypad open for the second. 250
    // lies above the limit of 100, so the field keeps its 5; 42 is within 0 to 100 and replaces
    // it.
    for (const Case& c : {Case{"250", false, "5"}, Case{"42", true, "42"}}) {
        SCOPED_TRACE(c.entry);
        ASSERT_FALSE(keypad.isNull());
        keypad->setEntry(QString::fromLatin1(c.entry));
        keypad->confirm();
        EXPECT_EQ(field->text(), QString::fromLatin1(c.fieldText));
        if (c.taken) {
            EXPECT_TRUE(keypad.isNull() || !keypad->isVisible());
        } else {
            EXPECT_TRUE(keypad->isVisible()) << "a refused entry keeps the keypad open";
            EXPECT_EQ(keypad->message(), QStringLiteral("Error: The value is between 0 and 100."));
        }
    }

    // Escape closes a keypad left open by a refused entry, also from the
    // window below it, which has the keyboard (the keypad opens without
    // taking it): not the window's Stop, which Escape gives once no keypad
    // is open.
    int stops = 0;
    QObject::connect(child<QAction>("act_stop"), &QAction::triggered, [&stops] { ++stops; });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Destroys now whatever is waiting for deferred deletion, so that the search for a keypad
    // below does not come upon the one that has just closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(field, Qt::LeftButton);
    keypad = window->findChild<tesk::velk_scope::KeypadDialog*>();
    ASSERT_TRUE(keypad && keypad->isVisible());
    // Brings the keypad into the refused state again, still open with an entry the field did not
    // take, before Escape is pressed.
    keypad->setEntry(QStringLiteral("250"));
    keypad->confirm();
    ASSERT_TRUE(keypad->isVisible());
    test_support::pressAsTheWindowSystem(window->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(keypad.isNull() || !keypad->isVisible()) << "Escape left the keypad open";
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(field->text(), QStringLiteral("42"));
    // The same key to the same window now reaches Stop, as no keypad is left to take it: the count
    // goes from 0 to 1.
    test_support::pressAsTheWindowSystem(window->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(stops, 1);

    // Tests and scripts enter text by the same path, without the keypad.
    auto keyboards = session.host().keyboardManager();
    // The field's limits hold on this path too: -3 is below 0, so it is refused and the field
    // keeps 42, while 7 is taken.
    EXPECT_FALSE(keyboards->enterText(field, QStringLiteral("-3")));
    EXPECT_EQ(field->text(), QStringLiteral("42"));
    EXPECT_TRUE(keyboards->enterText(field, QStringLiteral("7")));
    EXPECT_EQ(field->text(), QStringLiteral("7"));
}

} // namespace
