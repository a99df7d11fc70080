#include "installation/installation_value_ranges.h"

#include <limits>
#include <vector>

#include "foundation/attribute.h"
#include "foundation/setting_kind.h"
#include "installation/process_rows/process_row_tables.h"

namespace {

using tesk::velk_scope::readStored;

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
        // 0 drives the welder through the I/O, any other value through
        // weld_agent, as the screen, the read-back and the scripts read it
        // (files hold 2 too); only a value a short cannot hold would be cut
        // to another, 65536 to the I/O.
        {"communicationTypeIndex", kShortMinimum, kShortMaximum},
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

using Kind = tesk::velk_scope::SettingKind::Kind;

// Keys whose default, read in place of a value of another kind, would
// change how, with what or at which port the welder is driven: another
// welder form ("communicationTypeIndex" read as 0 welded through the I/O
// ports), another process, tool voltage or machine, other rows offered or
// taken by a new weld start, other arc-start and arc-end values (a new
// weld-parameters node takes them), other ports. The screen's own state,
// the torch buttons' inputs, the force sensor and the manual tests' values
// (the screen shows what they send) read their defaults with a warning.
struct TypedKey
{
    const char* key;
    Kind kind;
};
const TypedKey kWelderKeys[] = {
    {"communicationTypeIndex", Kind::WholeNumber},
    {"weldTypeIndex", Kind::WholeNumber},
    {"toolVoltageOutput", Kind::WholeNumber},
    {"weldingMachineType", Kind::WholeNumber},
    {"selectWeldingMachineName", Kind::Text},
    {"allWeldingMachineNames", Kind::Texts},
    {"voltageTableData", Kind::Texts},
    {"currentTableData", Kind::Texts},
    {"weldingMachineVoltageMatching", Kind::Texts},
    {"weldingMachineCurrentMatching", Kind::Texts},
    {"processParameters", Kind::Texts},
    {"lasProcessParameters", Kind::Texts},
    {"processParameterId", Kind::WholeNumbers},
    {"defaultId", Kind::WholeNumber},
    {"repeatTimesParam", Kind::WholeNumber},
    {"prepareTimeParam", Kind::Number},
    {"giveVoltageParam", Kind::Number},
    {"giveCurrentParam", Kind::Number},
    {"offCurrentParam", Kind::Number},
    {"offVoltageParam", Kind::Number},
    {"burnBackTimeParam", Kind::Number},
    {"waitNextArcTimeParam", Kind::Number},
    {"lagGasSupplyTimeParam", Kind::Number},
    {"frontGasSupplyTimeParam", Kind::Number},
    {"slowRiseNumberParam", Kind::Number},
    {"slowFallNumberParam", Kind::Number},
    {"peakPowerNumberParam", Kind::Number},
    {"scanningFrequencyNumberParam", Kind::Number},
    {"giveCurrentIoPort", Kind::WholeNumber},
    {"giveVoltageIoPort", Kind::WholeNumber},
    {"feedCurrentIoPort", Kind::WholeNumber},
    {"feedVoltageIoPort", Kind::WholeNumber},
    {"arcingOutputIoPort", Kind::WholeNumber},
    {"detectionInputIoPort", Kind::WholeNumber},
    {"gasOutputIoPort", Kind::WholeNumber},
    {"wireOutputIoPort", Kind::WholeNumber},
    {"snagOutputIoPort", Kind::WholeNumber},
    {"laserArcStartOutputIoPort", Kind::WholeNumber},
    {"peakPowerIoPort", Kind::WholeNumber},
    {"scanningFrequencyIoPort", Kind::WholeNumber},
};

} // namespace

std::string InstallationValueRanges::problem(const tesk::velk_scope::DataModel& model)
{
    for (const TypedKey& typed : kWelderKeys) {
        const std::string what = std::string(typed.key) == "defaultId" ? "a row id" : "this key";
        if (const std::string held = tesk::velk_scope::SettingKind::unreadable(model, typed.key, typed.kind, what);
            !held.empty()) {
            return "installation key '" + std::string(typed.key) + "' holds " + held
                + ": its default in its place would change how or with what the welder is driven";
        }
    }
    for (const Range& range : ranges()) {
        const auto stored = readStored<int>(model, range.key);
        if (stored.state != tesk::velk_scope::StoredValue<int>::State::Held)
            continue;
        if (stored.value < range.minimum || stored.value > range.maximum) {
            return "installation key '" + std::string(range.key) + "' holds " + std::to_string(stored.value)
                + ", outside its range " + std::to_string(range.minimum) + " to " + std::to_string(range.maximum);
        }
    }
    return ProcessRowTables::problem(model);
}
