/*
 * Turns calibration points into stored text records, and a stored segment record back into an
 * analog command. problemWith() judges the points, tableRecord() stores them as given, and
 * segmentRecord() stores the straight line between each two neighbours. For a conversion,
 * parsedRecordOf() picks and splits the machine's record, segmentsOf() rebuilds the lines, and
 * setPointFor() solves one of them for the wanted value. No state is kept between calls, so the
 * order and the labels of the fields are the contract between writing and reading.
 */
#include "installation/calibration/calibration_curves.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/script_number.h"
#include "foundation/weld_log.h"
#include "installation/process_rows/process_parameter_rows.h"

namespace {

// nameField() spells out the same label; the two must agree, or isRecordOf() no longer finds the
// records written here.
const char kNameLabel[] = "Welding_machine_name";
const double kAnalogMaximum = 10.0;

// Text that is no number reads as 0, so a segment with an unreadable slope gets k = 0 and counts
// as not rising.
double toNumber(const std::string& text)
{
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok ? value : 0.0;
}

QString nameField(const std::string& name)
{
    return QStringLiteral("Welding_machine_name:%1/").arg(QString::fromStdString(name));
}

} // namespace

QString CalibrationCurves::problemWith(const std::vector<double>& simulated, const std::vector<double>& real)
{
    if (simulated.size() != real.size()) {
        return QCoreApplication::translate("QObject", "Every calibration point needs a simulated and a real value.");
    }
    if (simulated.size() < 2) {
        return QCoreApplication::translate("QObject", "A calibration needs at least two points.");
    }
    // Infinity has to be caught here: as the last value of a column it would pass the checks for
    // increasing values below and still give an unusable slope.
    const auto notFinite = [](double value) { return !std::isfinite(value); };
    if (std::any_of(simulated.begin(), simulated.end(), notFinite)
        || std::any_of(real.begin(), real.end(), notFinite)) {
        return QCoreApplication::translate("QObject", "Every calibration value must be a number.");
    }
    for (std::size_t i = 1; i < simulated.size(); ++i) {
        if (!(simulated[i] > simulated[i - 1])) {
            return QCoreApplication::translate("QObject", "The simulated values must increase from row to row.");
        }
    }
    // A flat or falling stretch has no analog command of its own for a
    // value: the conversion would give the full 10 V, or nothing.
    for (std::size_t i = 1; i < real.size(); ++i) {
        if (!(real[i] > real[i - 1])) {
            return QCoreApplication::translate("QObject", "The real values must increase from row to row.");
        }
    }
    return QString();
}

std::string CalibrationCurves::tableRecord(
    const std::string& name, Quantity quantity, const std::vector<double>& simulated, const std::vector<double>& real)
{
    const QString point = quantity == Quantity::Voltage ? QStringLiteral("simulated_voltage:%1/true_voltage:%2/")
                                                        : QStringLiteral("simulated_current:%1/real_current:%2/");
    QString record = nameField(name);
    // Stops at the shorter column, so a value without its partner is left out instead of being
    // read past the end.
    for (std::size_t i = 0; i < simulated.size() && i < real.size(); ++i) {
        record += point.arg(ScriptNumber::qText(simulated[i]), ScriptNumber::qText(real[i]));
    }
    return record.toStdString();
}

std::string CalibrationCurves::segmentRecord(
    const std::string& name, Quantity quantity, const std::vector<double>& simulated, const std::vector<double>& real)
{
    const std::size_t points = std::min(simulated.size(), real.size());
    QString record = nameField(name);
    const QString maximum = quantity == Quantity::Voltage ? QStringLiteral("maximum_welding_voltage:%1/")
                                                          : QStringLiteral("maximum_welding_current:%1/");
    // With no points, points - 1 would wrap around to a huge index, hence the 0. The last real
    // value is the maximum only as long as the values rise, which problemWith() checks and this
    // method does not.
    record += maximum.arg(points > 0 ? ScriptNumber::qText(real[points - 1]) : ScriptNumber::qText(0.0));
    for (std::size_t s = 1; s < points; ++s) {
        // Simulated 0, 5, 10 against real 0, 100, 300 gives k = 20, b = 0 for the first segment
        // and k = 200 / 5 = 40, b = 100 - 5 * 40 = -100 for the second. Equal simulated neighbours
        // would divide by zero.
        const double k = (real[s] - real[s - 1]) / (simulated[s] - simulated[s - 1]);
        const double b = real[s - 1] - simulated[s - 1] * k;
        // Later segments start just above the previous maximum, so a value
        // on a shared point belongs to the lower segment.
        const double min = s == 1 ? real[s - 1] : real[s - 1] + 0.01;
        // The order matters to the readers: segmentsOf() takes k and b by their place after min
        // and max, and setPointFor() counts back from the end of the record.
        record += QStringLiteral("min:%1/max:%2/k:%3/b:%4/")
                      .arg(ScriptNumber::qText(min), ScriptNumber::qText(real[s]), ScriptNumber::qText(k),
                          ScriptNumber::qText(b));
    }
    return record.toStdString();
}

bool CalibrationCurves::isRecordOf(const std::string& record, const std::string& name)
{
    // The record begins with the name field; compared whole, so that the
    // records of a name holding "/" (earlier renames let one in) are found
    // to be renamed or deleted with their machine.
    const std::string field = std::string(kNameLabel) + ':' + name + '/';
    // The closing '/' takes part in the comparison, so "Arc" does not match the record of "Arc2".
    return record.compare(0, field.size(), field) == 0;
}

CalibrationCurves::LabelledValues CalibrationCurves::parsedRecordOf(
    const std::vector<std::string>& records, const std::string& name)
{
    // The first matching record wins. Without a match the result is empty, which setPointFor()
    // reports as NoCurve.
    for (const std::string& record : records) {
        if (isRecordOf(record, name)) {
            return ProcessParameterRows::split(record);
        }
    }
    return {};
}

void CalibrationCurves::removeRecordsOf(std::vector<std::string>& records, const std::string& name)
{
    records.erase(std::remove_if(records.begin(), records.end(),
                      [&name](const std::string& record) { return isRecordOf(record, name); }),
        records.end());
}

bool CalibrationCurves::isEmptyList(const std::vector<std::string>& list)
{
    return list.empty() || list.front().empty();
}

std::vector<std::string> CalibrationCurves::emptyList()
{
    // This is one empty text, not a list without elements; isEmptyList() accepts both.
    return {std::string()};
}

double CalibrationCurves::analogFor(const LabelledValues& segments, double wanted)
{
    // The verdict is dropped, so a 0 may be a real command or mean that the curve gives none. A
    // caller that must tell them apart needs setPointFor().
    return setPointFor(segments, wanted).command;
}

std::vector<CalibrationCurves::Segment> CalibrationCurves::segmentsOf(const LabelledValues& record)
{
    std::vector<Segment> segments;
    // Steps pair by pair and looks for the labels, which passes over the name and the maximum in
    // front. The bound keeps the k and b places inside the record.
    for (std::size_t i = 0; i + 3 < record.size(); ++i) {
        if (record[i].first != "min" || record[i + 1].first != "max")
            continue;
        Segment segment;
        segment.min = toNumber(record[i].second);
        segment.max = toNumber(record[i + 1].second);
        segment.k = toNumber(record[i + 2].second);
        segment.b = toNumber(record[i + 3].second);
        // A later segment's min lies 0.01 above the point it starts from,
        // which is the segment before's max.
        segment.from = segments.empty() ? segment.min : segments.back().max;
        segments.push_back(segment);
    }
    return segments;
}

std::optional<CalibrationCurves::Stretch> CalibrationCurves::firstStretchNotRising(const LabelledValues& record)
{
    const std::vector<Segment> segments = segmentsOf(record);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Segment i joins points i + 1 and i + 2, counted from 1, so the index plus one names the
        // point the stretch starts at.
        if (!segments[i].rises())
            return Stretch{i + 1, segments[i].from, segments[i].max};
    }
    return std::nullopt;
}

AnalogSetPoint CalibrationCurves::setPointFor(const LabelledValues& record, double wanted)
{
    using Verdict = AnalogSetPoint::Verdict;
    AnalogSetPoint setPoint;
    // A single point leaves just the name and the maximum, two pairs; a segment needs four more.
    if (record.size() <= 3) {
        setPoint.verdict = record.empty() ? Verdict::NoCurve : Verdict::SinglePointCurve;
        return setPoint;
    }
    const std::size_t count = record.size();
    // Pair 0 is the name, 1 the maximum and 2 the first segment's min. The last four are min, max,
    // k and b, so count - 3 is the last max.
    setPoint.curveStart = toNumber(record[2].second);
    setPoint.curveEnd = toNumber(record[count - 3].second);
    const std::vector<Segment> segments = segmentsOf(record);
    // A rising stretch that holds the value gives its command, wherever
    // else the curve passes the value (the last such stretch counts). A
    // flat or falling one has no command of its own for it.
    const Segment* rising = nullptr;
    // Stretches that do not rise are tested from `from`, not `min`: a later flat one at 100 has
    // min 100.01 and max 100, a range that would hold nothing.
    bool onStretchNotRising = false;
    for (const Segment& segment : segments) {
        if (segment.rises() && segment.min <= wanted && wanted <= segment.max)
            rising = &segment;
        else if (!segment.rises() && std::min(segment.from, segment.max) <= wanted
            && wanted <= std::max(segment.from, segment.max))
            onStretchNotRising = true;
    }
    const bool beyond = !rising && !onStretchNotRising && wanted > setPoint.curveEnd;
    if (!rising && !beyond) {
        // A value such as 100.005, between one segment's max of 100 and the next one's min of
        // 100.01, lies in a gap and is OffCurve, not BelowCurve.
        setPoint.verdict
            = onStretchNotRising || setPoint.curveStart <= wanted ? Verdict::OffCurve : Verdict::BelowCurve;
        return setPoint;
    }
    // Beyond the last point the last segment's line is extended, where it
    // rises; a flat or falling one reaches no higher value.
    double k = 0.0;
    double b = 0.0;
    if (rising) {
        k = rising->k;
        b = rising->b;
    } else {
        k = toNumber(record[count - 2].second);
        b = toNumber(record[count - 1].second);
        qCDebug(weldLog) << "k:" << k << "b:" << b;
    }
    // With k = 40 and b = -100, a wanted 200 needs (200 + 100) / 40 = 7.5. A wanted 350 beyond the
    // end at 300 needs 11.25, so the command becomes 10 and `needed` keeps 11.25.
    setPoint.needed = k > 0 ? (wanted - b) / k : std::numeric_limits<double>::infinity();
    setPoint.command = setPoint.needed;
    // NaN compares false with everything, so it needs its own test to end at the cap.
    if (std::isnan(setPoint.needed) || setPoint.needed > kAnalogMaximum) {
        setPoint.command = kAnalogMaximum;
        setPoint.verdict = beyond ? Verdict::BeyondCurve : Verdict::BeyondOutput;
    }
    return setPoint;
}
