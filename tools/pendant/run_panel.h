#pragma once

#include <QWidget>
#include <memory>

#include <nlohmann/json.hpp>

class ControllerScriptClient;
class PendantSession;
class QTimer;
class ToolPathChart;
class Ui_RunPanel;

// The window's Run tab: Run plays the program on the controller in real
// time, Stop stops it; while it runs the tab shows the tool path seen from
// above (arc-on stretches in another colour) and the run's timeline.
class RunPanel : public QWidget
{
    Q_OBJECT
public:
    // `session` null: a panel that only shows runs (no Run).
    explicit RunPanel(PendantSession* session, QWidget* parent = nullptr);
    ~RunPanel() override;

    // Shows a run: its state and its timeline events.
    void showRun(const nlohmann::json& run, const nlohmann::json& events);
    // Forgets the last run: another program is loaded.
    void clear();
    ToolPathChart& chart() { return *m_chart; }
    QString stateText() const;
    // How a run ended, as a sentence.
    static QString outcomeSentence(const nlohmann::json& run);
    QString timelineText() const;
    // The note that the run strikes no arc (the weld root's "Imitate run");
    // empty when it is not shown.
    QString dryRunNote() const;
    // A run started here has not ended yet (it runs or is paused).
    bool runUnderWay() const;

signals:
    // The run followed here has ended, or the controller stopped answering.
    void runEnded();

public slots:
    void runProgram();
    void stopProgram();

private slots:
    void on_pbn_run_clicked() { runProgram(); }
    void on_pbn_stop_clicked() { stopProgram(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void finishRun();
    // Before a run: whether the program as it stands strikes no arc.
    void noteComingRun();
    void noteDryRun(bool imitated, const QString& text);

    std::unique_ptr<Ui_RunPanel> ui;
    PendantSession* m_session;
    ToolPathChart* m_chart;
    std::unique_ptr<ControllerScriptClient> m_controller;
    QTimer* m_follow;
    // A run has been shown since the last clear(): the note then speaks of it.
    bool m_runShown = false;
    bool m_runImitated = false;
};
