#include "run_panel.h"

#include "controller_script_client.h"
#include "pendant_session.h"
#include "program_runner.h"
#include "tool_path_chart.h"
#include "ui_run_panel.h"

#include <QTimer>

RunPanel::RunPanel(PendantSession* session, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_RunPanel>())
    , m_session(session)
    , m_controller(std::make_unique<ControllerScriptClient>())
    , m_follow(new QTimer(this))
{
    ui->setupUi(this);
    m_chart = new ToolPathChart(ui->wd_chart);
    ui->vly_chart->addWidget(m_chart);
    ui->spl_run->setStretchFactor(0, 3);
    ui->spl_run->setStretchFactor(1, 1);
    ui->pbn_run->setEnabled(m_session != nullptr);
    ui->pbn_stop->setEnabled(false);
    m_follow->setInterval(100);
    connect(m_follow, &QTimer::timeout, this, &RunPanel::follow);
}

RunPanel::~RunPanel() = default;

void RunPanel::runProgram()
{
    if (!m_session)
        return;
    try {
        ProgramRunner::start(m_session->host(), *m_controller, true);
    } catch (const std::exception& error) {
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
        return;
    }
    showRun({{"state", "running"}}, nlohmann::json::array());
    ui->pbn_run->setEnabled(false);
    ui->pbn_stop->setEnabled(true);
    m_follow->start();
}

void RunPanel::stopProgram()
{
    try {
        m_controller->stop();
    } catch (const std::exception& error) {
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
    }
}

void RunPanel::follow()
{
    try {
        const nlohmann::json run = m_controller->run();
        showRun(run, m_controller->timeline());
        if (ProgramRunner::ended(run)) {
            m_follow->stop();
            ui->pbn_run->setEnabled(m_session != nullptr);
            ui->pbn_stop->setEnabled(false);
        }
    } catch (const std::exception& error) {
        m_follow->stop();
        ui->lbl_run_state->setText(QString::fromStdString(error.what()));
        ui->pbn_run->setEnabled(m_session != nullptr);
        ui->pbn_stop->setEnabled(false);
    }
}

void RunPanel::showRun(const nlohmann::json& run, const nlohmann::json& events)
{
    if (ProgramRunner::ended(run))
        ui->lbl_run_state->setText(QString::fromStdString(ProgramRunner::outcome(run)));
    else
        ui->lbl_run_state->setText(
            tr("The program is %1").arg(QString::fromStdString(run.value("state", std::string("?")))));
    QString text;
    for (const auto& event : events)
        text += QString::fromStdString(ProgramRunner::describe(event)) + QLatin1Char('\n');
    ui->txe_timeline->setPlainText(text);
    m_chart->showMoves(events);
}

QString RunPanel::stateText() const
{
    return ui->lbl_run_state->text();
}

QString RunPanel::timelineText() const
{
    return ui->txe_timeline->toPlainText();
}
