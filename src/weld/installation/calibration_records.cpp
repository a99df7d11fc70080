/*
 * Searches both stored segment lists of an installation for the first value that cannot be read
 * and describes where it is. problem() finds the record and builds the start of the message,
 * recordFault() checks the pairs and supplies the rest. An empty result means no fault was found.
 */
#include "installation/calibration_records.h"

#include <QString>
#include <cmath>
#include <vector>

#include "installation/calibration_curves.h"
#include "installation/process_parameter_rows.h"

namespace {

// Ties each stored list to the maximum label its records must carry, so that one loop can check
// voltage and current alike.
struct SegmentList
{
    const char* key;
    const char* maximumLabel;
};

const SegmentList kSegmentLists[] = {{"weldingMachineVoltageMatching", "maximum_welding_voltage"},
    {"weldingMachineCurrentMatching", "maximum_welding_current"}};

// The labels of one segment, in stored order, and what each value is.
const char* const kSegmentLabels[] = {"min", "max", "k", "b"};
const char* const kSegmentValues[] = {"lowest value", "highest value", "slope k", "offset b"};

bool finite(const std::string& text)
{
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok && std::isfinite(value);
}

std::string notANumber(const char* what, const std::string& text)
{
    return std::string("holds the ") + what + " \"" + text + "\", which is not a number";
}

// What of one machine's segment record cannot be read, after "(machine N";
// empty when every value is there and is a number.
std::string recordFault(const CalibrationCurves::LabelledValues& pairs, const char* maximumLabel)
{
    if (pairs.size() < 2 || pairs[1].first != maximumLabel)
        return ") lacks its '" + std::string(maximumLabel) + "'";
    if (!finite(pairs[1].second))
        return ") " + notANumber("maximum", pairs[1].second);
    // Four pairs make a segment, after the name and the maximum: first = 10 gives (10 - 2) / 4 +
    // 1, segment 3.
    for (std::size_t first = 2; first < pairs.size(); first += 4) {
        const std::string segment = ", segment " + std::to_string((first - 2) / 4 + 1);
        for (std::size_t i = 0; i < 4; ++i) {
            // The size test must come first; it also catches a last segment that is cut short.
            if (first + i >= pairs.size() || pairs[first + i].first != kSegmentLabels[i])
                return segment + ") lacks its '" + kSegmentLabels[i] + "'";
            if (!finite(pairs[first + i].second))
                return segment + ") " + notANumber(kSegmentValues[i], pairs[first + i].second);
        }
    }
    return std::string();
}

} // namespace

std::string CalibrationRecords::problem(const tesk::velk_scope::DataModel& model)
{
    for (const SegmentList& list : kSegmentLists) {
        const auto records = model.get(list.key, std::vector<std::string>{});
        if (CalibrationCurves::isEmptyList(records))
            continue;
        // Counted by position because a record without a machine name can be pointed to only by
        // its number, shown from 1.
        for (std::size_t position = 0; position < records.size(); ++position) {
            const auto pairs = ProcessParameterRows::split(records[position]);
            // The bracket stays open here and is closed by the text that follows, as in "(machine
            // A, segment 2) lacks its 'k'".
            const std::string place = "installation key '" + std::string(list.key) + "' (";
            if (pairs.empty() || pairs.front().first != "Welding_machine_name")
                return place + "record " + std::to_string(position + 1) + ") does not name its machine";
            if (std::string fault = recordFault(pairs, list.maximumLabel); !fault.empty())
                return place + "machine " + pairs.front().second + fault;
        }
    }
    return std::string();
}
