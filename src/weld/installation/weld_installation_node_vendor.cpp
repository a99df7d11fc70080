// The installation's welder vendor in weld_agent: the machine the user picks
// on the screen, and the direct driver's at the start.

#include <QMetaObject>
#include <QObject>

#include "foundation/device_rpc_client.h"
#include "foundation/installations_welder.h"
#include "foundation/shown_text.h"
#include "installation/device_service/device_service_process.h"
#include "installation/device_service/vendor_selection.h"
#include "installation/screen/weld_installation_node_view.h"
#include "installation/weld_installation_node.h"
#include "program_common/welder_form_script.h"

void WeldInstallationNode::selectWelderVendor(const std::string& name)
{
    // A selection still under way would otherwise come after this one.
    m_vendorSelection.reset();
    // Until this installation's weld_agent is launched, whatever answers on
    // its port is the one before, on its way out; until it listens, nobody
    // does, which the selection's own wait reports if it lasts.
    const DeviceServiceProcess* process = m_deviceService.get();
    QObject* answers = m_selectionAnswers.get();
    const auto answered = [this, answers] {
        QMetaObject::invokeMethod(
            answers,
            [this] {
                if (m_view)
                    m_view->followWelderSelection();
            },
            Qt::QueuedConnection);
    };
    m_vendorSelection = VendorSelection::inWeldAgent(
        name, [process] { return process->launched(); }, answered);
}

void WeldInstallationNode::updateEquipmentName(std::string name)
{
    selectWeldingMachineName = name;
    selectWelderVendor(name);
}

std::optional<std::string> WeldInstallationNode::machineWithoutWelder() const
{
    if (!m_vendorSelection)
        return std::nullopt;
    const std::string& vendor = m_vendorSelection->vendor();
    const std::optional<int> answer = m_vendorSelection->answer();
    // An empty name leaves weld_agent without a welder whatever it answers
    // (0 when it had none already).
    if (!answer || (*answer == 0 && !vendor.empty()))
        return std::nullopt;
    return vendor;
}

std::string WeldInstallationNode::welderProblem(const std::string& protocol, const std::string& driven)
{
    if (WelderFormScript::formOf(weldTypeIndex, communicationTypeIndex) != WelderFormScript::Form::Device)
        return std::string();
    const InstallationsWelder installations(
        drivesWelderDirectly() ? InstallationsWelder::Kind::DirectDriver : InstallationsWelder::Kind::Protocol,
        selectedMachineName());
    const std::string problem = installations.problem(protocol, driven);
    // What weld_agent drives before it has carried out the installation's
    // own selection is not what the installation made it drive.
    if (problem.empty() || !m_vendorSelection || !m_vendorSelection->pending())
        return problem;
    return "weld_agent has not answered the selection of the installation's welder yet: it drives " + driven
        + ", while the installation's welder, its machine \"" + ShownText::of(installations.machine()) + "\", is "
        + installations.name(protocol);
}

std::string WeldInstallationNode::welderProblemNow()
{
    if (WelderFormScript::formOf(weldTypeIndex, communicationTypeIndex) != WelderFormScript::Form::Device)
        return std::string();
    const std::optional<WeldDeviceRpcClient::DrivenWelder> told = operateDevice()->drivenWelder();
    return told ? welderProblem(told->protocol, told->driven) : std::string();
}
