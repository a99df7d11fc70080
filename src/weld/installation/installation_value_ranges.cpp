#include "installation/installation_value_ranges.h"

#include <limits>
#include <vector>

#include "foundation/whole_amperes.h"
#include "installation/process_parameter_rows.h"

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
    if (std::string why = WholeAmperes::problem(model, {"giveCurrentParam", "offCurrentParam"}); !why.empty())
        return "installation " + why;
    // The process rows' currents reach the welder as they are stored.
    const auto rows = ProcessParameterRows::parse(model.get("processParameters", std::vector<std::string>{}),
        ProcessParameterRows::arcLabels(), ProcessParameterRows::RowKind::Arc);
    for (const auto& [id, row] : rows) {
        for (const auto& [label, amperes] :
            {std::pair{"craft_current", row.craft_current}, std::pair{"craft_off_current", row.craft_off_current}}) {
            const std::string what
                = "installation key 'processParameters' (row " + std::to_string(id) + ", " + label + ")";
            if (std::string why = WholeAmperes::problem(what, amperes); !why.empty())
                return why;
        }
    }
    return std::string();
}
