#include "installation/installation_value_ranges.h"

#include <QString>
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

// Keys whose default, read in place of a value of another type, would
// change how or with what the welder is driven: another welder form
// ("communicationTypeIndex" 1.0 read as 0 welded through the I/O ports),
// another process, another tool voltage, other rows offered.
struct TypedKey
{
    const char* key;
    bool list;
};
const TypedKey kWelderKeys[] = {{"communicationTypeIndex", false}, {"weldTypeIndex", false},
    {"toolVoltageOutput", false}, {"processParameterId", true}};

// Whether the key holds a value of its own type: read with two different
// defaults, a stored value answers the same to both.
bool holdsWholeNumbers(const tesk::velk_scope::DataModel& model, const TypedKey& typed)
{
    if (typed.list)
        return model.get(typed.key, std::vector<int>{}) == model.get(typed.key, std::vector<int>{0});
    return model.get(typed.key, 0) == model.get(typed.key, 1);
}

// What the key holds instead, for a person.
std::string storedInstead(const tesk::velk_scope::DataModel& model, const char* key)
{
    if (model.get(key, 0.0) == model.get(key, 1.0))
        return "the number " + QString::number(model.get(key, 0.0), 'g', 15).toStdString();
    if (model.get(key, false) == model.get(key, true))
        return "a true/false value";
    if (model.get(key, std::string()) == model.get(key, std::string("x")))
        return "the text \"" + model.get(key, std::string()) + "\"";
    if (model.get(key, std::vector<double>{}) == model.get(key, std::vector<double>{0.0}))
        return "a list of numbers";
    return "a value of another type";
}

} // namespace

std::string InstallationValueRanges::problem(const tesk::velk_scope::DataModel& model)
{
    for (const TypedKey& typed : kWelderKeys) {
        if (model.isSet(typed.key) && !holdsWholeNumbers(model, typed)) {
            return "installation key '" + std::string(typed.key) + "' holds " + storedInstead(model, typed.key)
                + ", not " + (typed.list ? "a list of whole numbers" : "a whole number")
                + ": its default in its place would change how or with what the welder is driven";
        }
    }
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
