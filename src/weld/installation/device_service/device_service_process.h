#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// weld_agent as a child process of the plug-in: started from the folder
// that holds the plug-in file with its port as the only argument. No shell
// is involved, and its output goes to the null device so that it can never
// pile up in the host.
//
// A stop asks weld_agent to end and does not wait for it: weld_agent first
// switches the welder off and logs out, which takes as long as the
// controller does, and the host's window must not stand still meanwhile. It
// is killed when it still runs after the grace period, which is longer than
// weld_agent's own bounded end, so that a kill never cuts its logout short.
// Neither does the object's end wait: a weld_agent still ending is left to
// the host's event loop, which kills it after the rest of its grace period
// and reaps it, with nothing of the plug-in's code (the plug-in may be
// unloaded by then).
//
// One object may start weld_agent again after a stop (the installation
// service keeps one for all the installations it makes). A new weld_agent
// takes the same port as the one before, so it is launched only once every
// weld_agent the plug-in asked to end has ended: the ones this object
// stopped, and the ones other objects left to the event loop (an
// installation that went with its own object); the host's event loop tells
// when.
class DeviceServiceProcess
{
public:
    static const char* const programName;
    static const int servicePort;
    // How long weld_agent may take to end by itself once asked.
    static const int stopGraceMilliseconds;

    DeviceServiceProcess();
    // Asks weld_agent to end and returns at once (see above).
    ~DeviceServiceProcess();
    DeviceServiceProcess(const DeviceServiceProcess&) = delete;
    DeviceServiceProcess& operator=(const DeviceServiceProcess&) = delete;

    // The program next to the plug-in file at `bundleLocation`.
    static QString programFor(const std::string& bundleLocation);
    static QString errorMessage(QProcess::ProcessError error);

    // Starts without waiting for the start: at once, or once the weld_agents
    // before have ended.
    void start(const std::string& bundleLocation);
    // Asks weld_agent to end (SIGTERM: it switches its welder signals off
    // and logs out of the controller) and returns; weld_agent is killed
    // when it still runs after the grace period.
    void stop();
    // For a host that unloads the plug-in, after which nothing of the
    // plug-in watches weld_agent: stops it and waits for every weld_agent
    // this object stopped to end, each within the rest of its grace period,
    // killing the one that does not.
    void stopAndWaitForTheEnd();

    // Safe from any thread: the weld_agent of the last start has been
    // launched (it may not listen yet), so that whatever answers on its
    // port from now on is that one.
    bool launched() const { return m_launched; }
    QString program() const;
    QStringList arguments() const;
    // 0 until the program runs (the start is reported through the event
    // loop) and after it ended.
    qint64 processId() const;
    // Whether the weld_agent of the last start ran and has ended since
    // without being stopped here (it failed, or was ended from outside): no
    // weld_agent answers for the installation until it is started again.
    // Looks without waiting, also where no event loop runs.
    bool endedUnasked();

private:
    // A weld_agent asked to end, with the time since it was asked.
    struct Ending
    {
        std::unique_ptr<QProcess> process;
        QElapsedTimer sinceAsked;
    };

    // Launches the pending start when no weld_agent before still runs.
    void launchWhenFree();
    // Forgets the weld_agents stopped before that have ended.
    void forgetEnded();

    std::unique_ptr<QProcess> m_process;
    // Stopped, not yet ended.
    std::vector<Ending> m_ending;
    bool m_startPending = false;
    // launchWhenFree() can learn of an end at once, through the handler
    // that calls it again.
    bool m_checking = false;
    // Asks again while a weld_agent another object left ending runs.
    QTimer m_launchRetry;
    std::atomic<bool> m_launched{false};
};
