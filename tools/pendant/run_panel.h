#pragma once

#include <QPointF>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tesk::velk_scope {
class ScriptLineNodes;
} // namespace tesk::velk_scope
class BackgroundCalls;
class ControllerScriptClient;
class DeviceServiceWait;
class PendantSession;
class QTimer;
class ToolPathChart;
class Ui_RunPanel;

// The window's Run tab: Run plays the program on the controller in real
// time, Pause pauses it (the controller calls the program's pause hook),
// Run goes on with a paused run, labelled Resume then (the controller calls
// the resume hook first), and Stop stops it. A pause that comes from
// elsewhere is followed alike. While it runs the tab shows the tool path seen
// from above (arc-on stretches in another colour) and the run's timeline.
// A program that calls weld_agent starts only once weld_agent is ready for
// it; the tab stays usable while it waits, and Stop ends the wait.
//
// Every call to the controller is made on a thread of its own
// (BackgroundCalls), one at a time, the words (play, pause, stop) on
// another, so that they never wait behind a call the controller has not
// answered: beside a controller that is slow or stands still the window
// takes every click, and the tab says what it waits for. The run is
// followed by its state and the timeline events that are new since the
// last look.
class RunPanel : public QWidget
{
    Q_OBJECT
public:
    // `session` null: a panel that only shows runs (no Run).
    explicit RunPanel(PendantSession* session, QWidget* parent = nullptr);
    ~RunPanel() override;

    // Shows a run: its state and its timeline events; the tool path of a
    // paused or ended run ends where the controller reports the arm
    // (`armAt`, millimetres seen from above), when it does.
    void showRun(
        const nlohmann::json& run, const nlohmann::json& events, const std::optional<QPointF>& armAt = std::nullopt);
    // Forgets the last run: another program is loaded.
    void clear();
    // Another installation is open: the run shown was made with the one
    // before and goes; a refusal of the program stays, to be checked again
    // (checkRefusalAgain) as the program stands with the new installation.
    void installationReplaced();
    // A Run refused for what the program held (nodes not defined, a script
    // that cannot be written) says so until the program can run: while the
    // refusal shows, the program is checked again as Run would, and the
    // refusal goes, or says what is left, once the user has mended it. The
    // tab asks when it is shown; the window asks after an edit of its own
    // (undo, redo, another installation) while the tab shows.
    void checkRefusalAgain();
    ToolPathChart& chart() { return *m_chart; }
    QString stateText() const;
    // How a run ended, as a sentence, with the reason its timeline gives and
    // the node that wrote the line it ended on (ProgramRunner::lineNode).
    static QString outcomeSentence(
        const nlohmann::json& run, const nlohmann::json& events, const std::string& lineNode = {});
    QString timelineText() const;
    // The note that the run strikes no arc (the weld root's "Imitate run");
    // empty when it is not shown.
    QString dryRunNote() const;
    // A run started here has not ended yet (it waits for weld_agent, is
    // handed to the controller, runs or is paused).
    bool runUnderWay() const;
    // The run waits for weld_agent before it starts.
    bool waitingForDeviceService() const;
    // The program is being handed to the controller, which has not played
    // it yet.
    bool handingOver() const { return m_handingOver; }
    // What Run would do now ("Run" or "Resume") and whether it can, and
    // whether Pause can.
    QString runCommandText() const;
    bool canRun() const;
    bool canPause() const;
    // Whether the tab's Stop has something to do: a run under way that is
    // not being stopped already.
    bool canStop() const;
    // A stop has been sent to the run, which has not ended yet.
    bool stopping() const { return m_stopping; }

signals:
    // The run followed here has ended, or the controller stopped answering.
    void runEnded();
    // What Run, Pause and Stop can do has changed.
    void commandsChanged();

public slots:
    // Plays the program, or goes on with the paused run.
    void runProgram();
    void pauseProgram();
    void stopProgram();

private slots:
    void on_pbn_run_clicked() { runProgram(); }
    void on_pbn_pause_clicked() { pauseProgram(); }
    void on_pbn_stop_clicked() { stopProgram(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a look at the run followed brought.
    struct Look;

    void follow();
    void followed(const Look& look);
    void finishRun();
    // Plays the prepared script once weld_agent is ready, or says why not.
    void followDeviceServiceWait();
    void play();
    void played(const std::string& failure, bool wasPlayed);
    // Sends a word that changes the run's state; `answered` learns whether
    // the controller took it.
    void send(void (ControllerScriptClient::*word)(), std::function<void(bool sent)> answered = {});
    void sendStop();
    QString stoppingText() const;
    void setRunState(const std::string& state);
    void showState(const nlohmann::json& run);
    // What a run under way does, and that it is a new run where it is one.
    void showRunUnderWay(const QString& text);
    void appendEvents(const nlohmann::json& events);
    void refreshCommands();
    // Before a run: whether the program as it stands strikes no arc.
    void noteComingRun();
    void noteDryRun(bool imitated, const QString& text);
    // The path and timeline of the run shown last go.
    void forgetShownRun();

    std::unique_ptr<Ui_RunPanel> ui;
    PendantSession* m_session;
    ToolPathChart* m_chart;
    // Each used on its calls' thread only: the admin calls' and the words'.
    std::unique_ptr<ControllerScriptClient> m_controller;
    std::unique_ptr<ControllerScriptClient> m_wordSender;
    // Declared after the clients they use, so that they go first.
    std::unique_ptr<BackgroundCalls> m_calls;
    std::unique_ptr<BackgroundCalls> m_words;
    QTimer* m_follow;
    // The script of the run that waits for weld_agent, and the wait.
    std::string m_script;
    // Which node wrote each line of the script of the run shown.
    std::shared_ptr<const tesk::velk_scope::ScriptLineNodes> m_scriptLines;
    std::unique_ptr<DeviceServiceWait> m_deviceServiceWait;
    QTimer* m_followWait;
    // The run shown: its events so far, for the tool path.
    nlohmann::json m_events;
    // A run has been shown since the last clear(): the note then speaks of it.
    bool m_runShown = false;
    // The state line holds why the program as it stood could not run.
    bool m_refusalShown = false;
    // The state of the run shown where it ended before the program's end
    // ("stopped", "error", "aborted"); empty otherwise.
    std::string m_endedBeforeItsEnd;
    // Said while a run goes that follows such an end.
    QString m_newRunNote;
    bool m_runImitated = false;
    // The script is on its way to the controller; Stop meanwhile keeps it
    // from being played.
    bool m_handingOver = false;
    std::shared_ptr<std::atomic<bool>> m_playWanted;
    bool m_stopAsked = false;
    // A stop was sent to the run followed, which has not ended yet; the
    // word itself has not been answered yet.
    bool m_stopping = false;
    bool m_stopWordPending = false;
    // The state of the run followed here, as the controller last told it.
    std::string m_runState;
    // A pause or play sent in that state, which the controller has not
    // taken yet: a second one would pause the run again after it goes on.
    bool m_wordPending = false;
};
