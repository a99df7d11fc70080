#include "installation/weld_installation_node_service.h"

#include <QObject>

#include "installation/device_service/controller_connection_ends.h"
#include "installation/device_service/device_service_process.h"
#include "installation/screen/weld_installation_node_view.h"
#include "installation/weld_installation_node.h"

WeldInstallationNodeService::WeldInstallationNodeService(const std::string& bundleLocation)
    : m_bundleLocation(bundleLocation)
    , m_deviceService(std::make_shared<DeviceServiceProcess>())
    , m_controllerEnds(std::make_shared<ControllerConnectionEnds>())
{ }

WeldInstallationNodeService::~WeldInstallationNodeService()
{
    // The plug-in is being unloaded, by a host that is ending: after this
    // nothing of the plug-in could kill a weld_agent that outlasts its
    // grace period, and the host's end would cut the logout of one still
    // ending short. So this end, and only this one, waits for weld_agent.
    m_deviceService->stopAndWaitForTheEnd();
    // The controller connections' ends went on meanwhile: what is left of
    // them is waited for as m_controllerEnds goes.
}

std::string WeldInstallationNodeService::getTitle()
{
    return QObject::tr("weld").toStdString();
}

std::string WeldInstallationNodeService::getIcon()
{
    return "icon:node-planes.png";
}

void WeldInstallationNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::InstallationContributionConfiguration>)
{ }

std::shared_ptr<tesk::velk_scope::InstallationNodeView> WeldInstallationNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    // The host's widget tree owns the view once buildUi has placed it, so
    // the handle must never delete it.
    auto* view = new WeldInstallationNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::InstallationNodeView>(
        view, [](tesk::velk_scope::InstallationNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::InstallationNodeContribution> WeldInstallationNodeService::createInstallationNode(
    std::shared_ptr<tesk::velk_scope::InstallationApiProvider> api,
    std::shared_ptr<tesk::velk_scope::InstallationNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::InstallationCreationContext> context)
{
    return std::make_shared<WeldInstallationNode>(std::move(api),
        std::dynamic_pointer_cast<WeldInstallationNodeView>(view), std::move(model), std::move(context),
        m_bundleLocation, m_deviceService, m_controllerEnds);
}

const std::string& WeldInstallationNodeService::bundleLocation() const
{
    return m_bundleLocation;
}
