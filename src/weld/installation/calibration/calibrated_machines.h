#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "foundation/attribute.h"
#include "installation/calibration/calibration_curves.h"

// The user-defined welding machines of the installation: their calibration
// tables and curve segments in the data model, and the parsed curves of one
// machine kept in memory, so that the program nodes' many conversions during
// script writing do not parse the stored records again each time.
class CalibratedMachines
{
public:
    using TextList = tesk::velk_scope::Attribute<std::vector<std::string>>;
    using Text = tesk::velk_scope::Attribute<std::string>;
    using LabelledValues = CalibrationCurves::LabelledValues;
    using Quantity = CalibrationCurves::Quantity;

    CalibratedMachines(TextList& names, TextList& voltageTables, TextList& currentTables, TextList& voltageSegments,
        TextList& currentSegments, Text& selectedName);

    // Why the machine cannot be saved, or an empty text: a name that the
    // record format cannot hold, or points that make no increasing curve.
    static QString problemWith(const std::string& name, const std::vector<double>& simulatedVoltage,
        const std::vector<double>& trueVoltage, const std::vector<double>& simulatedCurrent,
        const std::vector<double>& realCurrent);

    // Appends the machine's four records; the names list is the screen's to
    // write. Stores nothing and gives the reason in `problem` when refused.
    bool save(const std::string& name, const std::vector<double>& simulatedVoltage,
        const std::vector<double>& trueVoltage, const std::vector<double>& simulatedCurrent,
        const std::vector<double>& realCurrent, QString* problem = nullptr);
    void remove(const std::string& name);
    // Renames a stored machine with its records; false, changing nothing,
    // when the old name is not stored or the new one is taken or unusable.
    // The selection is the installation's to follow.
    bool rename(const std::string& oldName, const std::string& newName);

    // Reloads the in-memory curves from the stored records of `name`.
    void load(const std::string& name);
    const LabelledValues& segments(Quantity quantity) const;

    // The parsed table record of `name`, or one pair of empty texts.
    LabelledValues table(const std::string& name, Quantity quantity) const;

    // The analog command for the selected machine's curve.
    double analogFor(Quantity quantity, double wanted);
    // The same, with whether the curve gives the wanted value.
    AnalogSetPoint setPointFor(Quantity quantity, double wanted);
    // Whether the installation holds a machine of that name: in the names
    // list, or with calibration records of its own.
    bool keepsMachine(const std::string& name) const;

    // The machine-type selector lists five built-in machines, then the
    // user-defined ones in stored order ("weldingMachineType" 5 + k).
    static constexpr int kFirstSelectorPlace = 5;
    // The selector's place of the user-defined machine of that name; -1
    // when the installation stores none.
    int selectorPlace(const std::string& name) const;

    // A stored curve that gives no set-point somewhere: a stretch that does
    // not rise, fewer than two points (no stretch), or a record that cannot
    // be read.
    struct CurveFault
    {
        std::string machine;
        Quantity quantity = Quantity::Current;
        std::optional<CalibrationCurves::Stretch> stretch; // none: fewer than two points, or unreadable
        std::string unreadable; // why the record cannot be read (CalibrationRecords); empty when it can
    };
    // Every such curve of the stored machines, in stored order, the voltage
    // curve of a machine before its current curve.
    std::vector<CurveFault> curvesThatCannotConvert() const;

private:
    // A machine's tables and segments are read and written together, so
    // that no edit leaves one list without the others' record.
    struct Records
    {
        std::vector<std::string> voltageTables;
        std::vector<std::string> currentTables;
        std::vector<std::string> voltageSegments;
        std::vector<std::string> currentSegments;

        std::array<std::vector<std::string>*, 4> all()
        {
            return {&voltageTables, &currentTables, &voltageSegments, &currentSegments};
        }
    };
    // As stored, the empty-list marker included.
    Records storedRecords() const;
    void store(const Records& records);

    TextList& m_names;
    TextList& m_voltageTables;
    TextList& m_currentTables;
    TextList& m_voltageSegments;
    TextList& m_currentSegments;
    Text& m_selectedName;
    LabelledValues m_loadedVoltage;
    LabelledValues m_loadedCurrent;
};
