/*
 * Makes the data folder Qt gives the application the process's working folder, stopping at the
 * first step that fails.
 */
#include "pendant_home_folder.h"

#include <QDir>
#include <QStandardPaths>

QString PendantHomeFolder::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool PendantHomeFolder::enter(QString* why)
{
    const QString home = path();
    if (home.isEmpty()) {
        *why = QStringLiteral("no data folder is known for the pendant");
        return false;
    }
    // mkpath also makes missing parents, so this one call creates the home folder too.
    if (!QDir().mkpath(QDir(home).filePath(QStringLiteral("config")))) {
        *why = QStringLiteral("cannot make %1").arg(QDir(home).filePath(QStringLiteral("config")));
        return false;
    }
    if (!QDir::setCurrent(home)) {
        *why = QStringLiteral("cannot work in %1").arg(home);
        return false;
    }
    return true;
}
