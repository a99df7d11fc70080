#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// Catches SIGINT, SIGTERM and SIGHUP so that the pendant ends in order
// instead of dying on the spot: killed outright, it would leave the
// weld_agent that its installation started running, holding its port, and a
// program it runs going on without it, the welder's arc with it. What an
// end in order is belongs to the caller: the window closes as its close
// button does; a headless command stops what it started and returns. One
// instance at a time.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~TerminationSignals() override;

    // Catches the signals from now on, before anything of the pendant is
    // made (the first line of main): a signal that comes before the
    // watcher of a command is made waits for it, rather than killing the
    // pendant outright with nothing said.
    static void catchFromNow();

    // The last signal that came, 0 while none has. Also without an event
    // loop: it reads what the handler left (and emits received() for it).
    int caught();

signals:
    // Once per signal, from the event loop or from caught().
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[3] = {};
    bool m_watching = false;
    int m_caught = 0;
};
