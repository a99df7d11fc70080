#pragma once

// What the pendant's process tests look at from outside: the example files,
// the pendant program and its child processes, the simulated welder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <functional>

#include <nlohmann/json.hpp>

#include "support/wait_support.h"

namespace pendant_test {

// A file of the examples folder (EXAMPLES_DIR is set by the build).
inline QString examplePath(const char* name)
{
    return QDir(QStringLiteral(EXAMPLES_DIR)).filePath(QString::fromLatin1(name));
}

// A program or library of this build (the pendant, weld.so).
inline QString builtFile(const char* name)
{
    return QDir(QString::fromLocal8Bit(qgetenv("WELD_BIN_DIR"))).filePath(QString::fromLatin1(name));
}

// Starts the pendant in `folder`, which also holds the pendant's own
// folder, on the offscreen platform (the window needs no display).
inline void startPendant(QProcess& process, const QString& folder, const QStringList& arguments)
{
    process.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder);
    process.setProcessEnvironment(environment);
    process.start(builtFile("pendant"), arguments);
}

// Asks `done` every 50 ms until it holds, at most `timeoutMs`; for tests
// that need no event loop of their own.
inline bool pollFor(const std::function<bool()>& done, int timeoutMs)
{
    return test_support::waitUntil(done, std::chrono::milliseconds(timeoutMs), [] { QThread::msleep(50); });
}

// The process ids of `pid`'s children whose program is `name`.
inline QList<qint64> childrenNamed(qint64 pid, const QString& name)
{
    QList<qint64> found;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& child : children.readAll().split(' ')) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(child.trimmed())));
        if (!child.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.toLatin1())
            found << child.trimmed().toLongLong();
    }
    return found;
}

// Running, as opposed to gone or only waiting to be reaped: a process
// whose first thread has ended still runs while another of its threads
// does (a killed process's threads end one after the other), and its
// parent can reap it only after the last.
inline bool processRuns(qint64 pid)
{
    const QStringList threads
        = QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads) {
        QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(thread));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const int state = text.lastIndexOf(')') + 2;
        if (state < text.size() && text.at(state) != 'Z' && text.at(state) != 'X')
            return true;
    }
    return false;
}

// `pendant run` of the seam example's program with `installation`.
inline QStringList seamRunWith(const QString& installation)
{
    return {QStringLiteral("run"), QStringLiteral("--installation"), installation, QStringLiteral("--program"),
        examplePath("seam_welding_program.json")};
}

// Starts the pendant and waits until `underWay` holds; answers the
// pendant's weld_agent children then. When it never holds, the pendant is
// killed, the answer is empty and `why` holds what the pendant said.
inline QList<qint64> startPendantUntil(QProcess& process, const QString& folder, const QStringList& arguments,
    const std::function<bool()>& underWay, int timeoutMs, QString* why)
{
    startPendant(process, folder, arguments);
    QList<qint64> agents;
    const bool reached = process.waitForStarted()
        && pollFor(
            [&] {
                agents = childrenNamed(process.processId(), QStringLiteral("weld_agent"));
                return !agents.isEmpty() && underWay();
            },
            timeoutMs);
    if (reached)
        return agents;
    process.kill();
    process.waitForFinished();
    *why = QString::fromUtf8(process.readAllStandardError());
    return {};
}

// Whether the processes all end within a few seconds; those that do not
// are killed.
inline bool endWithin5s(const QList<qint64>& pids)
{
    const bool ended = pollFor(
        [&] { return std::none_of(pids.begin(), pids.end(), [](qint64 pid) { return processRuns(pid); }); }, 5000);
    for (qint64 pid : pids)
        if (processRuns(pid))
            ::kill(pid_t(pid), SIGKILL);
    return ended;
}

// The seam example's installation (device mode) with its seams welded at
// 1 mm/s, written into `folder`: its run takes minutes, so that it is surely
// under way when a test interrupts it. Empty when the example has changed.
inline QString slowSeamInstallation(const QString& folder)
{
    QFile example(examplePath("seam_welding_installation.json"));
    if (!example.open(QIODevice::ReadOnly))
        return QString();
    QByteArray slow = example.readAll();
    if (!slow.contains("craft_speed:20.000000"))
        return QString();
    slow.replace("craft_speed:20.000000", "craft_speed:1.000000");
    const QString path = QDir(folder).filePath(QStringLiteral("slow_seam_installation.json"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(slow) != slow.size())
        return QString();
    return path;
}

// The seam example's installation with stored keys of its own (each key's
// {"type": ..., "value": ...}, as the file stores it), written into `folder`
// as `name`. Empty when it cannot be.
inline QString seamInstallationStoring(const QString& folder, const QString& name, const nlohmann::json& keys)
{
    QFile example(examplePath("seam_welding_installation.json"));
    if (!example.open(QIODevice::ReadOnly))
        return QString();
    nlohmann::json installation = nlohmann::json::parse(example.readAll().toStdString(), nullptr, false);
    if (!installation.is_object() || !installation.contains("data"))
        return QString();
    for (const auto& [key, stored] : keys.items())
        installation["data"][key] = stored;
    const QString path = QDir(folder).filePath(name);
    QFile out(path);
    const QByteArray text = QByteArray::fromStdString(installation.dump(2));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return QString();
    return path;
}

// Welder coils on the simulated controller (its admin getModbus answer).
constexpr int kArcCoil = 0;
constexpr int kGasCoil = 8;
constexpr int kWireCoil = 9;

// Whether the coil is on at any welder.
inline bool coilOn(const nlohmann::json& modbus, int address)
{
    if (!modbus.is_object())
        return false;
    const nlohmann::json devices = modbus.value("devices", nlohmann::json::object());
    for (const auto& [key, device] : devices.items()) {
        if (device.value("coils", nlohmann::json::object()).value(std::to_string(address), false))
            return true;
    }
    return false;
}

// Whether a run's arc check has read the welder's arc input: weld_agent's
// first reading of an input sets its update frequency, a request more, and
// two requests beside a controller answering in 3.5 s do not fit in
// weld_agent's request time. A test slows the controller "mid-seam" once
// this holds.
inline bool arcInputRead(const nlohmann::json& modbus)
{
    const nlohmann::json signal = modbus.is_object()
        ? modbus.value("signals", nlohmann::json::object()).value("ARCSUCCESSFUL", nlohmann::json())
        : nlohmann::json();
    return signal.is_object() && signal.value("frequency", 0) == 1;
}

} // namespace pendant_test
