#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <string>

// weld_agent as a child process of the plug-in: started from the folder
// that holds the plug-in file with its port as the only argument, and
// stopped when this object goes. No shell is involved, and its output goes
// to the null device so that it can never pile up in the host.
class DeviceServiceProcess
{
public:
    static const char* const programName;
    static const int servicePort;
    // How long a stop waits for weld_agent to end by itself.
    static const int stopGraceMilliseconds;

    DeviceServiceProcess();
    ~DeviceServiceProcess();
    DeviceServiceProcess(const DeviceServiceProcess&) = delete;
    DeviceServiceProcess& operator=(const DeviceServiceProcess&) = delete;

    // The program next to the plug-in file at `bundleLocation`.
    static QString programFor(const std::string& bundleLocation);
    static QString errorMessage(QProcess::ProcessError error);

    // Starts without waiting for the start.
    void start(const std::string& bundleLocation);
    // Asks weld_agent to end (SIGTERM: it switches its welder signals off
    // and logs out of the controller) and kills it only when it is still
    // running after the grace period.
    void stop();

    QString program() const;
    QStringList arguments() const;
    // 0 until the program runs (the start is reported through the event
    // loop) and after it ended.
    qint64 processId() const;

private:
    std::unique_ptr<QProcess> m_process;
};
