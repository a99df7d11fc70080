#pragma once

#include <QMainWindow>
#include <chrono>
#include <map>
#include <memory>
#include <string>

class NodeScreenHost;
class RunPanel;
class PendantSession;
class QTimer;
class QTreeWidgetItem;
class Ui_PendantWindow;

namespace tesk::velk_scope {
class TreeNode;
}

// The pendant's window: the installation screen, the program tree with its
// insert, remove, undo and redo commands, the selected node's screen, the
// robot script, and saving and loading of installations and programs.
//
// Closed while a program it started runs or is paused, the window stops the
// program first and closes once the run has ended, or after
// stopBeforeCloseLimit at the latest: the weld_agent that its session ends
// next is what the controller switches the welder off through at the end of
// the run.
class PendantWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kStopBeforeCloseLimit{15000};
    explicit PendantWindow(PendantSession& session, QWidget* parent = nullptr);
    ~PendantWindow() override;

    // Each answers false and says why in the status bar when it fails. The
    // installation and the program are not replaced while a run is under
    // way or paused.
    bool newInstallation();
    bool openInstallation(const QString& path);
    bool saveInstallation(const QString& path);
    bool newProgram();
    bool openProgram(const QString& path);
    bool saveProgram(const QString& path);
    // The files the pendant was started with (either may be empty): an
    // installation file that cannot be opened leaves a new installation in
    // its place, which is said on standard error and in the status bar,
    // beside what the program's opening says there.
    // False when a file given could not be opened (a new one is open in
    // its place).
    bool openStartFiles(const QString& installationFile, const QString& programFile);
    // Inserts a node of the type after the selected node (into the program's
    // end when none is selected) as one undoable step.
    bool insertNode(const std::string& typeName);
    bool removeSelectedNode();
    void undo();
    void redo();

    // Selects the node in the tree and shows its screen.
    void selectNode(const std::shared_ptr<tesk::velk_scope::TreeNode>& node);
    std::shared_ptr<tesk::velk_scope::TreeNode> selectedNode() const;
    NodeScreenHost& nodeScreens() { return *m_screens; }
    QString lastMessage() const { return m_lastMessage; }
    // The script as the Script page shows it.
    QString scriptText();
    // The Run page: runs the program on the controller and follows the run.
    RunPanel& runPanel() { return *m_runPanel; }
    // Run on the tool bar: the Run page, and the program played there, or
    // the paused run going on.
    void runProgram();
    // How long a close waits for a stopped run to end.
    void setStopBeforeCloseLimit(std::chrono::milliseconds limit) { m_stopBeforeCloseLimit = limit; }
    // Where the file dialogs open while no installation or program file is
    // open: the folder the pendant was started in, whose file names its
    // command line takes, rather than the pendant's own working folder.
    void setStartFolder(const QString& folder) { m_startFolder = folder; }
    // A close waits for the stopped run to end.
    bool stoppingToClose() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void on_pbn_insert_clicked();
    void on_pbn_remove_clicked();
    void on_act_new_program_triggered();
    void on_act_open_program_triggered();
    void on_act_save_program_triggered();
    void on_act_new_installation_triggered();
    void on_act_open_installation_triggered();
    void on_act_save_installation_triggered();
    void on_act_undo_triggered();
    void on_act_redo_triggered();
    void on_act_run_triggered();
    void on_act_pause_triggered();
    void on_act_stop_triggered();
    void on_act_inch_toggled(bool inch);
    void on_tab_screens_currentChanged(int index);
    void on_trw_program_itemSelectionChanged();

private:
    void attachInstallationScreen();
    // Another installation node stands in for the one before.
    void installationReplaced();
    // Refills the installation screen (the node's openView), and closes it
    // again (closeView) unless it is in sight: the installation reads the
    // welder through weld_agent only while the user sees it.
    void refillInstallationScreen();
    // The installation screen is shown and no run is under way: beside a
    // slow controller its readings would keep weld_agent from the run's
    // own calls.
    bool installationInSight() const;
    // Opens or closes the installation screen as the run comes or goes.
    void followRunForInstallation();
    void refreshTree();
    void refreshInsertableTypes();
    void refreshUndoActions();
    void refreshTitles();
    void report(const QString& message);
    // The window no larger than the room its screen has, and inside it.
    void fitIntoScreen();
    void stopRunBeforeClosing();
    // True, saying so, while a run is under way or paused.
    bool refusedDuringRun(const QString& what);
    static QString refusalDuringRun(const QString& what);
    // Why the installation screen shows no actual current or voltage while
    // a run is under way; the status bar says it until the run has ended.
    static QString noReadingsDuringRun();
    void closeWithoutWaiting();
    // What a file dialog opens on: `file` when one is open, else the folder
    // of `other`, else the start folder.
    QString dialogStart(const QString& file, const QString& other) const;
    // The window's own edits can mend what a refused Run named.
    void refreshRunRefusal();
    QTreeWidgetItem* addTreeItem(QTreeWidgetItem* parent, const std::shared_ptr<tesk::velk_scope::TreeNode>& node);

    std::unique_ptr<Ui_PendantWindow> ui;
    PendantSession& m_session;
    std::unique_ptr<NodeScreenHost> m_screens;
    RunPanel* m_runPanel = nullptr;
    std::map<QTreeWidgetItem*, std::shared_ptr<tesk::velk_scope::TreeNode>> m_items;
    QString m_lastMessage;
    bool m_selecting = false;
    bool m_refreshing = false;
    bool m_installationShown = true;
    // The installation screen is open (openView without closeView since).
    bool m_installationOpen = false;
    // Runs while a close waits for the stopped run to end.
    QTimer* m_stopBeforeClose = nullptr;
    std::chrono::milliseconds m_stopBeforeCloseLimit = kStopBeforeCloseLimit;
    bool m_closeWithoutWaiting = false;
    // The files open now, as they were last opened or saved; empty for a
    // new one.
    QString m_installationFile;
    QString m_programFile;
    QString m_startFolder;
    // The size the window gave itself, until someone else gives it one.
    QSize m_ownSize;
    bool m_shownOnce = false;
};
