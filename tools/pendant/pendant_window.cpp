#include "pendant_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <functional>
#include <utility>

#include <velk_scope/folder_node.h>

#include "foundation/shown_text.h"
#include "node_screen_host.h"
#include "pendant_session.h"
#include "run_panel.h"

#include "ui_pendant_window.h"

namespace {

using tesk::velk_scope::TreeNode;

QString nodeText(const std::shared_ptr<TreeNode>& tree)
{
    const auto node = tree->getProgramNode();
    if (const auto folder = std::dynamic_pointer_cast<tesk::velk_scope::FolderNode>(node))
        return ShownText::qText(folder->getFolderName());
    const QString type = QString::fromStdString(node->getTypeName());
    const auto contribution = node->getProgramNodeContribution();
    if (!contribution)
        return QObject::tr("%1 (no contribution)").arg(type);
    try {
        const std::string title = contribution->getTitle();
        return title.empty() ? type : QString::fromStdString(title);
    } catch (const std::exception&) {
        return type;
    }
}

// An undo step's name as a person reads it: the plug-in names its steps
// like identifiers ("set_arc_on_front_gas_supply_time_param").
QString readableActionName(const std::string& name)
{
    QString text = QString::fromStdString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Runs a host call; answers its failure's message, or an empty text.
QString attempt(const std::function<void()>& call)
{
    try {
        call();
        return QString();
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    }
}

} // namespace

PendantWindow::PendantWindow(PendantSession& session, QWidget* parent)
    : QMainWindow(parent)
    , ui(std::make_unique<Ui_PendantWindow>())
    , m_session(session)
{
    ui->setupUi(this);
    // The screens need the room; the tree needs only a column.
    ui->spl_main->setStretchFactor(0, 1);
    ui->spl_main->setStretchFactor(1, 3);
    ui->spl_main->setSizes({320, 960});
    setWindowTitle(tr("Pendant - %1").arg(QString::fromStdString(session.bundle().bundleName())));
    m_screens = std::make_unique<NodeScreenHost>(session.host(), ui->stk_node_screens, ui->lbl_node_message);
    session.host().setProgramChangedCallback([this] { refreshTree(); });
    // Teach dialogs belong to the window the user works in.
    session.interaction().setDialogParent(this);
    // The plug-in reads the controller's inputs (the torch buttons) in the
    // host's I/O model while the window is up.
    session.startIoMirror();

    // Data edits on a screen can make an undo step or rename a node at any
    // time; keep the commands and the tree's texts current without the
    // screens having to tell us.
    auto* editWatch = new QTimer(this);
    connect(editWatch, &QTimer::timeout, this, [this] {
        refreshUndoActions();
        refreshTitles();
    });
    editWatch->start(250);

    m_runPanel = new RunPanel(&session, ui->tab_screens);
    ui->tab_screens->addTab(m_runPanel, tr("Run"));
    m_stopBeforeClose = new QTimer(this);
    m_stopBeforeClose->setSingleShot(true);
    connect(m_stopBeforeClose, &QTimer::timeout, this, &PendantWindow::closeWithoutWaiting);
    // The tool bar's Run and Pause do what the Run tab's would.
    const auto followRunCommands = [this] {
        ui->act_run->setText(m_runPanel->runCommandText());
        ui->act_run->setEnabled(m_runPanel->canRun());
        ui->act_pause->setEnabled(m_runPanel->canPause());
        // The run's installation and program stay until it has ended; a
        // greyed command says why when the pointer rests on it.
        const bool replaceable = !m_runPanel->runUnderWay();
        const std::pair<QAction*, QString> replacing[] = {{ui->act_new_program, tr("A new program")},
            {ui->act_open_program, tr("Opening a program")}, {ui->act_new_installation, tr("A new installation")},
            {ui->act_open_installation, tr("Opening an installation")}};
        for (const auto& [action, what] : replacing) {
            action->setEnabled(replaceable);
            action->setStatusTip(replaceable ? QString() : refusalDuringRun(what));
        }
    };
    connect(m_runPanel, &RunPanel::commandsChanged, this, followRunCommands);
    connect(m_runPanel, &RunPanel::commandsChanged, this, &PendantWindow::followRunForInstallation);
    followRunCommands();
    connect(m_runPanel, &RunPanel::runEnded, this, [this] {
        // What held only while the run went is no longer so.
        if (m_lastMessage == noReadingsDuringRun()) {
            m_lastMessage.clear();
            statusBar()->clearMessage();
        }
        if (m_stopBeforeClose->isActive()) {
            m_stopBeforeClose->stop();
            close();
        }
    });
    ui->wd_program->setVisible(ui->tab_screens->currentWidget() != ui->wd_installation_tab);

    refreshInsertableTypes();
    refreshTree();
    refreshUndoActions();
    fitIntoScreen();
    m_ownSize = size();
}

PendantWindow::~PendantWindow()
{
    m_screens->leave();
    m_session.host().setProgramChangedCallback(nullptr);
    // Its end waits for the controller: the session waits for it beside
    // weld_agent's, not before it.
    m_session.stopIoMirror();
}

void PendantWindow::report(const QString& message)
{
    m_lastMessage = message;
    statusBar()->showMessage(message);
}

// --- size -------------------------------------------------------------------

void PendantWindow::fitIntoScreen()
{
    // The pendant's 1280x800 is more than a smaller screen has: a window
    // larger than the room would hide its right part and its status bar.
    // Once the window is shown, the window system's frame counts too.
    const QRect room = screen()->availableGeometry();
    const QSize fitted = size().boundedTo(room.size() - (frameGeometry().size() - size()));
    if (fitted != size())
        resize(fitted);
    const QRect outer = frameGeometry();
    const QPoint inside(std::max(room.left(), std::min(outer.left(), room.right() + 1 - outer.width())),
        std::max(room.top(), std::min(outer.top(), room.bottom() + 1 - outer.height())));
    if (inside != outer.topLeft())
        move(inside);
}

void PendantWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The frame is known once the window is shown; a size someone gave the
    // window after it was made is theirs to keep.
    if (!m_shownOnce && !event->spontaneous()) {
        m_shownOnce = true;
        QTimer::singleShot(0, this, [this] {
            if (size() == m_ownSize)
                fitIntoScreen();
        });
    }
}

// --- closing ----------------------------------------------------------------

void PendantWindow::closeEvent(QCloseEvent* event)
{
    // A program left running would go on without weld_agent, which the
    // session ends after the window: its next welder call would fail and
    // the controller's switch-off at the end of the run could no longer
    // reach the welder. A second close while the stop is under way waits
    // for it too.
    if (!m_closeWithoutWaiting && (m_stopBeforeClose->isActive() || m_runPanel->runUnderWay())) {
        event->ignore();
        stopRunBeforeClosing();
        return;
    }
    QMainWindow::closeEvent(event);
}

void PendantWindow::stopRunBeforeClosing()
{
    if (m_stopBeforeClose->isActive())
        return;
    m_session.interaction().stopMotion();
    m_runPanel->stopProgram();
    report(tr("Stopping the program; the window closes once its run has ended."));
    m_stopBeforeClose->start(m_stopBeforeCloseLimit);
}

void PendantWindow::closeWithoutWaiting()
{
    const QString message = tr("The program did not end within %1 s of Stop; the window closes all the same.")
                                .arg(std::chrono::duration<double>(m_stopBeforeCloseLimit).count());
    report(message);
    qWarning().noquote() << "pendant:" << message;
    m_closeWithoutWaiting = true;
    close();
}

bool PendantWindow::stoppingToClose() const
{
    return m_stopBeforeClose->isActive();
}

bool PendantWindow::refusedDuringRun(const QString& what)
{
    // A new installation ends the weld_agent the run welds through, and a
    // new program leaves the run without the tree the Run tab draws it by:
    // the arm would go on along the beads with nothing welding them.
    if (!m_runPanel->runUnderWay())
        return false;
    report(refusalDuringRun(what));
    return true;
}

QString PendantWindow::refusalDuringRun(const QString& what)
{
    return tr("%1 is refused while a program runs or is paused: stop it first.").arg(what);
}

QString PendantWindow::noReadingsDuringRun()
{
    return tr("While a program runs the installation screen reads no actual current or voltage: weld_agent answers "
              "the run's calls first.");
}

// --- installation -----------------------------------------------------------

void PendantWindow::attachInstallationScreen()
{
    auto& host = m_session.host();
    const auto node = host.installationNode();
    const auto view = host.installationView();
    if (!node || !view) {
        ui->lbl_installation_message->setText(node ? tr("The installation node has no screen.")
                                                   : tr("The installation service made no installation node."));
        ui->lbl_installation_message->show();
        return;
    }
    ui->lbl_installation_message->clear();
    ui->lbl_installation_message->hide();
    const QString problem
        = attempt([&] { view->buildUi(reinterpret_cast<long>(ui->wd_installation_container), node); });
    if (!problem.isEmpty()) {
        ui->lbl_installation_message->setText(tr("The installation screen failed: %1").arg(problem));
        ui->lbl_installation_message->show();
        return;
    }
    refillInstallationScreen();
}

void PendantWindow::refillInstallationScreen()
{
    const auto node = m_session.host().installationNode();
    if (!node)
        return;
    const QString problem = attempt([&] { node->openView(); });
    if (!problem.isEmpty()) {
        ui->lbl_installation_message->setText(tr("The installation screen failed: %1").arg(problem));
        ui->lbl_installation_message->show();
    }
    m_installationOpen = true;
    if (!installationInSight()) {
        attempt([&] { node->closeView(); });
        m_installationOpen = false;
    }
}

bool PendantWindow::installationInSight() const
{
    return ui->tab_screens->currentWidget() == ui->wd_installation_tab && !m_runPanel->runUnderWay();
}

void PendantWindow::followRunForInstallation()
{
    const auto node = m_session.host().installationNode();
    if (!node || m_installationOpen == installationInSight())
        return;
    if (m_installationOpen) {
        attempt([&] { node->closeView(); });
        m_installationOpen = false;
    } else {
        refillInstallationScreen();
    }
}

void PendantWindow::installationReplaced()
{
    attachInstallationScreen();
    // The open program screen shows and drives what the installation it
    // read when it opened held: the weld root's screen lights the arc
    // display through that installation's connection, which went with it.
    m_screens->reopen();
    // The run shown was made with the installation before.
    m_runPanel->installationReplaced();
    // A weld_agent that had ended is started again with the installation.
    refreshRunRefusal();
}

bool PendantWindow::newInstallation()
{
    if (refusedDuringRun(tr("A new installation")))
        return false;
    const QString problem = attempt([&] { m_session.host().createInstallation(); });
    if (!problem.isEmpty()) {
        report(tr("Cannot create the installation: %1").arg(problem));
        return false;
    }
    m_installationFile.clear();
    installationReplaced();
    // The installation a file gave is gone: the status bar no longer names it.
    report(tr("A new installation is open."));
    return true;
}

bool PendantWindow::openInstallation(const QString& path)
{
    if (refusedDuringRun(tr("Opening an installation")))
        return false;
    const auto screenBefore = m_session.host().installationView();
    const QString problem = attempt([&] { m_session.host().loadInstallation(path.toStdString()); });
    if (!problem.isEmpty()) {
        // A refused file can leave the installation before in a new screen.
        if (m_session.host().installationView() != screenBefore)
            installationReplaced();
        report(problem);
        return false;
    }
    m_installationFile = path;
    installationReplaced();
    report(tr("Installation loaded from %1").arg(path));
    return true;
}

bool PendantWindow::saveInstallation(const QString& path)
{
    const QString problem = attempt([&] { m_session.host().saveInstallation(path.toStdString()); });
    report(problem.isEmpty() ? tr("Installation saved to %1").arg(path) : problem);
    if (problem.isEmpty())
        m_installationFile = path;
    return problem.isEmpty();
}

bool PendantWindow::openStartFiles(const QString& installationFile, const QString& programFile)
{
    QString notice;
    bool opened = true;
    if (!installationFile.isEmpty() && !openInstallation(installationFile)) {
        notice = tr("The installation could not be opened (%1); a new installation is open in its place.")
                     .arg(m_lastMessage);
        qWarning().noquote() << "pendant:" << notice;
    }
    if (installationFile.isEmpty() || !notice.isEmpty())
        newInstallation();
    // A program file that cannot be opened leaves the new program the
    // window starts with, and says so where the installation's says it.
    if (!programFile.isEmpty() && !openProgram(programFile)) {
        report(tr("The program could not be opened (%1); a new program is open in its place.").arg(m_lastMessage));
        qWarning().noquote() << "pendant:" << m_lastMessage;
        opened = false;
    }
    // What the program's opening says must not hide that the installation
    // the user asked for is not the one open.
    if (!notice.isEmpty()) {
        report(programFile.isEmpty() ? notice : tr("%1 %2").arg(notice, m_lastMessage));
        opened = false;
    }
    return opened;
}

// --- program ----------------------------------------------------------------

bool PendantWindow::newProgram()
{
    if (refusedDuringRun(tr("A new program")))
        return false;
    m_screens->leave();
    m_runPanel->clear();
    const QString problem = attempt([&] { m_session.host().newProgram(); });
    if (!problem.isEmpty()) {
        report(problem);
        return false;
    }
    m_programFile.clear();
    // The program a file gave is gone: the status bar no longer names it.
    report(tr("A new program is open."));
    return true;
}

bool PendantWindow::openProgram(const QString& path)
{
    if (refusedDuringRun(tr("Opening a program")))
        return false;
    m_screens->leave();
    m_runPanel->clear();
    const QString problem = attempt([&] { m_session.host().loadProgram(path.toStdString()); });
    report(problem.isEmpty() ? tr("Program loaded from %1").arg(path) : problem);
    if (problem.isEmpty())
        m_programFile = path;
    return problem.isEmpty();
}

bool PendantWindow::saveProgram(const QString& path)
{
    const QString problem = attempt([&] { m_session.host().saveProgram(path.toStdString()); });
    report(problem.isEmpty() ? tr("Program saved to %1").arg(path) : problem);
    if (problem.isEmpty())
        m_programFile = path;
    return problem.isEmpty();
}

bool PendantWindow::insertNode(const std::string& typeName)
{
    auto& host = m_session.host();
    const auto program = host.programModel();
    const auto selected = selectedNode();
    std::shared_ptr<TreeNode> inserted;
    // The undo step names the node as the user knows it.
    QString title = QString::fromStdString(typeName);
    const int typeIndex = ui->cmb_node_type->findData(title);
    if (typeIndex >= 0)
        title = ui->cmb_node_type->itemText(typeIndex);
    const QString problem = attempt([&] {
        host.undoStack()->recordChanges(tr("insert %1").arg(title).toStdString(), [&] {
            auto node = program->getProgramNodeFactory()->createUserProgramNode(typeName);
            if (selected && selected->getParent())
                inserted = selected->getParent()->insertChildAfter(selected, node);
            else
                inserted = program->getRootTreeNode()->addChild(node);
        });
    });
    if (!problem.isEmpty()) {
        if (typeIndex >= 0)
            title = tr("%1 (%2)").arg(title, QString::fromStdString(typeName));
        report(tr("Cannot insert %1: %2").arg(title, problem));
        return false;
    }
    refreshTree();
    selectNode(inserted);
    return true;
}

bool PendantWindow::removeSelectedNode()
{
    const auto selected = selectedNode();
    if (!selected || !selected->getParent())
        return false;
    m_screens->leave();
    const QString problem = attempt([&] {
        m_session.host().undoStack()->recordChanges(tr("remove %1").arg(nodeText(selected)).toStdString(),
            [&] { selected->getParent()->removeChild(selected); });
    });
    if (!problem.isEmpty())
        report(tr("Cannot remove the node: %1").arg(problem));
    refreshTree();
    return problem.isEmpty();
}

void PendantWindow::undo()
{
    const QString problem = attempt([&] { m_session.host().undoStack()->undo(); });
    if (!problem.isEmpty())
        report(tr("Undo failed: %1").arg(problem));
    refreshTree();
    m_screens->reopen();
    refreshUndoActions();
    refreshRunRefusal();
}

void PendantWindow::redo()
{
    const QString problem = attempt([&] { m_session.host().undoStack()->redo(); });
    if (!problem.isEmpty())
        report(tr("Redo failed: %1").arg(problem));
    refreshTree();
    m_screens->reopen();
    refreshUndoActions();
    refreshRunRefusal();
}

void PendantWindow::refreshRunRefusal()
{
    // Shown again, the tab looks for itself.
    if (ui->tab_screens->currentWidget() == m_runPanel)
        m_runPanel->checkRefusalAgain();
}

// --- tree -------------------------------------------------------------------

QTreeWidgetItem* PendantWindow::addTreeItem(QTreeWidgetItem* parent, const std::shared_ptr<TreeNode>& node)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui->trw_program);
    item->setText(0, nodeText(node));
    if (node->isSuppressed())
        item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    m_items[item] = node;
    for (const auto& child : node->getChildren())
        addTreeItem(item, child);
    return item;
}

void PendantWindow::refreshTree()
{
    const auto keep = selectedNode();
    m_refreshing = true;
    ui->trw_program->clear();
    m_items.clear();
    const auto root = m_session.host().programModel()->getRootTreeNode();
    for (const auto& child : root->getChildren())
        addTreeItem(nullptr, child);
    ui->trw_program->expandAll();

    // The tree often changes under an open screen (a screen adds children,
    // undo, redo): keep showing the same node without closing its screen.
    bool stillThere = false;
    for (const auto& [item, node] : m_items) {
        if (node == keep) {
            ui->trw_program->setCurrentItem(item);
            stillThere = true;
        }
    }
    m_refreshing = false;
    if (keep && !stillThere)
        m_screens->leave();
    refreshInsertableTypes();
}

void PendantWindow::refreshTitles()
{
    for (const auto& [item, node] : m_items) {
        const QString text = nodeText(node);
        if (item->text(0) != text)
            item->setText(0, text);
    }
}

std::shared_ptr<TreeNode> PendantWindow::selectedNode() const
{
    const auto found = m_items.find(ui->trw_program->currentItem());
    return found == m_items.end() ? nullptr : found->second;
}

void PendantWindow::selectNode(const std::shared_ptr<TreeNode>& node)
{
    for (const auto& [item, tree] : m_items) {
        if (tree == node) {
            ui->trw_program->setCurrentItem(item);
            return;
        }
    }
}

void PendantWindow::refreshInsertableTypes()
{
    // New nodes go beside the selected one, so its parent decides what fits.
    // A host node (a folder, a loop) has no rules of its own: the nearest
    // plug-in node above it decides, so that a bind folder takes no more than
    // its weld start does.
    const auto selected = selectedNode();
    std::vector<tesk::velk_scope::ReferenceHost::ProgramNodeType> types;
    const QString problem = attempt([&] { types = m_session.programNodeTypes(); });
    if (!problem.isEmpty())
        report(problem);
    const tesk::velk_scope::ReferenceHost::ProgramNodeType* parentInfo = nullptr;
    for (auto ancestor = selected ? selected->getParent() : nullptr; ancestor && !parentInfo;
         ancestor = ancestor->getParent()) {
        const auto programNode = ancestor->getProgramNode();
        const std::string typeName = programNode ? programNode->getTypeName() : std::string();
        for (const auto& type : types)
            if (type.typeName == typeName)
                parentInfo = &type;
    }

    const QVariant previous = ui->cmb_node_type->currentData();
    ui->cmb_node_type->clear();
    for (const auto& type : types) {
        if (!type.configuration->isUserInsertable())
            continue;
        if (parentInfo) {
            const auto& config = *parentInfo->configuration;
            if (!config.isChildrenAllowed())
                continue;
            const auto& allowed = config.getChildrenAllowedOnly();
            if (config.isChildrenRestricted() && std::find(allowed.begin(), allowed.end(), type.id) == allowed.end())
                continue;
        }
        ui->cmb_node_type->addItem(QString::fromStdString(type.title), QString::fromStdString(type.typeName));
    }
    const int index = ui->cmb_node_type->findData(previous);
    if (index >= 0)
        ui->cmb_node_type->setCurrentIndex(index);
    ui->pbn_insert->setEnabled(ui->cmb_node_type->count() > 0);
    ui->pbn_remove->setEnabled(selected != nullptr);
}

void PendantWindow::refreshUndoActions()
{
    const auto undo = m_session.host().undoStack();
    ui->act_undo->setEnabled(undo->canUndo());
    ui->act_redo->setEnabled(undo->canRedo());
    // Short labels keep the tool bar from overflowing; the tooltip says what
    // would be undone.
    ui->act_undo->setToolTip(
        undo->canUndo() ? tr("Undo: %1").arg(readableActionName(undo->undoActionName())) : tr("Nothing to undo"));
    ui->act_redo->setToolTip(
        undo->canRedo() ? tr("Redo: %1").arg(readableActionName(undo->redoActionName())) : tr("Nothing to redo"));
}

QString PendantWindow::scriptText()
{
    QString text;
    const QString problem = attempt([&] { text = QString::fromStdString(m_session.host().generateScript()); });
    if (!problem.isEmpty())
        text = tr("The script cannot be written: %1").arg(problem);
    ui->txe_script->setPlainText(text);
    return text;
}

// --- slots ------------------------------------------------------------------

void PendantWindow::on_trw_program_itemSelectionChanged()
{
    if (m_refreshing)
        return;
    // The screen of the newly selected node opens below: no refresh of the
    // old one on the way.
    m_selecting = true;
    ui->tab_screens->setCurrentWidget(ui->wd_node_tab);
    m_selecting = false;
    m_screens->show(selectedNode());
    refreshInsertableTypes();
}

void PendantWindow::on_pbn_insert_clicked()
{
    const QString typeName = ui->cmb_node_type->currentData().toString();
    if (!typeName.isEmpty())
        insertNode(typeName.toStdString());
}

void PendantWindow::on_pbn_remove_clicked()
{
    removeSelectedNode();
}

void PendantWindow::on_act_new_program_triggered()
{
    newProgram();
}

QString PendantWindow::dialogStart(const QString& file, const QString& other) const
{
    // The pendant works in its own folder, where the plug-in keeps its
    // settings: the user's files are elsewhere.
    if (!file.isEmpty())
        return file;
    if (!other.isEmpty())
        return QFileInfo(other).absolutePath();
    return m_startFolder;
}

void PendantWindow::on_act_open_program_triggered()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open program"), dialogStart(m_programFile, m_installationFile), tr("Programs (*.json)"));
    if (!path.isEmpty())
        openProgram(path);
}

void PendantWindow::on_act_save_program_triggered()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save program"), dialogStart(m_programFile, m_installationFile), tr("Programs (*.json)"));
    if (!path.isEmpty())
        saveProgram(path);
}

void PendantWindow::on_act_new_installation_triggered()
{
    newInstallation();
}

void PendantWindow::on_act_open_installation_triggered()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Open installation"), dialogStart(m_installationFile, m_programFile), tr("Installations (*.json)"));
    if (!path.isEmpty())
        openInstallation(path);
}

void PendantWindow::on_act_save_installation_triggered()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save installation"), dialogStart(m_installationFile, m_programFile), tr("Installations (*.json)"));
    if (!path.isEmpty())
        saveInstallation(path);
}

void PendantWindow::on_act_undo_triggered()
{
    undo();
}

void PendantWindow::on_act_redo_triggered()
{
    redo();
}

void PendantWindow::runProgram()
{
    ui->tab_screens->setCurrentWidget(m_runPanel);
    m_runPanel->runProgram();
}

void PendantWindow::on_act_run_triggered()
{
    runProgram();
}

void PendantWindow::on_act_pause_triggered()
{
    m_runPanel->pauseProgram();
}

void PendantWindow::on_act_stop_triggered()
{
    // Whatever moves the robot: a hand-held move or jog, and the program.
    m_session.interaction().stopMotion();
    m_runPanel->stopProgram();
}

void PendantWindow::on_act_inch_toggled(bool inch)
{
    m_session.host().systemApi()->setUnitType(
        inch ? tesk::velk_scope::SystemApi::INCH : tesk::velk_scope::SystemApi::MILLIMETER);
    // Screens read the unit when they fill their fields.
    m_screens->reopen();
    refillInstallationScreen();
}

void PendantWindow::on_tab_screens_currentChanged(int index)
{
    QWidget* page = ui->tab_screens->widget(index);
    // The installation screen refills each time it is opened, like on a
    // real pendant; it reads the welder only while it is in sight.
    if (const auto node = m_session.host().installationNode()) {
        if (page == ui->wd_installation_tab) {
            refillInstallationScreen();
            if (m_runPanel->runUnderWay())
                report(noReadingsDuringRun());
        } else if (m_installationOpen) {
            attempt([&] { node->closeView(); });
            m_installationOpen = false;
        }
    }
    m_installationShown = page == ui->wd_installation_tab;
    // The installation screen needs the window's whole width, and the
    // program tree has nothing to offer it.
    ui->wd_program->setVisible(!m_installationShown);
    // Back on the node's screen after changing something elsewhere (a
    // process row on the installation, say): it shows what holds now, as a
    // host refreshes a screen when the user returns to the program.
    if (page == ui->wd_node_tab && !m_selecting)
        m_screens->reopen();
    if (page == ui->wd_script_tab)
        scriptText();
}
