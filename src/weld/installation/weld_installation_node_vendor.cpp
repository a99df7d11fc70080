// The installation's welder vendor in weld_agent: the machine the user picks
// on the screen, and the direct driver's at the start.

#include <QMetaObject>
#include <QObject>

#include "foundation/device_rpc_client.h"
#include "installation/device_service/device_service_process.h"
#include "installation/device_service/vendor_selection.h"
#include "installation/weld_installation_node.h"
#include "installation/screen/weld_installation_node_view.h"

void WeldInstallationNode::selectWelderVendor(const std::string& name)
{
    // A selection still under way would otherwise come after this one.
    m_vendorSelection.reset();
    WeldDeviceRpcClient* device = operateDevice();
    // Until this installation's weld_agent is launched, whatever answers on
    // its port is the one before, on its way out; until it listens, nobody
    // does, which the selection's own wait reports if it lasts.
    const DeviceServiceProcess* process = m_deviceService.get();
    const auto select = [device, process](const std::string& vendor) -> std::optional<int> {
        if (!process->launched())
            return std::nullopt;
        const int answer = device->setVendorName(vendor, WeldDeviceRpcClient::Unreachable::Quiet);
        return answer == WeldDeviceRpcClient::integerFallback ? std::nullopt : std::optional<int>(answer);
    };
    QObject* answers = m_selectionAnswers.get();
    const auto answered = [this, answers] {
        QMetaObject::invokeMethod(
            answers,
            [this] {
                if (m_view)
                    m_view->updateWelderVendorStatus();
            },
            Qt::QueuedConnection);
    };
    m_vendorSelection = std::make_unique<VendorSelection>(select, name, answered);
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
