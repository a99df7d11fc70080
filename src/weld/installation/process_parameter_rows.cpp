#include "installation/process_parameter_rows.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using weld_common_datatype::weld_node_management::CraftParam;

// Rows are typed in by hand through the screen's cells or edited in stored
// installations; anything that is not a finite number reads as 0 so that no
// "inf" or "nan" can travel on into a robot script.
double toNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Truncates toward zero, then keeps the low bits the field can hold, as a
// C++ integer conversion of the truncated value would.
template <typename T>
T toField(double value)
{
    const double limit = 9.2e18;
    if (!(value > -limit && value < limit)) {
        return 0;
    }
    return static_cast<T>(static_cast<int64_t>(value));
}

void storeArcField(CraftParam& row, std::size_t position, double value)
{
    switch (position) {
    case 0:
        row.id = toField<int32_t>(value);
        break;
    case 1:
        row.plate_thickness = toField<uint8_t>(value);
        break;
    case 2:
        row.craft_speed = toField<uint16_t>(value);
        break;
    case 3:
        row.craft_current = value;
        break;
    case 4:
        row.craft_voltage = value;
        break;
    case 5:
        row.craft_weave = toField<uint8_t>(value);
        break;
    case 6:
        row.craft_frequency = value;
        break;
    case 7:
        row.craft_amplitude = toField<uint8_t>(value);
        break;
    case 8:
        row.craft_standing_time = toField<uint16_t>(value);
        break;
    case 9:
        row.craft_hold_distance = toField<uint16_t>(value);
        break;
    case 10:
        row.craft_angle = value;
        break;
    case 11:
        row.craft_direction = toField<uint8_t>(value);
        break;
    case 12:
        row.craft_off_voltage = value;
        break;
    case 13:
        row.craft_off_current = value;
        break;
    case 14:
        row.craft_arc_extinguishing_time = value;
        break;
    default:
        break;
    }
}

void storeLaserField(CraftParam& row, std::size_t position, double value)
{
    switch (position) {
    case 0:
        row.id = toField<int32_t>(value);
        break;
    case 1:
        row.plate_thickness = toField<uint8_t>(value);
        break;
    case 2:
        row.craft_speed = toField<uint16_t>(value);
        break;
    case 3:
        row.craft_power = value;
        break;
    case 4:
        row.craft_las_frequency = value;
        break;
    case 5:
        row.craft_ramp_time = toField<uint16_t>(value);
        break;
    case 6:
        row.craft_slow_descent_time = toField<uint16_t>(value);
        break;
    default:
        break;
    }
}

// Takes the next value off the front of a row text: the piece up to the
// first slash, without its label when it has one.
QString takeValue(QString& working)
{
    const int slash = working.indexOf(QLatin1Char('/'));
    const QString piece = slash < 0 ? working : working.left(slash);
    const int colon = piece.indexOf(QLatin1Char(':'));
    working = slash < 0 ? QString() : working.mid(slash + 1);
    return colon < 0 ? piece : piece.mid(colon + 1);
}

} // namespace

std::vector<std::string> ProcessParameterRows::arcLabels()
{
    return {"ID:", "plate_thickness:", "craft_speed:", "craft_current:", "craft_voltage:", "craft_weave:",
        "craft_frequency:", "craft_amplitude:", "craft_standing_time:", "craft_hold_distance:", "craft_angle:",
        "craft_direction:", "craft_off_voltage:", "craft_off_current:", "craft_arc_extinguishing_time:"};
}

std::vector<std::string> ProcessParameterRows::laserLabels()
{
    return {"ID:", "plate_thickness:", "craft_speed:", "craft_power:", "craft_las_frequency:", "craft_ramp_time:",
        "craft_slow_descent_time:"};
}

std::map<int, CraftParam> ProcessParameterRows::parse(
    const std::vector<std::string>& rows, const std::vector<std::string>& labels, RowKind kind)
{
    std::map<int, CraftParam> parsed;
    if (rows.empty() || rows.front().empty()) {
        return parsed;
    }
    for (const std::string& text : rows) {
        QString working = QString::fromStdString(text);
        CraftParam row;
        for (std::size_t position = 0; position < labels.size(); ++position) {
            const double value = toNumber(takeValue(working));
            if (kind == RowKind::Arc) {
                storeArcField(row, position, value);
            } else {
                storeLaserField(row, position, value);
            }
        }
        parsed.emplace(row.id, row);
    }
    return parsed;
}

std::string ProcessParameterRows::format(const std::vector<double>& values, const std::vector<std::string>& labels)
{
    QString text;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double value = i < values.size() ? values[i] : 0.0;
        text += QString::fromStdString(labels[i]) + QString::number(value, 'f', 6) + QLatin1Char('/');
    }
    return text.toStdString();
}

std::string ProcessParameterRows::formatArc(const CraftParam& row)
{
    return format(
        {double(row.id), double(row.plate_thickness), double(row.craft_speed), row.craft_current, row.craft_voltage,
            double(row.craft_weave), row.craft_frequency, double(row.craft_amplitude), double(row.craft_standing_time),
            double(row.craft_hold_distance), row.craft_angle, double(row.craft_direction), row.craft_off_voltage,
            row.craft_off_current, row.craft_arc_extinguishing_time},
        arcLabels());
}

std::string ProcessParameterRows::formatLaser(const CraftParam& row)
{
    return format({double(row.id), double(row.plate_thickness), double(row.craft_speed), row.craft_power,
                      row.craft_las_frequency, double(row.craft_ramp_time), double(row.craft_slow_descent_time)},
        laserLabels());
}

ProcessParameterRows::LabelledValues ProcessParameterRows::split(const std::string& text)
{
    LabelledValues pairs;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t colon = text.find(':', position);
        if (colon == std::string::npos) {
            break;
        }
        const std::size_t slash = text.find('/', colon + 1);
        if (slash == std::string::npos) {
            break;
        }
        pairs.emplace_back(text.substr(position, colon - position), text.substr(colon + 1, slash - colon - 1));
        position = slash + 1;
    }
    return pairs;
}
