#include "installation/installation_value_ranges.h"

#include <limits>
#include <vector>

#include "installation/calibration_records.h"
#include "installation/process_row_tables.h"

namespace {

struct Range
{
    const char* key;
    int minimum;
    int maximum;
};

constexpr int kShortMinimum = std::numeric_limits<short>::min();
constexpr int kShortMaximum = std::numeric_limits<short>::max();

const std::vector<Range>& ranges()
{
    static const std::vector<Range> all = {
        {"cmbCurrentMatchFunction", kShortMinimum, kShortMaximum},
        {"welderTypeIndex", kShortMinimum, kShortMaximum},
        {"configTypeIndex", kShortMinimum, kShortMaximum},
        // Two ways to drive the welder (I/O, weld_agent): any other value would
        // be taken for weld_agent without a word.
        {"communicationTypeIndex", 0, 1},
        {"buttonIoTypeIndex", kShortMinimum, kShortMaximum},
        {"weldTypeIndex", 0, 1},
        {"repeatTimesParam", kShortMinimum, kShortMaximum},
        {"forceControlEnableIoPort", kShortMinimum, kShortMaximum},
        {"peripheralType", kShortMinimum, kShortMaximum},
        // 0 V, 12 V, 24 V: the selector has no other entry, and the controller
        // would be sent twelve times the value.
        {"toolVoltageOutput", 0, 2},
        {"weldingMachineType", kShortMinimum, kShortMaximum},
        {"arStartCommand", kShortMinimum, kShortMaximum},
        {"arcExtinguishing", kShortMinimum, kShortMaximum},
        {"arcCommand", kShortMinimum, kShortMaximum},
        {"lineCommand", kShortMinimum, kShortMaximum},
        {"newWeldingProcess", kShortMinimum, kShortMaximum},
        {"addedSuccessfully", kShortMinimum, kShortMaximum},
        {"oneClickClear", kShortMinimum, kShortMaximum},
        {"run", kShortMinimum, kShortMaximum},
        {"arcControl", kShortMinimum, kShortMaximum},
        {"arcDisplay", kShortMinimum, kShortMaximum},
    };
    return all;
}

} // namespace

std::string InstallationValueRanges::problem(const tesk::velk_scope::DataModel& model)
{
    for (const Range& range : ranges()) {
        if (!model.isSet(range.key))
            continue;
        const int value = model.get(range.key, range.minimum);
        if (value < range.minimum || value > range.maximum) {
            return "installation key '" + std::string(range.key) + "' holds " + std::to_string(value)
                + ", outside its range " + std::to_string(range.minimum) + " to " + std::to_string(range.maximum);
        }
    }
    if (std::string problem = ProcessRowTables::problem(model); !problem.empty())
        return problem;
    return CalibrationRecords::problem(model);
}
