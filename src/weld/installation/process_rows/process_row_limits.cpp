#include "installation/process_rows/process_row_limits.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/shown_text.h"
#include "foundation/whole_amperes.h"
#include "installation/process_rows/process_row_cells.h"

namespace {

using Welder = ProcessRowLimits::Welder;
using Limit = ProcessRowLimits::Limit;
using Use = ProcessRowLimits::Use;
using Analog = ProcessRowLimits::Analog;

// What weld_agent takes for its set-points.
constexpr double kDeviceMaxAmperes = 550;
constexpr double kDeviceMaxVolts = 50;
const char* const kDevice = "the range weld_agent takes";
// A seam moves at its row's speed: at 0 mm/s the move never ends.
constexpr double kSlowestSpeed = 1;

constexpr double kAnalogMaximum = AnalogSetPoint::kOutputMaximum;
// What a command may fall short of 0 by through the rounding of a stored
// curve and still be the 0 of its first point.
constexpr double kNegligibleCommand = 1e-6;

// What a node does with each value of a row, and what the I/O form (or the
// laser) commands of it on an analog output. The range of every value is
// its cell's (ProcessRowCells), which the keypads take; a value no node
// sends (the id, the plate thickness) has no limit.
struct Role
{
    const char* label;
    Use use;
    Analog analog;
};

const Role kRoles[] = {
    {"craft_speed", Use::Motion, Analog::None},
    {"craft_current", Use::Strike, Analog::Current},
    {"craft_voltage", Use::Strike, Analog::Voltage},
    // A weave beyond the last shape would leave the seam without a move.
    {"craft_weave", Use::Motion, Analog::None},
    {"craft_frequency", Use::Weave, Analog::None},
    {"craft_amplitude", Use::Weave, Analog::None},
    {"craft_standing_time", Use::Weave, Analog::None},
    {"craft_hold_distance", Use::Weave, Analog::None},
    {"craft_angle", Use::Weave, Analog::None},
    {"craft_direction", Use::Weave, Analog::None},
    {"craft_off_voltage", Use::End, Analog::Voltage},
    {"craft_off_current", Use::End, Analog::Current},
    {"craft_arc_extinguishing_time", Use::End, Analog::None},
    {"craft_power", Use::Strike, Analog::Direct},
    {"craft_las_frequency", Use::Strike, Analog::Direct},
    {"craft_ramp_time", Use::Strike, Analog::None},
    {"craft_slow_descent_time", Use::End, Analog::None},
};

const Role* roleOf(const std::string& label)
{
    for (const Role& role : kRoles) {
        if (label == role.label)
            return &role;
    }
    return nullptr;
}

// The cell's range, narrowed where the welder or the use takes less: a
// moving seam needs a speed above 0; weld_agent takes 0 to 50 V and whole
// amperes (the I/O form commands a fraction as it does any other value, and
// judges its set-points on the analog output).
Limit limitOf(const ProcessRowCells::Cell& cell, const Role& role, Welder welder)
{
    Limit limit{cell.label, cell.quantity, cell.unit, cell.minimum, cell.maximum, false, "", role.use, role.analog,
        cell.whole, cell.lowestEntry};
    if (cell.label == "craft_speed")
        limit.minimum = std::max(limit.minimum, kSlowestSpeed);
    if (welder != Welder::DeviceArc)
        return limit;
    if (role.analog == Analog::Current) {
        limit.maximum = std::min(limit.maximum, kDeviceMaxAmperes);
        limit.wholeAmperes = true;
        limit.whose = kDevice;
    } else if (role.analog == Analog::Voltage) {
        limit.minimum = std::max(limit.minimum, 0.0);
        limit.maximum = std::min(limit.maximum, kDeviceMaxVolts);
        limit.whose = kDevice;
    }
    return limit;
}

std::string number(double value)
{
    return QString::number(value, 'g', 15).toStdString();
}

std::string withUnit(double value, const std::string& unit)
{
    return unit.empty() ? number(value) : number(value) + " " + unit;
}

// The range a refusal names: what the cell takes, where the welder takes
// no less ("-2 Hz, outside 1 to 100 Hz": 0 Hz cannot weave either).
std::string rangeText(const Limit& limit)
{
    return "outside " + number(std::max(limit.minimum, limit.lowestEntry)) + " to "
        + withUnit(limit.maximum, limit.unit);
}

std::string analogFault(const Limit& limit, double value, const AnalogSetPoint& setPoint);

// What is wrong with a finite value, after "holds the <quantity> ".
std::string judge(const Limit& limit, double value, const ProcessRowLimits::AnalogCommand& command)
{
    const std::string holds = "holds the " + limit.quantity + " ";
    if (value < limit.minimum || value > limit.maximum) {
        return holds + withUnit(value, limit.unit) + ", " + rangeText(limit)
            + (limit.whose.empty() ? std::string() : ", " + limit.whose);
    }
    if (limit.wholeAmperes && !WholeAmperes::isWhole(value))
        return WholeAmperes::refusal(value, limit.quantity);
    if (limit.whole && std::trunc(value) != value)
        return holds + withUnit(value, limit.unit) + ", which is not a whole number";
    if (limit.analog == Analog::None || !command)
        return std::string();
    // The output commands no negative value: the welder would get 0.
    if (value < 0)
        return holds + withUnit(value, limit.unit) + ", below 0 " + limit.unit
            + ", which the analog output cannot give";
    return analogFault(limit, value, command(limit.analog, value));
}

// What keeps the welder from the value the output is given for it, after
// "holds the <quantity> ".
std::string analogFault(const Limit& limit, double value, const AnalogSetPoint& setPoint)
{
    using Verdict = AnalogSetPoint::Verdict;
    const std::string holds = "holds the " + limit.quantity + " " + withUnit(value, limit.unit) + ", ";
    const std::string outside = ", outside its 0 to " + number(kAnalogMaximum);
    const std::string toZero = ", so the analog output would be given 0";
    const std::string curve = std::string(limit.analog == Analog::Voltage ? "voltage" : "current")
        + " calibration curve of " + setPoint.converter;
    switch (setPoint.verdict) {
    case Verdict::Produced:
        // A curve whose stretch is a line that misses the stretch's own
        // values (a stored k and b that do not meet its points) can ask for
        // less than 0: the output gives 0, not the value. A 0 asked for, and
        // a machine's lowest value, need 0 itself.
        if (value > 0 && setPoint.needed < -kNegligibleCommand) {
            return holds + "which the " + curve + " turns into "
                + QString::number(setPoint.needed, 'g', 6).toStdString() + " on the analog output" + toZero;
        }
        break;
    case Verdict::BeyondOutput:
        return holds + "which needs " + number(setPoint.needed) + " on the analog output for " + setPoint.converter
            + outside;
    case Verdict::BeyondCurve:
        return holds + "beyond the last point (" + withUnit(setPoint.curveEnd, limit.unit) + ") of the " + curve
            + (std::isfinite(setPoint.needed)
                    ? ", which needs " + number(setPoint.needed) + " on the analog output" + outside
                    : ", which no command on the analog output reaches");
    case Verdict::BelowRange:
        return holds + "below the range of " + setPoint.converter + ", which converts it to 0 on the analog output";
    case Verdict::BelowCurve:
        return holds + "below the first point (" + withUnit(setPoint.curveStart, limit.unit) + ") of the " + curve
            + toZero;
    case Verdict::OffCurve:
        return holds + "in a gap or on a flat or falling stretch of the " + curve + toZero;
    case Verdict::NoCurve:
        return holds + "but " + setPoint.converter + " has no "
            + (limit.analog == Analog::Voltage ? "voltage" : "current") + " calibration curve" + toZero;
    case Verdict::SinglePointCurve:
        return holds + "but the " + curve + " has fewer than two points" + toZero;
    case Verdict::UnreadableCurve:
        return holds + "but the " + curve + " cannot be read: " + setPoint.unreadable + toZero;
    case Verdict::MachineNotHeld:
        return holds
            + (setPoint.converter.empty()
                    ? std::string("but no welding machine is selected")
                    : "but the selected " + setPoint.converter + " is none of the installation's welding machines")
            + toZero;
    }
    return std::string();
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
    std::vector<Limit> all;
    for (const ProcessRowCells::Cell& cell : ProcessRowCells::cells(rowKindOf(welder))) {
        if (const Role* role = roleOf(cell.label))
            all.push_back(limitOf(cell, *role, welder));
    }
    return all;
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
    Welder welder, const ProcessParameterRows::StoredRow& row, int uses, const AnalogCommand& command)
{
    const ProcessParameterRows::RowKind kind = rowKindOf(welder);
    const std::vector<std::string> labels = kind == ProcessParameterRows::RowKind::Laser
        ? ProcessParameterRows::laserLabels()
        : ProcessParameterRows::arcLabels();
    const auto positionOf = [&labels](const std::string& label) {
        return static_cast<std::size_t>(std::find(labels.begin(), labels.end(), label + ":") - labels.begin());
    };
    const auto textOf = [&row](std::size_t position) {
        return position < row.valueTexts.size() ? row.valueTexts[position] : std::string();
    };
    // The torch weaves with the row's geometry only where the row weaves.
    if ((uses & Use::Motion) == 0 || ProcessParameterRows::number(textOf(positionOf("craft_weave"))) == 0)
        uses &= ~Use::Weave;
    else
        uses |= Use::Weave;
    // A value of no label may be any of the row's: every use is refused.
    if (!row.strayPiece.empty() && uses != 0)
        return Fault{std::string(), row.strayPiece};
    for (const Limit& limit : limits(welder)) {
        if ((uses & limit.use) == 0)
            continue;
        const std::size_t position = positionOf(limit.label);
        const std::string text = textOf(position);
        if (position < row.repeated.size() && row.repeated[position])
            return Fault{limit.label, "holds two values: which of them the row means cannot be told"};
        if (text.empty()) {
            const std::string zero = limit.unit.empty() ? "0" : "0 " + limit.unit;
            return Fault{limit.label,
                "holds no " + limit.quantity
                    + (limit.analog == Analog::None ? ", which would be read as " + zero
                                                    : ", so the welder would be given " + zero)};
        }
        bool readable = false;
        const double value = QString::fromStdString(text).toDouble(&readable);
        if (!readable || !std::isfinite(value))
            return Fault{
                limit.label, "holds the " + limit.quantity + " \"" + ShownText::of(text) + "\", which is not a number"};
        if (std::string what = judge(limit, value, command); !what.empty())
            return Fault{limit.label, what};
    }
    return std::nullopt;
}

std::string ProcessRowLimits::valueFault(
    Welder welder, const std::string& label, double value, const AnalogCommand& command)
{
    const auto found = limit(welder, label);
    if (!found)
        return std::string();
    if (!std::isfinite(value))
        return "holds the " + found->quantity + " " + number(value) + ", which is not a number";
    return judge(*found, value, command);
}
