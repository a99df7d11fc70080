#pragma once

#include <memory>
#include <string>

#include <velk_scope/data_model.h>
#include <velk_scope/installation_api_provider.h>
#include <velk_scope/installation_contribution_configuration.h>
#include <velk_scope/installation_creation_context.h>
#include <velk_scope/installation_node_contribution.h>
#include <velk_scope/installation_node_view.h>
#include <velk_scope/view_api_provider.h>

namespace tesk::velk_scope {

// An installation-node type, registered with the host by a plug-in.
class InstallationNodeService
{
public:
    virtual ~InstallationNodeService() = default;

    virtual std::string getTitle() = 0;
    virtual std::string getIcon() = 0;
    virtual void configureContribution(std::shared_ptr<InstallationContributionConfiguration> configuration) = 0;
    // The screen. The pointer does not own the widget: the host's widget tree does.
    virtual std::shared_ptr<InstallationNodeView> createView(std::shared_ptr<ViewApiProvider> api) = 0;
    virtual std::shared_ptr<InstallationNodeContribution> createInstallationNode(
        std::shared_ptr<InstallationApiProvider> api, std::shared_ptr<InstallationNodeView> view,
        std::shared_ptr<DataModel> model, std::shared_ptr<InstallationCreationContext> context)
        = 0;
};

} // namespace tesk::velk_scope
