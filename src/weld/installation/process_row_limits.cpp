#include "installation/process_row_limits.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/whole_amperes.h"

namespace {

using Welder = ProcessRowLimits::Welder;
using Limit = ProcessRowLimits::Limit;

constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// What weld_agent takes for its set-points.
constexpr double kDeviceMaxAmperes = 550;
constexpr double kDeviceMaxVolts = 50;
// The process table's voltage: in the I/O form a negative value trims the
// welder's own (unified) voltage.
constexpr double kTableVolts = 55;
const char* const kDevice = "the range weld_agent takes";

// The seam moves at the row's speed: below 1 mm/s (0 once read as a whole
// number) the move never ends. The whole-number fields of a row would wrap
// beyond their width.
Limit speed()
{
    return {"craft_speed", "speed", "mm/s", 1, 1000, false, ""};
}

Limit voltage(const char* label, const char* quantity, Welder welder)
{
    if (welder == Welder::DeviceArc)
        return {label, quantity, "V", 0, kDeviceMaxVolts, false, kDevice};
    return {label, quantity, "V", -kTableVolts, kTableVolts, false, ""};
}

Limit current(const char* label, const char* quantity)
{
    return {label, quantity, "A", 0, kDeviceMaxAmperes, true, ""};
}

std::string number(double value)
{
    return QString::number(value, 'g', 15).toStdString();
}

std::string withUnit(double value, const std::string& unit)
{
    return unit.empty() ? number(value) : number(value) + " " + unit;
}

std::string rangeText(const Limit& limit)
{
    if (std::isinf(limit.maximum))
        return "below " + withUnit(limit.minimum, limit.unit);
    return "outside " + number(limit.minimum) + " to " + withUnit(limit.maximum, limit.unit);
}

} // namespace

std::optional<Welder> ProcessRowLimits::welderOf(int weldTypeIndex, short communicationTypeIndex)
{
    switch (weldTypeIndex) {
    case 0:
        return communicationTypeIndex == 0 ? Welder::IoArc : Welder::DeviceArc;
    case 1:
        return Welder::Laser;
    default:
        return std::nullopt;
    }
}

ProcessParameterRows::RowKind ProcessRowLimits::rowKindOf(Welder welder)
{
    return welder == Welder::Laser ? ProcessParameterRows::RowKind::Laser : ProcessParameterRows::RowKind::Arc;
}

std::vector<Limit> ProcessRowLimits::limits(Welder welder)
{
    if (welder == Welder::Laser) {
        return {speed(), {"craft_power", "laser power", "", 0, kUnbounded, false, ""},
            {"craft_las_frequency", "laser frequency", "", 0, kUnbounded, false, ""},
            {"craft_ramp_time", "ramp time", "ms", 0, 65535, false, ""},
            {"craft_slow_descent_time", "slow-descent time", "ms", 0, 65535, false, ""}};
    }
    // A weave beyond the last shape would leave the seam without a move.
    return {speed(), current("craft_current", "welding current"), voltage("craft_voltage", "welding voltage", welder),
        {"craft_weave", "weave shape", "", 0, 4, false, ""}, voltage("craft_off_voltage", "end voltage", welder),
        current("craft_off_current", "end current"),
        {"craft_arc_extinguishing_time", "arc-end time", "s", 0, kUnbounded, false, ""}};
}

std::optional<Limit> ProcessRowLimits::limit(Welder welder, const std::string& label)
{
    for (const Limit& each : limits(welder)) {
        if (each.label == label)
            return each;
    }
    return std::nullopt;
}

std::optional<ProcessRowLimits::Fault> ProcessRowLimits::fault(
    Welder welder, const std::vector<std::string>& valueTexts)
{
    const ProcessParameterRows::RowKind kind = rowKindOf(welder);
    const std::vector<std::string> labels = kind == ProcessParameterRows::RowKind::Laser
        ? ProcessParameterRows::laserLabels()
        : ProcessParameterRows::arcLabels();
    for (const Limit& limit : limits(welder)) {
        const auto at = std::find(labels.begin(), labels.end(), limit.label + ":");
        const auto position = static_cast<std::size_t>(at - labels.begin());
        const std::string text = position < valueTexts.size() ? valueTexts[position] : std::string();
        const std::string holds = "holds the " + limit.quantity + " ";
        bool readable = false;
        const double value = QString::fromStdString(text).toDouble(&readable);
        if (!text.empty() && (!readable || !std::isfinite(value)))
            return Fault{limit.label, holds + "\"" + text + "\", which is not a number"};
        const double judged = text.empty() ? 0.0 : value;
        if (judged < limit.minimum || judged > limit.maximum) {
            return Fault{limit.label,
                holds + withUnit(judged, limit.unit) + ", " + rangeText(limit)
                    + (limit.whose.empty() ? std::string() : ", " + limit.whose)};
        }
        if (limit.wholeAmperes && !WholeAmperes::isWhole(judged))
            return Fault{limit.label, WholeAmperes::refusal(judged, limit.quantity)};
    }
    return std::nullopt;
}
