#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a normal quit of the event loop, so
// that the window closes the way the user's close button does: the plug-in's
// nodes are destroyed and stop what they started (the installation node its
// device service). Killed outright, the pendant would leave that service
// running, holding its port, and a program it runs going on. One instance at
// a time.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Puts the previous handlers back.
    ~TerminationSignals() override;

signals:
    // Before the event loop is told to quit; a caller without an event loop
    // sees it while it processes events.
    void received(int signalNumber);

private:
    void quitEventLoop();

    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[3] = {};
};
