#include "termination_signals.h"

#include <QSocketNotifier>
#include <QtDebug>
#include <cerrno>
#include <iterator>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler may do next to nothing: it writes the signal number into
// a socket that the event loop watches. The descriptors are the one thing
// the handler can reach, hence file scope. Made once, they stay for the
// process: a signal taken before a watcher is made waits there for it.
int g_socketPair[2] = {-1, -1};

void writeSignal(int signal)
{
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_socketPair[0], &number, 1);
    errno = saved;
}

bool socketPairMade()
{
    if (g_socketPair[0] >= 0)
        return true;
    // Non-blocking: caught() reads without knowing whether anything waits,
    // and the handler never waits for a reader.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_socketPair) == 0)
        return true;
    g_socketPair[0] = g_socketPair[1] = -1;
    return false;
}

void catchSignals(struct sigaction* previous)
{
    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, previous ? &previous[i] : nullptr);
}

} // namespace

void TerminationSignals::catchFromNow()
{
    if (socketPairMade())
        catchSignals(nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (!socketPairMade()) {
        qWarning() << "The pendant cannot watch for termination signals; killing it may leave helpers running.";
        return;
    }
    m_notifier = new QSocketNotifier(g_socketPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    catchSignals(m_previous);
    m_watching = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_watching)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    delete m_notifier;
    // What came for this watcher is not the next one's.
    char number = 0;
    while (::read(g_socketPair[1], &number, 1) == 1) { }
}

int TerminationSignals::caught()
{
    readPending();
    return m_caught;
}

void TerminationSignals::readPending()
{
    if (!m_watching)
        return;
    char number = 0;
    while (::read(g_socketPair[1], &number, 1) == 1) {
        m_caught = int(number);
        qInfo().noquote() << "pendant: signal" << m_caught << "received";
        emit received(m_caught);
    }
}
