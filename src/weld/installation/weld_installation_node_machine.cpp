// The selected welding machine: whether the script can read its arc, and
// the analog commands its current and voltage convert to.

#include "foundation/artsen350.h"
#include "foundation/cpve500.h"
#include "foundation/otcmd350.h"
#include "installation/weld_installation_node.h"
#include "program_common/welder_form_script.h"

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
    const short machine = weldingMachineType;
    return (machine == 0 || machine == 4) && !drivesWelderDirectly();
}

double WeldInstallationNode::getActualVoltageToAnalogVoltage(double volts)
{
    return analogCommand(CalibratedMachines::Quantity::Voltage, volts);
}

double WeldInstallationNode::getActualCurrentToAnalogCurrent(double amperes)
{
    return analogCommand(CalibratedMachines::Quantity::Current, amperes);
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

double WeldInstallationNode::analogCommand(CalibratedMachines::Quantity quantity, double value)
{
    WelderClass* const model = builtInWelderModel();
    double analog = 0.0;
    if (!model) {
        analog = m_machines.analogFor(quantity, value);
    } else if (quantity == CalibratedMachines::Quantity::Voltage) {
        analog = model->voltageConversion(value);
    } else {
        analog = model->currentConversion(value);
    }
    return analog < 0.0 ? 0.0 : analog;
}
