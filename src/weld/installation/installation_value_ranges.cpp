#include "installation/installation_value_ranges.h"

#include <QString>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/attribute.h"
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

enum class Kind { WholeNumber, Number, Text, Texts, WholeNumbers };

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

// Whether the key holds something its setting cannot read as its own kind.
bool ofOtherKind(const tesk::velk_scope::DataModel& model, const TypedKey& typed)
{
    switch (typed.kind) {
    case Kind::WholeNumber:
        return readStored<int>(model, typed.key).ofOtherKind();
    case Kind::Number:
        return readStored<double>(model, typed.key).ofOtherKind();
    case Kind::Text:
        return readStored<std::string>(model, typed.key).ofOtherKind();
    case Kind::Texts:
        return readStored<std::vector<std::string>>(model, typed.key).ofOtherKind();
    case Kind::WholeNumbers:
        return readStored<std::vector<int>>(model, typed.key).ofOtherKind();
    }
    return false;
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::WholeNumber:
        return "a whole number";
    case Kind::Number:
        return "a number";
    case Kind::Text:
        return "a text";
    case Kind::Texts:
        return "a list of texts";
    case Kind::WholeNumbers:
        return "a list of whole numbers";
    }
    return "";
}

// What the key holds instead, for a person.
std::string storedInstead(const tesk::velk_scope::DataModel& model, const char* key)
{
    using tesk::velk_scope::attribute_kind::heldAs;
    if (const auto number = heldAs<double>(model, key))
        return "the number " + QString::number(*number, 'g', 15).toStdString();
    if (const auto whole = heldAs<int>(model, key))
        return "the whole number " + std::to_string(*whole);
    if (heldAs<bool>(model, key))
        return "a true/false value";
    if (const auto text = heldAs<std::string>(model, key))
        return "the text \"" + *text + "\"";
    if (heldAs<std::vector<double>>(model, key))
        return "a list of numbers";
    if (heldAs<std::vector<int>>(model, key))
        return "a list of whole numbers";
    if (heldAs<std::vector<std::string>>(model, key))
        return "a list of texts";
    return "a value of another type";
}

// A whole number stored as a number beyond what an int holds is a whole
// number all the same: it is too large (or too small) for the key, which
// is what to change. Empty for anything else.
std::string beyondAnInt(const tesk::velk_scope::DataModel& model, const TypedKey& typed)
{
    if (typed.kind != Kind::WholeNumber)
        return std::string();
    const auto number = tesk::velk_scope::attribute_kind::heldAs<double>(model, typed.key);
    if (!number || !std::isfinite(*number) || std::trunc(*number) != *number)
        return std::string();
    const bool large = *number > std::numeric_limits<int>::max();
    if (!large && *number >= std::numeric_limits<int>::min())
        return std::string();
    const std::string what = std::string(typed.key) == "defaultId" ? "a row id" : "this key";
    return "the whole number " + QString::number(*number, 'g', 15).toStdString() + ", too "
        + (large ? "large" : "small") + " for " + what + ", which is at "
        + (large ? "most " + std::to_string(std::numeric_limits<int>::max())
                 : "least " + std::to_string(std::numeric_limits<int>::min()));
}

} // namespace

std::string InstallationValueRanges::problem(const tesk::velk_scope::DataModel& model)
{
    for (const TypedKey& typed : kWelderKeys) {
        if (ofOtherKind(model, typed)) {
            std::string held = beyondAnInt(model, typed);
            if (held.empty())
                held = storedInstead(model, typed.key) + ", not " + kindName(typed.kind);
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
