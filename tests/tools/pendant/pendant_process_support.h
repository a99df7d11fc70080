#pragma once

// What the pendant's process tests look at from outside: the example files,
// the pendant's child processes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

namespace pendant_test {

// A file of the examples folder (EXAMPLES_DIR is set by the build).
inline QString examplePath(const char* name)
{
    return QDir(QStringLiteral(EXAMPLES_DIR)).filePath(QString::fromLatin1(name));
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

// Running, as opposed to gone or only waiting to be reaped.
inline bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int state = text.lastIndexOf(')') + 2;
    return state < text.size() && text.at(state) != 'Z' && text.at(state) != 'X';
}

} // namespace pendant_test
