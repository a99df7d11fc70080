// The selected welding machine: whether the script can read its arc, and
// the analog commands its current and voltage convert to.

#include <QDebug>
#include <QString>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "foundation/artsen350.h"
#include "foundation/cpve500.h"
#include "foundation/otcmd350.h"
#include "foundation/shown_text.h"
#include "installation/weld_installation_node.h"
#include "program_common/welder_form_script.h"

namespace {

// The machine-type selector's built-in entries, by "weldingMachineType";
// types 3 and 4 convert through a curve stored under their entry's name.
const char* const kMachineEntries[] = {"Atsen 350", "OTC CPVE 500", "OTC DM 350", "AOTAI", "Ehave2"};
// The built-in Modbus welders that report their arc to weld_agent, by their
// entry: "Atsen 350" and "Ehave2".
const int kArcReportingEntries[] = {0, 4};
// The direct driver's entry, "AOTAI": the installation drives it by the
// stored name alone (weld_agent's selection, the welder form's script).
const int kDirectDriverEntry = 3;

std::string machineText(const std::string& name)
{
    return "machine \"" + ShownText::of(name) + "\"";
}

// Whether 0 on the output gives the value itself: the start of the
// machine's range, where its command rises from 0 right above the value
// (the DM 350's current at 30 A), not where it jumps (its voltage above
// 12 V) or stays 0 (any value below the range).
bool rangeStartsAt(WelderClass& model, CalibratedMachines::Quantity quantity, double value)
{
    const double above = std::nextafter(value, std::numeric_limits<double>::infinity());
    const double command = quantity == CalibratedMachines::Quantity::Voltage ? model.voltageConversion(above)
                                                                             : model.currentConversion(above);
    const double rise = 1e-9;
    return command > 0.0 && command < rise;
}

} // namespace

bool WeldInstallationNode::reportsArcSuccess()
{
    switch (WelderFormScript::formOf(weldTypeIndex, communicationTypeIndex)) {
    case WelderFormScript::Form::Laser:
        return false;
    case WelderFormScript::Form::Io:
        return true;
    case WelderFormScript::Form::Device:
        break;
    }
    if (drivesWelderDirectly())
        return false;
    // Which machine converts the set-points has no bearing on what the
    // welder reports: a built-in machine's name says which welder it is,
    // whatever the key; without such a name the key is all there is.
    const std::string name = selectWeldingMachineName;
    const auto entry = std::find(std::begin(kMachineEntries), std::end(kMachineEntries), name);
    const int machine = entry != std::end(kMachineEntries) ? int(entry - std::begin(kMachineEntries))
                                                           : int(short(weldingMachineType));
    return std::find(std::begin(kArcReportingEntries), std::end(kArcReportingEntries), machine)
        != std::end(kArcReportingEntries);
}

double WeldInstallationNode::getActualVoltageToAnalogVoltage(double volts)
{
    return analogSetPoint(CalibratedMachines::Quantity::Voltage, volts).command;
}

double WeldInstallationNode::getActualCurrentToAnalogCurrent(double amperes)
{
    return analogSetPoint(CalibratedMachines::Quantity::Current, amperes).command;
}

WelderClass* WeldInstallationNode::builtInWelderModel()
{
    switch (short(weldingMachineType)) {
    case 0:
        return m_artsen350.get();
    case 1:
        return m_cpve500.get();
    case 2:
        return m_otcmd350.get();
    default:
        return nullptr;
    }
}

AnalogSetPoint WeldInstallationNode::analogSetPoint(CalibratedMachines::Quantity quantity, double value)
{
    using Verdict = AnalogSetPoint::Verdict;
    AnalogSetPoint setPoint;
    WelderClass* const model = builtInWelderModel();
    if (model) {
        setPoint.needed = quantity == CalibratedMachines::Quantity::Voltage ? model->voltageConversion(value)
                                                                            : model->currentConversion(value);
        setPoint.command = setPoint.needed;
        setPoint.converter = machineText(kMachineEntries[short(weldingMachineType)]);
        if (setPoint.needed > AnalogSetPoint::kOutputMaximum)
            setPoint.verdict = Verdict::BeyondOutput;
    } else {
        const std::string name = selectWeldingMachineName;
        setPoint = m_machines.setPointFor(quantity, value);
        setPoint.converter = name.empty() ? std::string() : machineText(name);
        // A machine of the selector's own list may simply be uncalibrated;
        // any other name is one the installation no longer holds (deleted,
        // or a stored file's).
        if (setPoint.verdict == Verdict::NoCurve
            && (name.empty() || (!isBuiltInMachineName(name) && !m_machines.keepsMachine(name))))
            setPoint.verdict = Verdict::MachineNotHeld;
    }
    if (setPoint.command < 0.0)
        setPoint.command = 0.0;
    // A 0 the program asks for is what the output gives, whatever the
    // machine, and so is the lowest value a machine gives, at 0; any other
    // value a built-in machine turns into 0 is below its range. A curve
    // tells itself where it gives a value.
    if (value == 0.0)
        setPoint.verdict = Verdict::Produced;
    else if (model && setPoint.produced() && setPoint.command <= 0.0 && !rangeStartsAt(*model, quantity, value))
        setPoint.verdict = Verdict::BelowRange;
    return setPoint;
}

void WeldInstallationNode::alignSelectedMachine()
{
    // The name is what the user picked, and what the selector shows; a
    // stored key may stand apart from it (earlier versions left it so after
    // a machine was revised or deleted, and a built-in machine's place
    // beside a calibrated machine's name converted as the built-in one).
    // Without a name the key is all there is.
    const std::string name = selectWeldingMachineName;
    if (name.empty() || int(weldTypeIndex) != weld_common_datatype::welder::ARC_WELDING)
        return;
    const short type = weldingMachineType;
    const int place = selectedMachinePlace();
    if (place == type || (place < 0 && type < 0))
        return;
    // A name the installation holds no machine of leaves none shown (-1)
    // rather than another machine at the key's place; the name stays, and
    // set-points are refused naming it.
    const QString took = place < 0
        ? QStringLiteral("{weld} installation key 'weldingMachineType' holds %1 beside the machine \"%2\", which the "
                         "installation does not hold: it takes %3, no machine selected, and a current or voltage "
                         "sent through the controller's I/O is refused naming the machine until one is picked "
                         "under Weld Machine Type")
        : QStringLiteral("{weld} installation key 'weldingMachineType' holds %1 beside the machine \"%2\": it takes "
                         "%3, so that the machine of that name converts");
    qWarning().noquote() << took.arg(type).arg(ShownText::qText(name)).arg(place);
    weldingMachineType = short(place);
}

int WeldInstallationNode::selectedMachinePlace() const
{
    const std::string name = selectWeldingMachineName;
    const short type = weldingMachineType;
    const bool builtIn = type >= 0 && type < short(std::size(kMachineEntries));
    // Without a name (a new installation, a file that stores the key alone)
    // the key is all there is: a built-in machine's place converts by its
    // own conversion; a calibrated machine's converts by the name alone,
    // which is not there, so none is selected. Nor is the direct driver's:
    // without its name the welder is weld_agent's Modbus one, and the
    // selector shows the machine that is driven.
    if (name.empty())
        return builtIn && type != kDirectDriverEntry ? type : -1;
    if (builtIn && name == kMachineEntries[type])
        return type;
    const int calibrated = calibratedMachinePlace(name);
    if (calibrated >= 0)
        return calibrated;
    const auto entry = std::find(std::begin(kMachineEntries), std::end(kMachineEntries), name);
    return entry != std::end(kMachineEntries) ? int(entry - std::begin(kMachineEntries)) : -1;
}

std::string WeldInstallationNode::selectedMachineName() const
{
    const std::string name = selectWeldingMachineName;
    if (!name.empty())
        return name;
    const int place = selectedMachinePlace();
    return place >= 0 && place < int(std::size(kMachineEntries)) ? kMachineEntries[place] : std::string();
}

int WeldInstallationNode::calibratedMachinePlace(const std::string& name) const
{
    return m_machines.selectorPlace(name);
}

bool WeldInstallationNode::isBuiltInMachineName(const std::string& name)
{
    return std::find(std::begin(kMachineEntries), std::end(kMachineEntries), name) != std::end(kMachineEntries);
}

std::optional<std::string> WeldInstallationNode::builtInMachineReadAs(const std::string& name)
{
    const QString read = QString::fromStdString(name).simplified();
    for (const char* entry : kMachineEntries) {
        if (read.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0)
            return std::string(entry);
    }
    return std::nullopt;
}

void WeldInstallationNode::readSelectedMachineName()
{
    // Read apart, "aotai" welded through weld_agent's Modbus welder rather
    // than the direct driver the user chose, and converted nothing. Stored
    // as the built-in machine spells it, the file then says what is welded
    // to every reader, the welder form's script and weld_agent among them.
    // Files of earlier versions may hold a calibrated machine of exactly
    // that name: the selection is that machine's.
    const std::string name = selectWeldingMachineName;
    const std::optional<std::string> builtIn = builtInMachineReadAs(name);
    if (!builtIn || *builtIn == name || m_machines.keepsMachine(name))
        return;
    qWarning().noquote() << QStringLiteral("{weld} installation key 'selectWeldingMachineName' holds \"%1\", which "
                                           "differs from the built-in machine \"%2\" only in case or spaces: it is "
                                           "read as \"%2\", and saved so")
                                .arg(ShownText::qText(name), QString::fromStdString(*builtIn));
    selectWeldingMachineName = *builtIn;
}

std::vector<CalibratedMachines::CurveFault> WeldInstallationNode::calibrationCurveFaults() const
{
    return m_machines.curvesThatCannotConvert();
}
