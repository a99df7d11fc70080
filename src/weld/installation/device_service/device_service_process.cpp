#include "installation/device_service/device_service_process.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <algorithm>

const char* const DeviceServiceProcess::programName = "weld_agent";
const int DeviceServiceProcess::servicePort = 30303;
// weld_agent's end beside a slow controller: its switch-off within 8 s of
// the signal, then its logout within 2 s, and room for a loaded machine.
const int DeviceServiceProcess::stopGraceMilliseconds = 12000;

namespace {

// How often a start waiting for a weld_agent another object left ending
// asks again.
constexpr int launchRetryMilliseconds = 100;
// How long a stop waits for a weld_agent still starting to run.
constexpr int startWaitMilliseconds = 5000;
// Those weld_agents, found among the application object's children.
const char kLeftEnding[] = "weld_agent left ending";

bool runs(const QProcess& process)
{
    return process.state() != QProcess::NotRunning;
}

// Whether it still runs once what the event loop has not told yet is taken
// in: an end, or a start that failed (which no "finished" ever tells).
bool stillRuns(QProcess& process)
{
    if (!runs(process))
        return false;
    process.waitForFinished(0);
    return runs(process);
}

// A weld_agent that another process object of the plug-in asked to end and
// left to the event loop (an installation that went with its own one)
// still runs: it may hold the port.
bool weldAgentLeftEnding()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    const auto left = application->findChildren<QProcess*>(QLatin1String(kLeftEnding), Qt::FindDirectChildrenOnly);
    return std::any_of(left.begin(), left.end(), [](QProcess* process) { return stillRuns(*process); });
}

// The end of a weld_agent that no object of the plug-in watches any more:
// killed once its grace period (its kill timer, already running) is over,
// and deleted once it has ended. The connections are by name, so that Qt's
// own code carries them out and nothing of the plug-in is called, which may
// be unloaded by then. The application object keeps it: a host that ends
// before weld_agent has ends it with the application object (a kill)
// rather than leaving it running unwatched.
void leaveToTheEventLoop(std::unique_ptr<QProcess> process)
{
    QProcess* ending = process.release();
    QObject::disconnect(ending, nullptr, nullptr, nullptr);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        ending->setParent(application);
        ending->setObjectName(QLatin1String(kLeftEnding));
    }
    QObject::connect(ending, SIGNAL(finished(int, QProcess::ExitStatus)), ending, SLOT(deleteLater()));
    // A start that fails ends it without "finished".
    QObject::connect(ending, SIGNAL(errorOccurred(QProcess::ProcessError)), ending, SLOT(deleteLater()));
    if (!stillRuns(*ending))
        ending->deleteLater();
}

} // namespace

DeviceServiceProcess::DeviceServiceProcess()
{
    m_launchRetry.setSingleShot(true);
    m_launchRetry.setInterval(launchRetryMilliseconds);
    QObject::connect(&m_launchRetry, &QTimer::timeout, [this] { launchWhenFree(); });
}

DeviceServiceProcess::~DeviceServiceProcess()
{
    m_startPending = false;
    stop();
    for (Ending& ending : m_ending) {
        if (stillRuns(*ending.process))
            leaveToTheEventLoop(std::move(ending.process));
    }
}

void DeviceServiceProcess::stopAndWaitForTheEnd()
{
    m_startPending = false;
    stop();
    for (Ending& ending : m_ending) {
        QProcess& process = *ending.process;
        QObject::disconnect(&process, nullptr, nullptr, nullptr);
        const qint64 graceLeft = stopGraceMilliseconds - ending.sinceAsked.elapsed();
        if (!runs(process) || process.waitForFinished(int(std::max<qint64>(0, graceLeft))))
            continue;
        if (runs(process)) {
            process.kill();
            // Reaps the child so that no zombie is left behind; a killed
            // process ends at once.
            process.waitForFinished(3000);
        }
    }
    m_ending.clear();
}

QString DeviceServiceProcess::programFor(const std::string& bundleLocation)
{
    const QString folder = QFileInfo(QString::fromStdString(bundleLocation)).absolutePath();
    return QStringLiteral("%1/%2").arg(folder, QLatin1String(programName));
}

QString DeviceServiceProcess::errorMessage(QProcess::ProcessError error)
{
    switch (error) {
    case QProcess::FailedToStart:
        return QStringLiteral("Error: The process failed to start.");
    case QProcess::Crashed:
        return QStringLiteral("Error: The process crashed after starting successfully.");
    case QProcess::Timedout:
        return QStringLiteral("Error: The last waitFor...() function timed out.");
    case QProcess::ReadError:
        return QStringLiteral("Error: An error occurred when attempting to read from the process.");
    case QProcess::WriteError:
        return QStringLiteral("Error: An error occurred when attempting to write to the process.");
    default:
        return QStringLiteral("Error: An unknown error occurred.");
    }
}

void DeviceServiceProcess::start(const std::string& bundleLocation)
{
    stop();
    forgetEnded();
    m_process = std::make_unique<QProcess>();
    QObject::connect(m_process.get(), &QProcess::errorOccurred, m_process.get(),
        [](QProcess::ProcessError error) { qDebug().noquote() << errorMessage(error); });
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setProgram(programFor(bundleLocation));
    m_process->setArguments({QString::number(servicePort)});
    m_startPending = true;
    launchWhenFree();
}

void DeviceServiceProcess::launchWhenFree()
{
    if (!m_startPending || m_checking) {
        return;
    }
    m_checking = true;
    const bool ownEnded = std::none_of(
        m_ending.begin(), m_ending.end(), [](const Ending& ending) { return stillRuns(*ending.process); });
    m_checking = false;
    if (!ownEnded || !m_startPending) {
        // The end of the one this object stopped calls again.
        return;
    }
    // One launched while another still holds the port could not listen,
    // yet would log into the controller and drive the welder's signals,
    // answering nobody.
    if (weldAgentLeftEnding()) {
        m_launchRetry.start();
        return;
    }
    m_startPending = false;
    m_process->start(QIODevice::ReadWrite);
    m_launched = true;
}

void DeviceServiceProcess::stop()
{
    m_launched = false;
    m_launchRetry.stop();
    if (!m_process) {
        return;
    }
    std::unique_ptr<QProcess> process = std::move(m_process);
    if (m_startPending || !runs(*process)) {
        // Never launched, or ended by itself.
        m_startPending = false;
        return;
    }
    // The end we asked for, not a crash worth a message.
    QObject::disconnect(process.get(), &QProcess::errorOccurred, nullptr, nullptr);
    // Until it has become weld_agent, a child just forked keeps the host's
    // signal handlers: a host that ends in order on SIGTERM would take the
    // signal there, and weld_agent would run on until killed, logged in.
    // An exec takes moments.
    if (process->state() == QProcess::Starting && !process->waitForStarted(startWaitMilliseconds) && !runs(*process)) {
        return; // it never became weld_agent
    }
    process->terminate();
    // The kill belongs to the process, connected by name, so that it comes
    // whether or not this object still watches (see leaveToTheEventLoop).
    auto* killAfterGrace = new QTimer(process.get());
    killAfterGrace->setSingleShot(true);
    // A coarse timer may fire 5 % early, inside weld_agent's own end.
    killAfterGrace->setTimerType(Qt::PreciseTimer);
    QObject::connect(killAfterGrace, SIGNAL(timeout()), process.get(), SLOT(kill()));
    killAfterGrace->start(stopGraceMilliseconds);
    QObject::connect(process.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process.get(),
        [this] { launchWhenFree(); });
    Ending ending{std::move(process), QElapsedTimer()};
    ending.sinceAsked.start();
    m_ending.push_back(std::move(ending));
}

void DeviceServiceProcess::forgetEnded()
{
    m_ending.erase(
        std::remove_if(m_ending.begin(), m_ending.end(), [](const Ending& ending) { return !runs(*ending.process); }),
        m_ending.end());
}

QString DeviceServiceProcess::program() const
{
    return m_process ? m_process->program() : QString();
}

QStringList DeviceServiceProcess::arguments() const
{
    return m_process ? m_process->arguments() : QStringList();
}

qint64 DeviceServiceProcess::processId() const
{
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

bool DeviceServiceProcess::endedUnasked()
{
    if (!m_launched || !m_process)
        return false;
    // A start that failed never ran: the wait for weld_agent tells that it
    // does not answer.
    if (m_process->error() == QProcess::FailedToStart)
        return false;
    // Where no event loop runs (or before it has run), the start and the
    // end are taken in here.
    if (m_process->state() == QProcess::Starting && !m_process->waitForStarted(0))
        return false;
    return !runs(*m_process) || m_process->waitForFinished(0);
}
