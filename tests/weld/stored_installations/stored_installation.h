#pragma once

// The installations stored beside this header: files as the versions before
// saved them (their calibration page then checked only that the simulated
// values rise, and Revise and Delete left the selector's key where it was),
// rows edited by hand, and the changes earlier versions made to such files.
// Saved by the build of 8aa089d itself: two_machines_saved_by_8aa089d.json
// through that build's screen; a new installation with one row added by the
// table's "+" and no default row marked (row_added_no_default_row.json), and
// a program whose weld root's "New weld process" made a weld start under it,
// which took "No" (new_weld_process_no_default_row_program.json).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <string>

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

// A change to a file's "data", made as an earlier version would have made it.
using Edit = std::function<void(nlohmann::json& data)>;

// Two points at one simulated value (the first simulated cell left at 0)
// gave the machine stored at `place` a slope of "inf" and an offset of "nan".
inline Edit infiniteSlopeOf(const std::string& machine, int place)
{
    return [machine, place](nlohmann::json& data) {
        const std::string name = "Welding_machine_name:" + machine + "/";
        data["weldingMachineCurrentMatching"]["value"][place]
            = name + "maximum_welding_current:220/min:20/max:220/k:inf/b:nan/";
        data["currentTableData"]["value"][place]
            = name + "simulated_current:0/real_current:20/simulated_current:0/real_current:220/";
    };
}

// A rename let "/" into a machine's name, its records and the selection.
inline Edit renamed(const std::string& from, const std::string& to)
{
    return [from, to](nlohmann::json& data) {
        const std::string field = "Welding_machine_name:";
        const auto rename = [&](nlohmann::json& text) {
            std::string value = text;
            if (value == from)
                value = to;
            else if (value.rfind(field + from + "/", 0) == 0)
                value.replace(field.size(), from.size(), to);
            text = value;
        };
        for (const char* key : {"allWeldingMachineNames", "voltageTableData", "currentTableData",
                 "weldingMachineVoltageMatching", "weldingMachineCurrentMatching", "selectWeldingMachineName"}) {
            if (!data.contains(key))
                continue;
            nlohmann::json& value = data[key]["value"];
            if (value.is_array()) {
                for (nlohmann::json& each : value)
                    rename(each);
            } else {
                rename(value);
            }
        }
    };
}

// The row keypad let an id be typed twice: the second row's id is the first's.
inline Edit secondRowIdTypedAsFirst()
{
    return [](nlohmann::json& data) {
        std::string& row = data["processParameters"]["value"][1].get_ref<std::string&>();
        row.replace(0, row.find('/'), "ID:1.000000");
        data["processParameterId"]["value"] = {1, 1};
    };
}

} // namespace stored_installation
