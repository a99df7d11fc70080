// The selected welding machine: whether the script can read its arc, and
// the analog commands its current and voltage convert to.

#include "installation/weld_installation_node.h"

#include "foundation/artsen350.h"
#include "foundation/cpve500.h"
#include "foundation/otcmd350.h"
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
    double analog = 0.0;
    switch (short(weldingMachineType)) {
    case 0:
        analog = m_artsen350->voltageConversion(volts);
        break;
    case 1:
        analog = m_cpve500->voltageConversion(volts);
        break;
    case 2:
        analog = m_otcmd350->voltageConversion(volts);
        break;
    default:
        analog = m_machines.analogFor(CalibratedMachines::Quantity::Voltage, volts);
        break;
    }
    return analog < 0.0 ? 0.0 : analog;
}

double WeldInstallationNode::getActualCurrentToAnalogCurrent(double amperes)
{
    double analog = 0.0;
    switch (short(weldingMachineType)) {
    case 0:
        analog = m_artsen350->currentConversion(amperes);
        break;
    case 1:
        analog = m_cpve500->currentConversion(amperes);
        break;
    case 2:
        analog = m_otcmd350->currentConversion(amperes);
        break;
    default:
        analog = m_machines.analogFor(CalibratedMachines::Quantity::Current, amperes);
        break;
    }
    return analog < 0.0 ? 0.0 : analog;
}
