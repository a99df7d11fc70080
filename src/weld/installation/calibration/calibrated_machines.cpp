/*
 * Keeps the user-defined machines as a list of names and four lists of text records in the data
 * model, with the parsed voltage and current segments of one machine in memory. Edits work on
 * copies of the four lists and store them together at the end. A conversion uses the curves in
 * memory and loads the selected machine's first when they belong to another. Removing or renaming
 * the loaded machine reloads them, since they are found by the name in their first pair.
 */
#include "installation/calibration/calibrated_machines.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>

#include "installation/calibration/calibration_records.h"

namespace {

// Turns the stored "no entries" marker into a truly empty list; otherwise an appended record would
// stand beside the marker.
std::vector<std::string> storedEntries(const std::vector<std::string>& list)
{
    return CalibrationCurves::isEmptyList(list) ? std::vector<std::string>() : list;
}

bool holds(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// "Atsen 350" passes, while an empty name, "A:1" and "A/1" are refused.
bool isUsableName(const std::string& name)
{
    return !name.empty() && name.find(':') == std::string::npos && name.find('/') == std::string::npos;
}

// Renaming relies on a record starting with exactly this text, followed directly by the machine's
// name.
const std::string kNamePrefix = "Welding_machine_name:";

void renameRecords(std::vector<std::string>& records, const std::string& oldName, const std::string& newName)
{
    for (std::string& record : records) {
        if (CalibrationCurves::isRecordOf(record, oldName)) {
            // Only the name is exchanged and the rest of the record is carried over unparsed. The
            // prefix has 21 characters, so for the old name "Arc1" the text from position 25 on is
            // kept.
            record = kNamePrefix + newName + record.substr(kNamePrefix.size() + oldName.size());
        }
    }
}

} // namespace

// Keeps references, so the attributes must outlive this object. No curve is parsed until the first
// load or conversion.
CalibratedMachines::CalibratedMachines(TextList& names, TextList& voltageTables, TextList& currentTables,
    TextList& voltageSegments, TextList& currentSegments, Text& selectedName)
    : m_names(names)
    , m_voltageTables(voltageTables)
    , m_currentTables(currentTables)
    , m_voltageSegments(voltageSegments)
    , m_currentSegments(currentSegments)
    , m_selectedName(selectedName)
{ }

// Checks the name, then the voltage table, then the current table, and reports only the first
// problem found.
QString CalibratedMachines::problemWith(const std::string& name, const std::vector<double>& simulatedVoltage,
    const std::vector<double>& trueVoltage, const std::vector<double>& simulatedCurrent,
    const std::vector<double>& realCurrent)
{
    if (!isUsableName(name)) {
        return QCoreApplication::translate(
            "QObject", "The name of the welding machine must not be empty or contain \":\" or \"/\".");
    }
    const QString voltage = CalibrationCurves::problemWith(simulatedVoltage, trueVoltage);
    if (!voltage.isEmpty()) {
        return QCoreApplication::translate("QObject", "Voltage table: %1").arg(voltage);
    }
    const QString current = CalibrationCurves::problemWith(simulatedCurrent, realCurrent);
    if (!current.isEmpty()) {
        return QCoreApplication::translate("QObject", "Current table: %1").arg(current);
    }
    return QString();
}

bool CalibratedMachines::save(const std::string& name, const std::vector<double>& simulatedVoltage,
    const std::vector<double>& trueVoltage, const std::vector<double>& simulatedCurrent,
    const std::vector<double>& realCurrent, QString* problem)
{
    // Checked before the lists are touched, so a refusal leaves the data model unchanged.
    const QString refusal = problemWith(name, simulatedVoltage, trueVoltage, simulatedCurrent, realCurrent);
    if (!refusal.isEmpty()) {
        qWarning().noquote() << "{weld} welding machine not saved:" << refusal;
        if (problem) {
            *problem = refusal;
        }
        return false;
    }
    using Curves = CalibrationCurves;
    Records records = storedRecords();
    for (auto* list : records.all()) {
        *list = storedEntries(*list);
    }
    // Table and segments are built from the same points, so the curve used for converting agrees
    // with the table.
    records.voltageTables.push_back(Curves::tableRecord(name, Quantity::Voltage, simulatedVoltage, trueVoltage));
    records.currentTables.push_back(Curves::tableRecord(name, Quantity::Current, simulatedCurrent, realCurrent));
    records.voltageSegments.push_back(Curves::segmentRecord(name, Quantity::Voltage, simulatedVoltage, trueVoltage));
    records.currentSegments.push_back(Curves::segmentRecord(name, Quantity::Current, simulatedCurrent, realCurrent));
    store(records);
    return true;
}

void CalibratedMachines::remove(const std::string& name)
{
    std::vector<std::string> names = m_names;
    // A name that is not listed changes nothing, even if records exist under it.
    if (!holds(names, name)) {
        return;
    }
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    Records records = storedRecords();
    // Each list goes back to its "no entries" default only once it holds
    // nothing: another machine may lack a record of one kind (a voltage
    // curve only, as files of earlier versions hold) and keeps the others.
    const auto emptiedToDefault = [](std::vector<std::string>& list) {
        if (list.empty())
            list = CalibrationCurves::emptyList();
    };
    for (auto* list : records.all()) {
        *list = storedEntries(*list);
        CalibrationCurves::removeRecordsOf(*list, name);
        emptiedToDefault(*list);
    }
    names = storedEntries(names);
    emptiedToDefault(names);
    m_names = names;
    store(records);
    // The kept curves must never outlive their records.
    const bool loadedRemoved = (!m_loadedVoltage.empty() && m_loadedVoltage.front().second == name)
        || (!m_loadedCurrent.empty() && m_loadedCurrent.front().second == name);
    // With its records gone, loading the name empties the curves in memory, and the next
    // conversion loads the selected machine's.
    if (loadedRemoved) {
        load(name);
    }
}

bool CalibratedMachines::rename(const std::string& oldName, const std::string& newName)
{
    std::vector<std::string> names = m_names;
    // Renaming a machine to its own name is refused too, because that name is already in the list.
    if (!holds(names, oldName) || !isUsableName(newName) || holds(names, newName)) {
        return false;
    }
    // Replaced in place, so the machine keeps its position in the stored order and with it its
    // selector place.
    std::replace(names.begin(), names.end(), oldName, newName);
    Records records = storedRecords();
    for (auto* list : records.all()) {
        renameRecords(*list, oldName, newName);
    }
    m_names = names;
    store(records);
    // Either curve is enough to recognise the loaded machine, as a machine may have only one of
    // them.
    const bool loadedRenamed = !m_loadedCurrent.empty() && m_loadedCurrent.front().second == oldName;
    if (loadedRenamed || (!m_loadedVoltage.empty() && m_loadedVoltage.front().second == oldName)) {
        load(newName);
    }
    return true;
}

CalibratedMachines::Records CalibratedMachines::storedRecords() const
{
    return {m_voltageTables, m_currentTables, m_voltageSegments, m_currentSegments};
}

void CalibratedMachines::store(const Records& records)
{
    m_voltageTables = records.voltageTables;
    m_currentTables = records.currentTables;
    m_voltageSegments = records.voltageSegments;
    m_currentSegments = records.currentSegments;
}

// Replaces both curves together, so the two in memory belong to the same name; a curve without a
// record becomes empty.
void CalibratedMachines::load(const std::string& name)
{
    m_loadedVoltage = CalibrationCurves::parsedRecordOf(m_voltageSegments, name);
    m_loadedCurrent = CalibrationCurves::parsedRecordOf(m_currentSegments, name);
}

const CalibratedMachines::LabelledValues& CalibratedMachines::segments(Quantity quantity) const
{
    return quantity == Quantity::Voltage ? m_loadedVoltage : m_loadedCurrent;
}

CalibratedMachines::LabelledValues CalibratedMachines::table(const std::string& name, Quantity quantity) const
{
    const std::vector<std::string> records = quantity == Quantity::Voltage ? m_voltageTables : m_currentTables;
    LabelledValues parsed = CalibrationCurves::parsedRecordOf(records, name);
    if (parsed.empty()) {
        // Lets a caller read the first pair without testing for an empty result.
        parsed.emplace_back(std::string(), std::string());
    }
    return parsed;
}

double CalibratedMachines::analogFor(Quantity quantity, double wanted)
{
    // Drops the verdict: a 0 that was asked for looks the same here as a 0 from a failed
    // conversion. Use setPointFor where the difference matters.
    return setPointFor(quantity, wanted).command;
}

AnalogSetPoint CalibratedMachines::setPointFor(Quantity quantity, double wanted)
{
    const std::string selected = m_selectedName;
    const LabelledValues& kept = segments(quantity);
    // The first pair of a parsed record holds the machine's name, so a changed selection is
    // noticed here without any notification. If the selected machine has no curve of this
    // quantity, the records are searched again on every call.
    if (kept.empty() || kept.front().second != selected) {
        load(selected);
    }
    // A curve that cannot be read gives no value, whatever it would make
    // of one (a slope "inf" turned every command into 0).
    if (std::string why = CalibrationRecords::unreadable(selected, segments(quantity), quantity); !why.empty()) {
        AnalogSetPoint setPoint;
        // Command and needed value keep their default of 0.
        setPoint.verdict = AnalogSetPoint::Verdict::UnreadableCurve;
        setPoint.unreadable = std::move(why);
        return setPoint;
    }
    return CalibrationCurves::setPointFor(segments(quantity), wanted);
}

bool CalibratedMachines::keepsMachine(const std::string& name) const
{
    // Records count even without a listed name, because a conversion reads the records and not the
    // names list.
    return holds(m_names, name) || !CalibrationCurves::parsedRecordOf(m_currentSegments, name).empty()
        || !CalibrationCurves::parsedRecordOf(m_voltageSegments, name).empty();
}

int CalibratedMachines::selectorPlace(const std::string& name) const
{
    int place = kFirstSelectorPlace;
    for (const std::string& stored : std::vector<std::string>(m_names)) {
        // An empty entry takes no place: with the names "", "A" and "B", "A" is at 5 and "B" at 6.
        // Looking up an empty name therefore gives -1.
        if (stored.empty())
            continue;
        if (stored == name)
            return place;
        ++place;
    }
    return -1;
}

std::vector<CalibratedMachines::CurveFault> CalibratedMachines::curvesThatCannotConvert() const
{
    std::vector<CurveFault> faults;
    // Both lists are read once here rather than for each machine.
    const std::vector<std::string> voltage = m_voltageSegments;
    const std::vector<std::string> current = m_currentSegments;
    for (const std::string& name : storedEntries(m_names)) {
        for (const Quantity quantity : {Quantity::Voltage, Quantity::Current}) {
            const LabelledValues record
                = CalibrationCurves::parsedRecordOf(quantity == Quantity::Voltage ? voltage : current, name);
            if (std::string why = CalibrationRecords::unreadable(name, record, quantity); !why.empty()) {
                faults.push_back({name, quantity, std::nullopt, std::move(why)});
                // A name that spoils its records spoils both curves alike.
                if (name.find('/') != std::string::npos)
                    break;
                // A record that cannot be read is not examined for its shape as well, so a curve
                // yields at most one fault.
                continue;
            }
            // A missing curve is not reported, since a machine may be calibrated for one quantity
            // only.
            if (record.empty())
                continue;
            // No segments means fewer than two points; the fault then carries neither a stretch
            // nor a reason, which tells it from the other two kinds.
            if (CalibrationCurves::segmentsOf(record).empty())
                faults.push_back({name, quantity, std::nullopt, std::string()});
            else if (const auto stretch = CalibrationCurves::firstStretchNotRising(record))
                faults.push_back({name, quantity, stretch, std::string()});
        }
    }
    return faults;
}
