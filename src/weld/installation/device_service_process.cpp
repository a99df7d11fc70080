#include "installation/device_service_process.h"

#include <QDebug>
#include <QFileInfo>

const char* const DeviceServiceProcess::programName = "weld_agent";
const int DeviceServiceProcess::servicePort = 30303;
const int DeviceServiceProcess::stopGraceMilliseconds = 2000;

DeviceServiceProcess::DeviceServiceProcess()
    : m_process(std::make_unique<QProcess>())
{
    QObject::connect(m_process.get(), &QProcess::errorOccurred, m_process.get(),
        [](QProcess::ProcessError error) { qDebug().noquote() << errorMessage(error); });
}

DeviceServiceProcess::~DeviceServiceProcess()
{
    stop();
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
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(programFor(bundleLocation), {QString::number(servicePort)}, QIODevice::ReadWrite);
}

void DeviceServiceProcess::stop()
{
    if (m_process->state() == QProcess::NotRunning) {
        return;
    }
    // The end we asked for, not a crash worth a message.
    QObject::disconnect(m_process.get(), &QProcess::errorOccurred, nullptr, nullptr);
    m_process->terminate();
    if (m_process->waitForFinished(stopGraceMilliseconds)) {
        return;
    }
    m_process->kill();
    // Reaps the child so that no zombie is left behind; a killed process
    // ends at once.
    m_process->waitForFinished(3000);
}

QString DeviceServiceProcess::program() const
{
    return m_process->program();
}

QStringList DeviceServiceProcess::arguments() const
{
    return m_process->arguments();
}

qint64 DeviceServiceProcess::processId() const
{
    return m_process->state() == QProcess::Running ? m_process->processId() : 0;
}
