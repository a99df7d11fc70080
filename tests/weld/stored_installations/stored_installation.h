#pragma once

// The installations stored beside this header: files as the versions before
// saved them (their calibration page then checked only that the simulated
// values rise, and Revise and Delete left the selector's key where it was),
// and rows edited by hand. Saved by the build of 8aa089d itself: a new
// installation with one row added by the table's "+" and no default row
// marked (row_added_no_default_row.json), and a program whose weld root's
// "New weld process" made a weld start under it, which took "No"
// (new_weld_process_no_default_row_program.json).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace stored_installation {

inline QString path(const char* name)
{
    QString source = QStringLiteral(__FILE__);
    if (QFileInfo(source).isRelative())
        source = QCoreApplication::applicationDirPath() + QStringLiteral("/../") + source;
    return QFileInfo(source).dir().filePath(QString::fromLatin1(name));
}

// The whole file: "data" holds the installation's keys.
inline nlohmann::json read(const char* name)
{
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return nlohmann::json::parse(file.readAll().toStdString());
}

} // namespace stored_installation
