/*
 * Judges the values of a process row before the welder is given them and puts the first one it
 * would not take into words. limits() builds the list of limits for a welder; fault() walks it for
 * a whole row, valueFault() looks up one entry, and both pass finite numbers on to judge(). That
 * checks range, then wholeness, then, where the caller supplies an analog command, what the output
 * would make of the value, which analogFault() words. missingSetPoint() finds what fault() lets
 * pass: a set-point that is absent and would read 0.
 */
#include "installation/process_row_limits.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/whole_amperes.h"

namespace {

using Welder = ProcessRowLimits::Welder;
using Limit = ProcessRowLimits::Limit;
using Use = ProcessRowLimits::Use;
using Analog = ProcessRowLimits::Analog;

// No finite value exceeds this, so judge() never refuses at the upper end of such a limit, and
// rangeText() tests for it to leave that end out of the message.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// What weld_agent takes for its set-points.
constexpr double kDeviceMaxAmperes = 550;
constexpr double kDeviceMaxVolts = 50;
// The process table's voltage. What the I/O form commands of it is judged
// on the analog output where a program sends it.
constexpr double kTableVolts = 55;
const char* const kDevice = "the range weld_agent takes";

// Quoted in messages only: whether a value needs more than the output gives is decided by the
// verdict the caller's command returns.
constexpr double kAnalogMaximum = AnalogSetPoint::kOutputMaximum;

Limit whole(Limit limit)
{
    limit.whole = true;
    return limit;
}

// The seam moves at the row's speed: below 1 mm/s (0 once read as a whole
// number) the move never ends. The whole-number fields of a row would wrap
// beyond their width.
Limit speed()
{
    return whole({"craft_speed", "speed", "mm/s", 1, 1000, false, "", Use::Motion});
}

// A whole-number field of the weave's geometry, up to what its field keeps
// (8 or 16 bits): beyond, it would wrap to its low bits.
Limit weaveField(const char* label, const char* quantity, const char* unit, double widest)
{
    // The amplitude and the direction are kept in 8 bits, the dwell time and the hold distance in
    // 16. An amplitude of 256 mm would be kept as 0, so 255 is the last one accepted.
    return whole({label, quantity, unit, 0, widest, false, "what the row keeps of it", Use::Weave});
}

Limit voltage(const char* label, const char* quantity, Welder welder, Use use)
{
    // Only DeviceArc gets the narrow range. AnyArcForm falls through to the wider one, so 52 V
    // passes there and is refused for weld_agent.
    if (welder == Welder::DeviceArc)
        return {label, quantity, "V", 0, kDeviceMaxVolts, false, kDevice, use, Analog::Voltage};
    // Negative volts lie inside this range: -10 V passes as long as no analog command is given,
    // and judge() refuses it as below 0 once there is one.
    return {label, quantity, "V", -kTableVolts, kTableVolts, false, "", use, Analog::Voltage};
}

// weld_agent takes whole amperes only; the I/O form commands a fraction as
// it does any other value.
Limit current(const char* label, const char* quantity, Welder welder, Use use)
{
    const bool device = welder == Welder::DeviceArc;
    // The ceiling of 550 A holds for every arc form; the device flag adds the whole-ampere rule
    // and names whose range it is.
    return {label, quantity, "A", 0, kDeviceMaxAmperes, device, device ? kDevice : "", use, Analog::Current};
}

std::string number(double value)
{
    // Up to 15 significant digits without trailing zeros: 53.0 reads "53", and 0.1 stays "0.1"
    // instead of showing its binary rounding.
    return QString::number(value, 'g', 15).toStdString();
}

std::string withUnit(double value, const std::string& unit)
{
    return unit.empty() ? number(value) : number(value) + " " + unit;
}

std::string rangeText(const Limit& limit)
{
    // A finite value can fail an unbounded limit only at its minimum, so only that end is named.
    if (std::isinf(limit.maximum))
        return "below " + withUnit(limit.minimum, limit.unit);
    return "outside " + number(limit.minimum) + " to " + withUnit(limit.maximum, limit.unit);
}

std::string analogFault(const Limit& limit, double value, const AnalogSetPoint& setPoint);

// What is wrong with a finite value, after "holds the <quantity> ".
std::string judge(const Limit& limit, double value, const ProcessRowLimits::AnalogCommand& command)
{
    const std::string holds = "holds the " + limit.quantity + " ";
    // Both ends are allowed values. The value must be finite: NaN compares false on both sides and
    // would pass, so fault() and valueFault() turn it away beforehand. A speed of 0.5 mm/s stops
    // here, one of 1.5 mm/s at the whole-number check further down.
    if (value < limit.minimum || value > limit.maximum) {
        return holds + withUnit(value, limit.unit) + ", " + rangeText(limit)
            + (limit.whose.empty() ? std::string() : ", " + limit.whose);
    }
    if (limit.wholeAmperes && !WholeAmperes::isWhole(value))
        return WholeAmperes::refusal(value, limit.quantity);
    if (limit.whole && std::trunc(value) != value)
        return holds + withUnit(value, limit.unit) + ", which is not a whole number";
    // Without a command function only the value itself is judged. The checks above come first, so
    // the command is asked only about values within the limit.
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
    // Produced leaves the switch for the empty text at the end, which the callers of judge() read
    // as no fault.
    switch (setPoint.verdict) {
    case Verdict::Produced:
        break;
    case Verdict::BeyondOutput:
        return holds + "which needs " + number(setPoint.needed) + " on the analog output for " + setPoint.converter
            + outside;
    case Verdict::BeyondCurve:
        // A finite needed command is quoted beside the output's range; for one that is not finite
        // there is no figure to quote, so the text says that no command reaches the value.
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
        // Every communication index other than 0 counts as weld_agent. AnyArcForm is never
        // returned here; a caller that wants it has to name it.
        return communicationTypeIndex == 0 ? Welder::IoArc : Welder::DeviceArc;
    case 1:
        return Welder::Laser;
    default:
        return std::nullopt;
    }
}

ProcessParameterRows::RowKind ProcessRowLimits::rowKindOf(Welder welder)
{
    // All arc forms share one row kind, so switching between them leaves the labels that a row's
    // texts are matched with unchanged.
    return welder == Welder::Laser ? ProcessParameterRows::RowKind::Laser : ProcessParameterRows::RowKind::Arc;
}

// The order of the list decides which fault of a row is reported first, and a value without an
// entry is not judged. Each label must be one of the row kind's labels less its colon; otherwise
// fault() finds no text for it and judges 0.
std::vector<Limit> ProcessRowLimits::limits(Welder welder)
{
    if (welder == Welder::Laser) {
        return {speed(), {"craft_power", "laser power", "", 0, kUnbounded, false, "", Use::Strike, Analog::Direct},
            {"craft_las_frequency", "laser frequency", "", 0, kUnbounded, false, "", Use::Strike, Analog::Direct},
            whole({"craft_ramp_time", "ramp time", "ms", 0, 65535, false, "", Use::Strike}),
            whole({"craft_slow_descent_time", "slow-descent time", "ms", 0, 65535, false, "", Use::End})};
    }
    // A weave beyond the last shape would leave the seam without a move.
    return {speed(), current("craft_current", "welding current", welder, Use::Strike),
        voltage("craft_voltage", "welding voltage", welder, Use::Strike),
        whole({"craft_weave", "weave shape", "", 0, 4, false, "", Use::Motion}),
        weaveField("craft_amplitude", "weave amplitude", "mm", 255),
        weaveField("craft_standing_time", "dwell time", "ms", 65535),
        weaveField("craft_hold_distance", "hold distance", "mm", 65535),
        weaveField("craft_direction", "weave direction", "", 255),
        voltage("craft_off_voltage", "end voltage", welder, Use::End),
        current("craft_off_current", "end current", welder, Use::End),
        {"craft_arc_extinguishing_time", "arc-end time", "s", 0, kUnbounded, false, "", Use::End}};
}

std::optional<Limit> ProcessRowLimits::limit(Welder welder, const std::string& label)
{
    for (const Limit& each : limits(welder)) {
        if (each.label == label)
            return each;
    }
    return std::nullopt;
}

// The caller's Weave bit has no effect, as it is worked out again from Motion and the row's weave
// shape. Strike with Weave loses it; Motion on a row with shape 1 gains it, so that the amplitude
// and the other geometry fields are judged too.
std::optional<ProcessRowLimits::Fault> ProcessRowLimits::fault(
    Welder welder, const std::vector<std::string>& valueTexts, int uses, const AnalogCommand& command)
{
    const ProcessParameterRows::RowKind kind = rowKindOf(welder);
    const std::vector<std::string> labels = kind == ProcessParameterRows::RowKind::Laser
        ? ProcessParameterRows::laserLabels()
        : ProcessParameterRows::arcLabels();
    // The row labels carry a colon, so it is added before the search. A label that is not found
    // gives the position after the last label, which, with one text per label, reads as a missing
    // value.
    const auto textOf = [&labels, &valueTexts](const std::string& label) {
        const auto position
            = static_cast<std::size_t>(std::find(labels.begin(), labels.end(), label + ":") - labels.begin());
        return position < valueTexts.size() ? valueTexts[position] : std::string();
    };
    // The torch weaves with the row's geometry only where the row weaves.
    if ((uses & Use::Motion) == 0 || ProcessParameterRows::number(textOf("craft_weave")) == 0)
        uses &= ~Use::Weave;
    else
        uses |= Use::Weave;
    for (const Limit& limit : limits(welder)) {
        if ((uses & limit.use) == 0)
            continue;
        const std::string text = textOf(limit.label);
        bool readable = false;
        const double value = QString::fromStdString(text).toDouble(&readable);
        // An empty text is let through and judged as 0 below: a missing speed is refused because 0
        // is under its minimum of 1, while a missing current passes. A text such as "12a" is
        // quoted as stored.
        if (!text.empty() && (!readable || !std::isfinite(value)))
            return Fault{limit.label, "holds the " + limit.quantity + " \"" + text + "\", which is not a number"};
        if (std::string what = judge(limit, text.empty() ? 0.0 : value, command); !what.empty())
            return Fault{limit.label, what};
    }
    return std::nullopt;
}

// Finds the set-points whose absence fault() accepts, since 0 lies within their limits. A stored
// "0.000000" counts as given; only a missing or empty text is reported, the current before the
// voltage.
std::optional<ProcessRowLimits::Fault> ProcessRowLimits::missingSetPoint(
    Welder welder, const std::vector<std::string>& valueTexts)
{
    const bool laser = welder == Welder::Laser;
    const std::vector<std::string> labels
        = laser ? ProcessParameterRows::laserLabels() : ProcessParameterRows::arcLabels();
    const std::vector<std::string> setPoints
        = laser ? std::vector<std::string>{"craft_power"} : std::vector<std::string>{"craft_current", "craft_voltage"};
    for (const std::string& label : setPoints) {
        const auto at = std::find(labels.begin(), labels.end(), label + ":");
        const auto position = static_cast<std::size_t>(at - labels.begin());
        // The size test has to come first, as it guards the index when the row holds fewer texts
        // than labels.
        if (position < valueTexts.size() && !valueTexts[position].empty())
            continue;
        const auto found = limit(welder, label);
        // The unit brings its own leading space, so the message ends in "given 0 A" for the
        // current and in "given 0" for the laser power, which has no unit.
        const std::string unit = found && !found->unit.empty() ? " " + found->unit : std::string();
        return Fault{
            label, "holds no " + (found ? found->quantity : label) + ", so the welder would be given 0" + unit};
    }
    return std::nullopt;
}

// No use filter applies here: a weave amplitude is judged whether or not its row weaves. A label
// without a limit returns the empty text, the same answer as an accepted value.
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
