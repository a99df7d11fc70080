// What the welder, as the installation drives it now, can be given: the
// values of a process row a node sends, read as they are stored, and a
// node's own currents and voltages, judged when a program's script is
// written.

#include <stdexcept>

#include "installation/weld_installation_node.h"

namespace {

// The I/O form's set-points go out as the selected machine's analog
// commands, the laser's power and frequency on their outputs as they are;
// weld_agent takes amperes and volts.
ProcessRowLimits::AnalogCommand analogCommandOf(WeldInstallationNode& node, ProcessRowLimits::Welder welder)
{
    using Analog = ProcessRowLimits::Analog;
    switch (welder) {
    case ProcessRowLimits::Welder::IoArc:
        return [&node](Analog quantity, double value) {
            return node.analogSetPoint(quantity == Analog::Voltage ? CalibratedMachines::Quantity::Voltage
                                                                   : CalibratedMachines::Quantity::Current,
                value);
        };
    case ProcessRowLimits::Welder::Laser:
        return [](Analog, double value) {
            AnalogSetPoint setPoint;
            setPoint.command = value;
            setPoint.needed = value;
            setPoint.converter = "laser \"Bwt 1000\"";
            if (value > AnalogSetPoint::kOutputMaximum)
                setPoint.verdict = AnalogSetPoint::Verdict::BeyondOutput;
            return setPoint;
        };
    case ProcessRowLimits::Welder::AnyArcForm:
    case ProcessRowLimits::Welder::DeviceArc:
        break;
    }
    return {};
}

} // namespace

std::optional<ProcessParameterRows::StoredRow> WeldInstallationNode::storedProcessRow(int id)
{
    const int type = weldTypeIndex;
    if (type != weld_common_datatype::welder::ARC_WELDING && type != weld_common_datatype::welder::LASER_WELDING)
        return std::nullopt;
    const bool laser = type == weld_common_datatype::welder::LASER_WELDING;
    return m_rowIndex.storedRow(laser ? lasProcessParameters : processParameters,
        laser ? m_laserRowLabels : m_arcRowLabels,
        laser ? ProcessParameterRows::RowKind::Laser : ProcessParameterRows::RowKind::Arc, id);
}

std::string WeldInstallationNode::processRowFault(int id, int uses)
{
    // Either of the rows would be a guess: neither is welded with.
    if (processRowHeldMoreThanOnce(id)) {
        return "process row " + std::to_string(id) + ", which the "
            + (int(weldTypeIndex) == weld_common_datatype::welder::LASER_WELDING ? "laser" : "arc")
            + " table holds more than once: which of them to weld with cannot be told; give each row an id of its "
              "own in the process table";
    }
    const auto welder = ProcessRowLimits::welderOf(weldTypeIndex, communicationTypeIndex);
    if (!welder)
        return std::string();
    const auto stored = storedProcessRow(id);
    if (!stored)
        return std::string();
    // A value the row does not hold, or holds twice, is judged where it is
    // used, as a value outside its cell is: a row no node uses that way
    // never stops a program (a dry run moves without the row's current).
    const auto fault = ProcessRowLimits::fault(*welder, *stored, uses, analogCommandOf(*this, *welder));
    if (!fault)
        return std::string();
    const std::string value = fault->label.empty() ? std::string() : "(" + fault->label + ") ";
    return "process row " + std::to_string(id) + " " + value + fault->what;
}

void WeldInstallationNode::requireWeldableRow(int id, const std::string& user, int uses)
{
    if (const std::string fault = processRowFault(id, uses); !fault.empty())
        throw std::runtime_error(user + ": " + fault);
}

void WeldInstallationNode::requireWeldableValues(const std::string& user, const std::vector<NodeValue>& values)
{
    const auto welder = ProcessRowLimits::welderOf(weldTypeIndex, communicationTypeIndex);
    if (!welder)
        return;
    const auto command = analogCommandOf(*this, *welder);
    for (const NodeValue& value : values) {
        const std::string fault = ProcessRowLimits::valueFault(*welder, value.label, value.value, command);
        if (!fault.empty())
            throw std::runtime_error(user + ": key '" + value.key + "' " + fault);
    }
}
