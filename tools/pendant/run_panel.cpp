#include "run_panel.h"

#include <QScrollBar>
#include <QStringList>
#include <QTimer>

#include <velk_scope/reference_host.h>

#include "background_calls.h"
#include "controller_script_client.h"
#include "device_service_wait.h"
#include "pendant_session.h"
#include "program_runner.h"
#include "run_end_line.h"
#include "tool_path_chart.h"

#include "ui_run_panel.h"

// A look at the run followed: its state, the timeline events from the
// index asked for on, and where the arm stands once it halts; or why the
// controller gave none.
struct RunPanel::Look
{
    nlohmann::json run;
    nlohmann::json events;
    std::optional<QPointF> armAt;
    // The controller has not answered in time, and may well answer later.
    std::string unanswered;
    std::string failure;
};

namespace {

// How the weld program's checked proxy begins the end of a run whose welder
// another client of weld_agent selected anew under it.
const char* const kWelderChangedMidSeam = "the welder was changed mid-seam: ";

bool endedByAChangeOfWelder(const std::string& reason)
{
    return reason.rfind(kWelderChangedMidSeam, 0) == 0;
}

// Where the arm stands, as the controller reports it (millimetres seen from
// above); none when it does not.
std::optional<QPointF> armPosition(ControllerScriptClient& controller)
{
    try {
        const std::vector<double> pose = controller.toolPose();
        return QPointF(pose[0] * 1000.0, pose[1] * 1000.0);
    } catch (const std::exception&) {
        // The picture then ends as the move's time reckons it.
        return std::nullopt;
    }
}

} // namespace

RunPanel::RunPanel(PendantSession* session, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_RunPanel>())
    , m_session(session)
    , m_controller(std::make_unique<ControllerScriptClient>())
    , m_wordSender(std::make_unique<ControllerScriptClient>())
    , m_calls(std::make_unique<BackgroundCalls>([controller = m_controller.get()] { controller->cut(); }))
    , m_words(std::make_unique<BackgroundCalls>())
    , m_follow(new QTimer(this))
    , m_followWait(new QTimer(this))
    , m_events(nlohmann::json::array())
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

RunPanel::~RunPanel()
{
    // A call still waiting for the controller is cut: nothing is left to
    // show its answer.
    m_calls.reset();
    m_words.reset();
}

void RunPanel::runProgram()
{
    if (!m_session)
        return;
    if (runUnderWay()) {
        // Goes on with the paused run: the controller calls the program's
        // resume hook (a weld strikes its arc again there) before the arm
        // moves on.
        if (canRun()) {
            send(&ControllerScriptClient::play);
            refreshCommands();
        }
        return;
    }
    // A run that ended before the program's end is not gone on with: Run
    // plays the program again from its beginning (the welder's start-up,
    // back to the safe point), and the tab says so while the new run goes.
    m_newRunNote = m_endedBeforeItsEnd.empty()
        ? QString()
        : tr("This is a new run from the program's beginning: the last one ended (%1).")
              .arg(QString::fromStdString(m_endedBeforeItsEnd));
    // A refusal, or a stop before the run begins, must not leave the last
    // run's path and timeline to pass for this one's.
    forgetShownRun();
    noteComingRun();
    try {
        m_script = ProgramRunner::prepare(m_session->host());
        m_scriptLines = m_session->host().scriptLineNodes();
        // As the script was written.
        m_runImitated = ProgramRunner::imitatesRun(m_session->host());
    } catch (const std::exception& error) {
        m_newRunNote.clear();
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
        m_refusalShown = true;
        return;
    }
    m_deviceServiceWait = ProgramRunner::waitForDeviceService(m_session->host(), m_script);
    if (m_deviceServiceWait->done()) {
        followDeviceServiceWait();
        return;
    }
    showRunUnderWay(tr("Waiting for weld_agent to be ready for the run..."));
    m_followWait->start();
    refreshCommands();
}

void RunPanel::followDeviceServiceWait()
{
    if (!m_deviceServiceWait)
        return;
    if (!m_deviceServiceWait->done()) {
        // Beside a slow controller weld_agent registers its welder's
        // signals over minutes: the tab says how far it has come.
        const QString progress = QString::fromStdString(m_deviceServiceWait->progress());
        if (!progress.isEmpty())
            showRunUnderWay(tr("Waiting for weld_agent to be ready for the run: %1...").arg(progress));
        return;
    }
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
    auto script = std::make_shared<const std::string>(std::move(m_script));
    m_script.clear();
    m_handingOver = true;
    m_stopAsked = false;
    m_stopping = false;
    m_playWanted = std::make_shared<std::atomic<bool>>(true);
    showRunUnderWay(tr("Handing the program to the controller..."));
    refreshCommands();
    struct Handed
    {
        std::string failure;
        bool played = false;
    };
    ControllerScriptClient& controller = *m_controller;
    m_calls->call<Handed>(
        [&controller, script, wanted = m_playWanted] {
            Handed handed;
            try {
                handed.played = ProgramRunner::play(controller, *script, true, [wanted] { return wanted->load(); });
            } catch (const std::exception& error) {
                handed.failure = error.what();
            }
            return handed;
        },
        [this](Handed handed) { played(handed.failure, handed.played); });
}

void RunPanel::played(const std::string& failure, bool wasPlayed)
{
    m_handingOver = false;
    if (!failure.empty() || !wasPlayed) {
        ui->lbl_run_state->setText(
            failure.empty() ? tr("Stopped before the run began.") : QString::fromStdString(failure));
        refreshCommands();
        emit runEnded();
        return;
    }
    // The note speaks of this run from now on, whatever the root says later.
    noteDryRun(m_runImitated, tr("Imitate run is on: this run strikes no arc."));
    m_follow->start();
    showRun({{"state", "running"}}, nlohmann::json::array());
    // A Stop that came as the program was played reaches it now.
    if (m_stopAsked)
        sendStop();
}

void RunPanel::pauseProgram()
{
    if (canPause()) {
        send(&ControllerScriptClient::pause);
        refreshCommands();
    }
}

void RunPanel::stopProgram()
{
    // Nothing has reached the controller yet: the wait ends, and with it
    // the run (its end is told from the event loop, as a run's end is).
    if (waitingForDeviceService()) {
        m_deviceServiceWait->cancel();
        return;
    }
    // The script is on its way: it is not played.
    if (m_handingOver) {
        m_stopAsked = true;
        m_playWanted->store(false);
        return;
    }
    // A run started elsewhere is stopped all the same.
    if (!runUnderWay()) {
        send(&ControllerScriptClient::stop);
        return;
    }
    // One stop on its way at a time; once the controller has it, Stop (on
    // the tool bar, Escape) sends it again.
    if (!m_stopWordPending)
        sendStop();
}

void RunPanel::sendStop()
{
    // Said at once, whenever the controller takes the stop: beside one
    // that stands still, the run's state would say "running" until then,
    // with Pause at hand.
    m_stopping = true;
    m_stopWordPending = true;
    send(&ControllerScriptClient::stop, [this](bool sent) {
        m_stopWordPending = false;
        // Not sent: the run goes on as it did, and Stop can be tried again.
        if (!sent)
            m_stopping = false;
        refreshCommands();
    });
    showRunUnderWay(stoppingText());
    refreshCommands();
}

QString RunPanel::stoppingText() const
{
    return tr("Stopping the program...");
}

void RunPanel::send(void (ControllerScriptClient::*word)(), std::function<void(bool sent)> answered)
{
    m_wordPending = true;
    ControllerScriptClient& sender = *m_wordSender;
    m_words->call<std::string>(
        [&sender, word] {
            try {
                (sender.*word)();
                return std::string();
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [this, answered = std::move(answered)](std::string failure) {
            if (answered)
                answered(failure.empty());
            if (failure.empty())
                return;
            m_wordPending = false;
            ui->lbl_run_state->setText(QString::fromStdString(failure));
            refreshCommands();
        });
}

void RunPanel::follow()
{
    // One look at a time: beside a slow controller looks would pile up.
    if (m_calls->busy())
        return;
    ControllerScriptClient& controller = *m_controller;
    const std::size_t from = m_events.size();
    m_calls->call<Look>(
        [&controller, from] {
            Look look;
            try {
                look.run = controller.run();
                look.events = controller.timeline(from);
                // The arm stands once the run is paused or over: a move cut
                // short is drawn to where it is, whatever the load on the
                // machine did to the move's timing.
                if (look.run.value("state", std::string()) == "paused" || ProgramRunner::ended(look.run))
                    look.armAt = armPosition(controller);
            } catch (const ControllerScriptClient::NoAnswerInTime& error) {
                look.unanswered = error.what();
            } catch (const std::exception& error) {
                look.failure = error.what();
            }
            return look;
        },
        [this](Look look) { followed(look); });
}

void RunPanel::followed(const Look& look)
{
    // The run was let go meanwhile.
    if (!m_follow->isActive())
        return;
    if (!look.unanswered.empty()) {
        // A controller that stands still for a while (or is swamped) still
        // has the run: it goes on or ends there, and Stop still reaches it.
        // Its end is told once the controller answers again.
        const QString unanswered = QString::fromStdString(ProgramRunner::stillFollowed(look.unanswered));
        ui->lbl_run_state->setText(m_stopping ? tr("Stopping the program: %1.").arg(unanswered) : unanswered);
        return;
    }
    if (!look.failure.empty()) {
        ui->lbl_run_state->setText(QString::fromStdString(look.failure));
        finishRun();
        return;
    }
    m_runShown = true;
    appendEvents(look.events);
    if (!look.events.empty() || look.armAt)
        m_chart->showMoves(m_events, look.armAt);
    showState(look.run);
    if (ProgramRunner::ended(look.run))
        finishRun();
}

void RunPanel::finishRun()
{
    m_follow->stop();
    m_stopping = false;
    noteDryRun(m_runImitated, tr("Imitate run was on: this run struck no arc."));
    setRunState(std::string());
    emit runEnded();
}

bool RunPanel::runUnderWay() const
{
    return m_follow->isActive() || waitingForDeviceService() || m_handingOver;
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
    return !runUnderWay() || (m_runState == "paused" && !m_wordPending && !m_stopping);
}

bool RunPanel::canPause() const
{
    return runUnderWay() && m_runState == "running" && !m_wordPending && !m_stopping;
}

bool RunPanel::canStop() const
{
    return runUnderWay() && !m_stopping;
}

void RunPanel::refreshCommands()
{
    ui->pbn_run->setText(runCommandText());
    ui->pbn_run->setEnabled(canRun());
    ui->pbn_pause->setEnabled(canPause());
    ui->pbn_stop->setEnabled(canStop());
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

void RunPanel::installationReplaced()
{
    if (!m_refusalShown)
        clear();
}

void RunPanel::forgetShownRun()
{
    m_refusalShown = false;
    m_endedBeforeItsEnd.clear();
    m_events = nlohmann::json::array();
    ui->txe_timeline->clear();
    m_chart->showMoves(nlohmann::json::array());
    m_scriptLines.reset();
    m_runShown = false;
}

void RunPanel::showRun(const nlohmann::json& run, const nlohmann::json& events, const std::optional<QPointF>& armAt)
{
    m_runShown = true;
    m_events = nlohmann::json::array();
    ui->txe_timeline->clear();
    appendEvents(events);
    m_chart->showMoves(m_events, armAt);
    showState(run);
}

void RunPanel::showState(const nlohmann::json& run)
{
    if (runUnderWay())
        setRunState(run.value("state", std::string()));
    if (ProgramRunner::ended(run)) {
        m_newRunNote.clear();
        const std::string state = run.value("state", std::string());
        m_endedBeforeItsEnd = state == "finished" ? std::string() : state;
        const nlohmann::json told = m_scriptLines ? RunEndLine::placed(*m_scriptLines, run) : run;
        ui->lbl_run_state->setText(outcomeSentence(told, m_events,
            m_session && m_scriptLines ? ProgramRunner::lineNode(m_session->host(), *m_scriptLines, told)
                                       : std::string()));
    } else if (m_stopping)
        showRunUnderWay(stoppingText());
    else
        showRunUnderWay(tr("The program is %1.").arg(QString::fromStdString(run.value("state", std::string("?")))));
}

void RunPanel::showRunUnderWay(const QString& text)
{
    ui->lbl_run_state->setText(m_newRunNote.isEmpty() ? text : tr("%1 %2").arg(text, m_newRunNote));
}

void RunPanel::appendEvents(const nlohmann::json& events)
{
    if (events.empty())
        return;
    // Follow the newest line unless the user has scrolled back to read.
    QScrollBar* scroll = ui->txe_timeline->verticalScrollBar();
    const bool atEnd = scroll->value() >= scroll->maximum();
    const int kept = scroll->value();
    QStringList lines;
    for (const auto& event : events) {
        lines << QString::fromStdString(ProgramRunner::describe(event));
        m_events.push_back(event);
    }
    ui->txe_timeline->appendPlainText(lines.join(QLatin1Char('\n')));
    scroll->setValue(atEnd ? scroll->maximum() : kept);
}

QString RunPanel::outcomeSentence(const nlohmann::json& run, const nlohmann::json& events, const std::string& lineNode)
{
    // "The program finished after 31.7 s." for a person; the terminal's
    // line keeps the milliseconds.
    const QString time = QString::number(run.value("time", 0.0), 'f', 1);
    const std::string state = run.value("state", std::string("?"));
    if (state == "finished")
        return tr("The program finished after %1 s.").arg(time);
    const std::string reason = ProgramRunner::endReason(run, events);
    const QString line = QString::number(run.value("line", 0));
    const std::string node = ProgramRunner::lineNodeNotSaid(reason, lineNode);
    QString where;
    if (run.value("line", 0) > 0)
        where = node.empty() ? tr(" on line %1").arg(line)
                             : tr(" on line %1 (%2)").arg(line, QString::fromStdString(node));
    // The welders' names and selections would fill the tab for lines: what
    // happened, and that nothing burns, comes first; the timeline keeps
    // the proxy's whole account.
    if (endedByAChangeOfWelder(reason))
        return tr("The welder was changed mid-seam, and it is off: another client of weld_agent selected a welder, "
                  "its address or its controller. The program ended%1 after %2 s; the timeline tells which welder "
                  "the run began with and which one weld_agent drives now.")
            .arg(where, time);
    QString text = tr("The program ended (%1)").arg(QString::fromStdString(state));
    if (!reason.empty())
        text += QStringLiteral(": ") + QString::fromStdString(reason);
    return text + where + tr(" after %1 s.").arg(time);
}

QString RunPanel::stateText() const
{
    return ui->lbl_run_state->text();
}

QString RunPanel::timelineText() const
{
    return ui->txe_timeline->toPlainText();
}
