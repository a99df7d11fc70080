#include "installation/device_service_process.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

const char* const DeviceServiceProcess::programName = "weld_agent";
const int DeviceServiceProcess::servicePort = 30303;
// weld_agent's end beside a slow controller: its switch-off within 8 s of
// the signal, then its logout within 2 s, and room for a loaded machine.
const int DeviceServiceProcess::stopGraceMilliseconds = 12000;

namespace {

bool runs(const QProcess& process)
{
    return process.state() != QProcess::NotRunning;
}

} // namespace

DeviceServiceProcess::DeviceServiceProcess() = default;

DeviceServiceProcess::~DeviceServiceProcess()
{
    m_startPending = false;
    stop();
    // Nothing is left to watch over them after this: wait for the ends the
    // event loop would have told, within the grace period, then kill.
    QElapsedTimer graceSpent;
    graceSpent.start();
    for (const auto& process : m_ending) {
        QObject::disconnect(process.get(), nullptr, nullptr, nullptr);
        if (runs(*process)
            && process->waitForFinished(std::max(0, int(stopGraceMilliseconds - graceSpent.elapsed())))) {
            continue;
        }
        if (runs(*process)) {
            process->kill();
            // Reaps the child so that no zombie is left behind; a killed
            // process ends at once.
            process->waitForFinished(3000);
        }
    }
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
    const bool free = std::none_of(m_ending.begin(), m_ending.end(),
        [](const auto& process) { return runs(*process) && !process->waitForFinished(0); });
    m_checking = false;
    if (!free || !m_startPending) {
        return;
    }
    m_startPending = false;
    m_process->start(QIODevice::ReadWrite);
    m_launched = true;
}

void DeviceServiceProcess::stop()
{
    m_launched = false;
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
    process->terminate();
    QProcess* ending = process.get();
    QTimer::singleShot(stopGraceMilliseconds, ending, [ending] {
        if (runs(*ending)) {
            ending->kill();
        }
    });
    QObject::connect(
        ending, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), ending, [this] { launchWhenFree(); });
    m_ending.push_back(std::move(process));
}

void DeviceServiceProcess::forgetEnded()
{
    m_ending.erase(
        std::remove_if(m_ending.begin(), m_ending.end(), [](const auto& process) { return !runs(*process); }),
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
