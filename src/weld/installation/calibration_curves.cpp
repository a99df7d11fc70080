/*
 * Writes calibration points as text records and converts a wanted real value into an analog
 * command through them. tableRecord() stores the points and segmentRecord() the lines between
 * them; problemWith() holds the conditions under which those lines can be solved. Reading goes
 * through parsedRecordOf(), whose pairs setPointFor() addresses partly by label and partly by
 * position, so a change to the field order in segmentRecord() must be matched there.
 */
#include "installation/calibration_curves.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>
#include <cmath>

#include "foundation/script_number.h"
#include "foundation/weld_log.h"
#include "installation/process_parameter_rows.h"

namespace {

// Must stay the same as the label inside nameField(), since isRecordOf() compares the first pair
// of a record with it.
const char kNameLabel[] = "Welding_machine_name";
const double kAnalogMaximum = 10.0;

// Unreadable text becomes 0 without a report. For a slope inside the curve this leads to the
// OffCurve verdict.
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
    // The checks for increasing values would let infinity through in the last row, so it is ruled
    // out before them.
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
    // The shorter column sets the number of points written; extra values in the longer one are
    // dropped.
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
    // An empty column writes a maximum of 0, because points - 1 would wrap around as an unsigned
    // number.
    record += maximum.arg(points > 0 ? ScriptNumber::qText(real[points - 1]) : ScriptNumber::qText(0.0));
    for (std::size_t s = 1; s < points; ++s) {
        // Simulated 0, 4, 8 against real 10, 50, 130 gives k = 10, b = 10, then k = 80 / 4 = 20, b
        // = 50 - 4 * 20 = -30. The simulated values must differ, which problemWith() checks and
        // this method takes for granted.
        const double k = (real[s] - real[s - 1]) / (simulated[s] - simulated[s - 1]);
        const double b = real[s - 1] - simulated[s - 1] * k;
        // Later segments start just above the previous maximum, so a value
        // on a shared point belongs to the lower segment.
        const double min = s == 1 ? real[s - 1] : real[s - 1] + 0.01;
        record += QStringLiteral("min:%1/max:%2/k:%3/b:%4/")
                      .arg(ScriptNumber::qText(min), ScriptNumber::qText(real[s]), ScriptNumber::qText(k),
                          ScriptNumber::qText(b));
    }
    return record.toStdString();
}

bool CalibrationCurves::isRecordOf(const std::string& record, const std::string& name)
{
    // The whole record is split and its first pair compared, so a name has to match exactly and an
    // empty record matches no machine.
    const LabelledValues pairs = ProcessParameterRows::split(record);
    return !pairs.empty() && pairs.front().first == kNameLabel && pairs.front().second == name;
}

CalibrationCurves::LabelledValues CalibrationCurves::parsedRecordOf(
    const std::vector<std::string>& records, const std::string& name)
{
    // If several records carry the name, the first one counts, while removeRecordsOf() deletes
    // them all.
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
    // The list holds one empty text, the form isEmptyList() recognizes by its front element.
    return {std::string()};
}

double CalibrationCurves::analogFor(const LabelledValues& segments, double wanted)
{
    return setPointFor(segments, wanted).command;
}

AnalogSetPoint CalibrationCurves::setPointFor(const LabelledValues& segments, double wanted)
{
    using Verdict = AnalogSetPoint::Verdict;
    AnalogSetPoint setPoint;
    // The name and the maximum alone make two pairs, as a single point leaves them; the positions
    // read below need at least one full segment behind them.
    if (segments.size() <= 3) {
        setPoint.verdict = segments.empty() ? Verdict::NoCurve : Verdict::SinglePointCurve;
        return setPoint;
    }
    const std::size_t count = segments.size();
    // The first min follows the name and the maximum at place 2, and the last max stands before
    // the final k and b.
    setPoint.curveStart = toNumber(segments[2].second);
    setPoint.curveEnd = toNumber(segments[count - 3].second);
    // Decided before the search, so below the curve the result is BelowCurve, and OffCurve is left
    // for values between its ends.
    if (setPoint.curveStart > wanted) {
        setPoint.verdict = Verdict::BelowCurve;
        return setPoint;
    }
    double k = 0.0;
    double b = 0.0;
    const bool beyond = wanted > setPoint.curveEnd;
    if (beyond) {
        // Beyond the last point the last segment's line is extended.
        k = toNumber(segments[count - 2].second);
        b = toNumber(segments[count - 1].second);
        qCDebug(weldLog) << "k:" << k << "b:" << b;
    } else {
        bool found = false;
        // The search runs on after a hit, so where several segments hold the value the last one
        // gives k and b.
        for (std::size_t i = 0; i + 3 < count; ++i) {
            if (segments[i].first != "min" || segments[i + 1].first != "max") {
                continue;
            }
            const double min = toNumber(segments[i].second);
            const double max = toNumber(segments[i + 1].second);
            if (min <= wanted && wanted <= max) {
                k = toNumber(segments[i + 2].second);
                b = toNumber(segments[i + 3].second);
                found = true;
            }
        }
        // A value in the 0.01 gap between two segments finds none, and a flat segment has no
        // single command for it; both end here, before the division.
        if (!found || k == 0.0) {
            setPoint.verdict = Verdict::OffCurve;
            return setPoint;
        }
    }
    // A flat last segment divides by zero here; the cap and the callers'
    // floor at 0 keep the command inside 0 to 10 all the same.
    setPoint.needed = (wanted - b) / k;
    setPoint.command = setPoint.needed;
    // NaN is tested separately because it is not greater than anything. BeyondOutput covers a
    // value on the curve whose own command lies above 10.
    if (std::isnan(setPoint.needed) || setPoint.needed > kAnalogMaximum) {
        setPoint.command = kAnalogMaximum;
        setPoint.verdict = beyond ? Verdict::BeyondCurve : Verdict::BeyondOutput;
    }
    return setPoint;
}
