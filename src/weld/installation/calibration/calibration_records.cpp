/*
 * Explains in words why a machine's stored curve cannot be read, or returns an empty text.
 * unreadable() checks the name, then the maximum, then the segments in stored order, and stops at
 * the first fault.
 */
#include "installation/calibration/calibration_records.h"

#include <QString>
#include <cmath>

#include "foundation/shown_text.h"

namespace {

// The labels of one segment, in stored order, and what each value is.
const char* const kSegmentLabels[] = {"min", "max", "k", "b"};
const char* const kSegmentValues[] = {"lowest value", "highest value", "slope k", "offset b"};

// Parsing alone is not enough: Qt reads "inf" and "nan" as valid doubles, so the value itself is
// tested too.
bool finite(const std::string& text)
{
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok && std::isfinite(value);
}

std::string notANumber(const char* what, const std::string& text)
{
    return std::string("holds the ") + what + " \"" + ShownText::of(text) + "\", which is not a number";
}

} // namespace

std::string CalibrationRecords::unreadable(
    const std::string& machine, const CalibrationCurves::LabelledValues& record, CalibrationCurves::Quantity quantity)
{
    // Comes before the test for an empty record, so such a name is reported even when no record
    // was found for it.
    if (machine.find('/') != std::string::npos)
        return "its name holds \"/\", which ends a name in the stored records, so that they are read as another "
               "machine's";
    if (record.empty())
        return std::string();
    const std::string maximum
        = quantity == CalibrationCurves::Quantity::Voltage ? "maximum_welding_voltage" : "maximum_welding_current";
    if (record.size() < 2 || record[1].first != maximum)
        return "it lacks its '" + maximum + "'";
    if (!finite(record[1].second))
        return "its " + notANumber("maximum", record[1].second);
    // Segments start after the name and the maximum and take four pairs each, so first = 6 is
    // segment 2.
    for (std::size_t first = 2; first < record.size(); first += 4) {
        const std::string segment = "its segment " + std::to_string((first - 2) / 4 + 1) + " ";
        for (std::size_t i = 0; i < 4; ++i) {
            // The size is tested first, so a record that breaks off inside a segment is reported
            // as lacking the next label.
            if (first + i >= record.size() || record[first + i].first != kSegmentLabels[i])
                return segment + "lacks its '" + kSegmentLabels[i] + "'";
            if (!finite(record[first + i].second))
                return segment + notANumber(kSegmentValues[i], record[first + i].second);
        }
    }
    return std::string();
}
