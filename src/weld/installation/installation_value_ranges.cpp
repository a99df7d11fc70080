#include "installation/installation_value_ranges.h"

#include <limits>
#include <vector>

#include "installation/process_parameter_rows.h"
#include "installation/process_row_limits.h"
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
        {"communicationTypeIndex", kShortMinimum, kShortMaximum},
        {"buttonIoTypeIndex", kShortMinimum, kShortMaximum},
        {"weldTypeIndex", 0, 1},
        {"repeatTimesParam", kShortMinimum, kShortMaximum},
        {"forceControlEnableIoPort", kShortMinimum, kShortMaximum},
        {"peripheralType", kShortMinimum, kShortMaximum},
        {"toolVoltageOutput", kShortMinimum, kShortMaximum},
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
    // A process row that neither welder form could weld with.
    const struct
    {
        const char* key;
        std::size_t values;
        ProcessRowLimits::Welder welder;
    } rowLists[]
        = {{"processParameters", ProcessParameterRows::arcLabels().size(), ProcessRowLimits::Welder::AnyArcForm},
            {"lasProcessParameters", ProcessParameterRows::laserLabels().size(), ProcessRowLimits::Welder::Laser}};
    for (const auto& list : rowLists) {
        const auto rows
            = ProcessParameterRows::storedRows(model.get(list.key, std::vector<std::string>{}), list.values);
        for (const auto& row : rows) {
            if (const auto fault = ProcessRowLimits::fault(list.welder, row.valueTexts)) {
                return "installation key '" + std::string(list.key) + "' (row " + std::to_string(row.id) + ", "
                    + fault->label + ") " + fault->what;
            }
        }
    }
    return ProcessRowTables::problem(model);
}
