#include "run_panel.h"

#include <QScrollBar>
#include <QTimer>

#include <velk_scope/reference_host.h>

#include "controller_script_client.h"
#include "device_service_wait.h"
#include "pendant_session.h"
#include "program_runner.h"
#include "run_end_line.h"
#include "tool_path_chart.h"

#include "ui_run_panel.h"

RunPanel::RunPanel(PendantSession* session, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_RunPanel>())
    , m_session(session)
    , m_controller(std::make_unique<ControllerScriptClient>())
    , m_follow(new QTimer(this))
    , m_followWait(new QTimer(this))
{
    ui->setupUi(this);
    m_chart = new ToolPathChart(ui->wd_chart);
    ui->vly_chart->addWidget(m_chart);
    ui->spl_run->setStretchFactor(0, 3);
    ui->spl_run->setStretchFactor(1, 1);
    m_follow->setInterval(100);
    connect(m_follow, &QTimer::timeout, this, &RunPanel::follow);
    m_followWait->setInterval(50);
    connect(m_followWait, &QTimer::timeout, this, &RunPanel::followDeviceServiceWait);
    noteComingRun();
    refreshCommands();
}

RunPanel::~RunPanel() = default;

void RunPanel::runProgram()
{
    if (!m_session)
        return;
    if (runUnderWay()) {
        // Goes on with the paused run: the controller calls the program's
        // resume hook (a weld strikes its arc again there) before the arm
        // moves on.
        if (canRun() && send(&ControllerScriptClient::play))
            refreshCommands();
        return;
    }
    // A refusal, or a stop before the run begins, must not leave the last
    // run's path and timeline to pass for this one's.
    forgetShownRun();
    noteComingRun();
    try {
        m_script = ProgramRunner::prepare(m_session->host());
        m_scriptLines = m_session->host().scriptLineNodes();
    } catch (const std::exception& error) {
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
        m_refusalShown = true;
        return;
    }
    m_deviceServiceWait = ProgramRunner::waitForDeviceService(m_session->host(), m_script);
    if (m_deviceServiceWait->done()) {
        followDeviceServiceWait();
        return;
    }
    ui->lbl_run_state->setText(tr("Waiting for weld_agent to be ready for the run..."));
    m_followWait->start();
    refreshCommands();
}

void RunPanel::followDeviceServiceWait()
{
    if (!m_deviceServiceWait || !m_deviceServiceWait->done())
        return;
    m_followWait->stop();
    const bool cancelled = m_deviceServiceWait->cancelled();
    const std::string refusal = ProgramRunner::refusal(*m_deviceServiceWait);
    m_deviceServiceWait.reset();
    if (cancelled || !refusal.empty()) {
        m_script.clear();
        ui->lbl_run_state->setText(cancelled ? tr("Stopped before the run began.") : QString::fromStdString(refusal));
        refreshCommands();
        emit runEnded();
        return;
    }
    play();
}

void RunPanel::play()
{
    const std::string script = std::move(m_script);
    m_script.clear();
    try {
        ProgramRunner::play(*m_controller, script, true);
    } catch (const std::exception& error) {
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
        refreshCommands();
        emit runEnded();
        return;
    }
    // The note speaks of this run from now on, whatever the root says later.
    m_runImitated = ProgramRunner::imitatesRun(m_session->host());
    noteDryRun(m_runImitated, tr("Imitate run is on: this run strikes no arc."));
    m_follow->start();
    showRun({{"state", "running"}}, nlohmann::json::array());
}

void RunPanel::pauseProgram()
{
    if (canPause() && send(&ControllerScriptClient::pause))
        refreshCommands();
}

void RunPanel::stopProgram()
{
    // Nothing has reached the controller yet: the wait ends, and with it
    // the run (its end is told from the event loop, as a run's end is).
    if (waitingForDeviceService()) {
        m_deviceServiceWait->cancel();
        return;
    }
    send(&ControllerScriptClient::stop);
}

bool RunPanel::send(void (ControllerScriptClient::*word)())
{
    try {
        (m_controller.get()->*word)();
    } catch (const std::exception& error) {
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
        return false;
    }
    m_wordPending = true;
    return true;
}

void RunPanel::follow()
{
    try {
        const nlohmann::json run = m_controller->run();
        const nlohmann::json events = m_controller->timeline();
        // The arm stands once the run is paused or over: a move cut short is
        // drawn to where it is, whatever the load on the machine did to the
        // move's timing.
        const bool halted = run.value("state", std::string()) == "paused" || ProgramRunner::ended(run);
        showRun(run, events, halted ? armPosition() : std::nullopt);
        if (ProgramRunner::ended(run))
            finishRun();
    } catch (const ControllerScriptClient::NoAnswerInTime& error) {
        // A controller that stands still for a while (or is swamped) still
        // has the run: it goes on or ends there, and Stop still reaches it.
        // Its end is told once the controller answers again.
        ui->lbl_run_state->setText(QString::fromStdString(ProgramRunner::stillFollowed(error.what())));
    } catch (const std::exception& error) {
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
        finishRun();
    }
}

std::optional<QPointF> RunPanel::armPosition()
{
    try {
        const std::vector<double> pose = m_controller->toolPose();
        return QPointF(pose[0] * 1000.0, pose[1] * 1000.0);
    } catch (const std::exception&) {
        // The picture then ends as the move's time reckons it.
        return std::nullopt;
    }
}

void RunPanel::finishRun()
{
    m_follow->stop();
    noteDryRun(m_runImitated, tr("Imitate run was on: this run struck no arc."));
    setRunState(std::string());
    emit runEnded();
}

bool RunPanel::runUnderWay() const
{
    return m_follow->isActive() || waitingForDeviceService();
}

bool RunPanel::waitingForDeviceService() const
{
    return m_deviceServiceWait != nullptr;
}

void RunPanel::setRunState(const std::string& state)
{
    if (state != m_runState)
        m_wordPending = false;
    m_runState = state;
    refreshCommands();
}

QString RunPanel::runCommandText() const
{
    return runUnderWay() && m_runState == "paused" ? tr("Resume") : tr("Run");
}

bool RunPanel::canRun() const
{
    if (!m_session)
        return false;
    return !runUnderWay() || (m_runState == "paused" && !m_wordPending);
}

bool RunPanel::canPause() const
{
    return runUnderWay() && m_runState == "running" && !m_wordPending;
}

void RunPanel::refreshCommands()
{
    ui->pbn_run->setText(runCommandText());
    ui->pbn_run->setEnabled(canRun());
    ui->pbn_pause->setEnabled(canPause());
    ui->pbn_stop->setEnabled(runUnderWay());
    emit commandsChanged();
}

void RunPanel::noteComingRun()
{
    const bool imitated = m_session && ProgramRunner::imitatesRun(m_session->host());
    noteDryRun(imitated, tr("Imitate run is on: a run moves the robot and strikes no arc."));
}

void RunPanel::noteDryRun(bool imitated, const QString& text)
{
    ui->lbl_dry_run->setText(imitated ? text : QString());
    ui->lbl_dry_run->setVisible(imitated);
}

void RunPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // "Imitate run" is switched on the root's screen, elsewhere in the
    // window, and so are the points a refused Run named taught.
    if (!m_runShown && !m_follow->isActive())
        noteComingRun();
    checkRefusalAgain();
}

void RunPanel::checkRefusalAgain()
{
    if (!m_refusalShown || !m_session || runUnderWay())
        return;
    try {
        ProgramRunner::prepare(m_session->host());
    } catch (const std::exception& error) {
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
        return;
    }
    // The refused Run left no run shown: the tab is as before any run.
    clear();
}

QString RunPanel::dryRunNote() const
{
    return ui->lbl_dry_run->isVisibleTo(this) ? ui->lbl_dry_run->text() : QString();
}

void RunPanel::clear()
{
    if (runUnderWay())
        return;
    ui->lbl_run_state->setText(tr("Not run yet"));
    forgetShownRun();
    noteComingRun();
}

void RunPanel::forgetShownRun()
{
    m_refusalShown = false;
    ui->txe_timeline->clear();
    m_chart->showMoves(nlohmann::json::array());
    m_scriptLines.reset();
    m_runShown = false;
}

void RunPanel::showRun(const nlohmann::json& run, const nlohmann::json& events, const std::optional<QPointF>& armAt)
{
    m_runShown = true;
    if (runUnderWay())
        setRunState(run.value("state", std::string()));
    if (ProgramRunner::ended(run)) {
        const nlohmann::json told = m_scriptLines ? RunEndLine::placed(*m_scriptLines, run) : run;
        ui->lbl_run_state->setText(outcomeSentence(told, events,
            m_session && m_scriptLines ? ProgramRunner::lineNode(m_session->host(), *m_scriptLines, told)
                                       : std::string()));
    }
    else
        ui->lbl_run_state->setText(
            tr("The program is %1.").arg(QString::fromStdString(run.value("state", std::string("?")))));
    // Follow the newest line unless the user has scrolled back to read.
    QScrollBar* scroll = ui->txe_timeline->verticalScrollBar();
    const bool atEnd = scroll->value() >= scroll->maximum();
    const int kept = scroll->value();
    QString text;
    for (const auto& event : events)
        text += QString::fromStdString(ProgramRunner::describe(event)) + QLatin1Char('\n');
    ui->txe_timeline->setPlainText(text);
    scroll->setValue(atEnd ? scroll->maximum() : kept);
    m_chart->showMoves(events, armAt);
}

QString RunPanel::outcomeSentence(const nlohmann::json& run, const nlohmann::json& events, const std::string& lineNode)
{
    // "The program finished after 31.7 s." for a person; the terminal's
    // line keeps the milliseconds.
    const QString time = QString::number(run.value("time", 0.0), 'f', 1);
    const std::string state = run.value("state", std::string("?"));
    if (state == "finished")
        return tr("The program finished after %1 s.").arg(time);
    QString text = tr("The program ended (%1)").arg(QString::fromStdString(state));
    const std::string reason = ProgramRunner::endReason(run, events);
    if (!reason.empty())
        text += QStringLiteral(": ") + QString::fromStdString(reason);
    const QString line = QString::number(run.value("line", 0));
    const std::string node = ProgramRunner::lineNodeNotSaid(reason, lineNode);
    if (run.value("line", 0) > 0)
        text += node.empty() ? tr(" on line %1").arg(line)
                             : tr(" on line %1 (%2)").arg(line, QString::fromStdString(node));
    return text + tr(" after %1 s.").arg(time);
}

QString RunPanel::stateText() const
{
    return ui->lbl_run_state->text();
}

QString RunPanel::timelineText() const
{
    return ui->txe_timeline->toPlainText();
}
