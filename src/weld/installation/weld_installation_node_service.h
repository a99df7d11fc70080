#pragma once

#include <memory>
#include <string>

#include <velk_scope/installation_node_service.h>

class ControllerConnectionEnds;
class DeviceServiceProcess;

// Hands the host the welding installation's screen and node. The bundle's
// location (the plug-in file) tells the node where weld_agent lies. The
// weld_agent process outlives the installations it serves one after the
// other: an installation replaced by another asks its weld_agent to end
// without waiting for it, and the next one's starts once it has. Only the
// service's own end, when the plug-in is unloaded, waits for weld_agent,
// and for the ends of the installations' controller connections.
class WeldInstallationNodeService : public tesk::velk_scope::InstallationNodeService
{
public:
    explicit WeldInstallationNodeService(const std::string& bundleLocation);
    ~WeldInstallationNodeService() override;

    std::string getTitle() override;
    std::string getIcon() override;
    void configureContribution(
        std::shared_ptr<tesk::velk_scope::InstallationContributionConfiguration> configuration) override;
    std::shared_ptr<tesk::velk_scope::InstallationNodeView> createView(
        std::shared_ptr<tesk::velk_scope::ViewApiProvider> api) override;
    std::shared_ptr<tesk::velk_scope::InstallationNodeContribution> createInstallationNode(
        std::shared_ptr<tesk::velk_scope::InstallationApiProvider> api,
        std::shared_ptr<tesk::velk_scope::InstallationNodeView> view,
        std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::InstallationCreationContext> context) override;

    const std::string& bundleLocation() const;

private:
    std::string m_bundleLocation;
    std::shared_ptr<DeviceServiceProcess> m_deviceService;
    // The installations' controller connections that are still ending.
    std::shared_ptr<ControllerConnectionEnds> m_controllerEnds;
};
