#pragma once

#include <memory>
#include <string>

#include <velk_scope/data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_contribution_configuration.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

namespace tesk::velk_scope {

// A program-node type, registered with the host by a plug-in. The host
// identifies the type by the run-time type name of the service class.
class ProgramNodeService
{
public:
    virtual ~ProgramNodeService() = default;

    // The id that children lists name the type by ("WeldParamNode").
    virtual std::string getId() = 0;
    virtual std::string getTitle() = 0;
    virtual std::string getIcon() = 0;
    virtual void configureContribution(std::shared_ptr<ProgramContributionConfiguration> configuration) = 0;
    // The type's screen. The pointer does not own the widget: the host's widget tree does.
    virtual std::shared_ptr<ProgramNodeView> createView(std::shared_ptr<ViewApiProvider> api) = 0;
    // A contribution bound to the view that createView() made.
    virtual std::shared_ptr<ProgramNodeContribution> createNode(std::shared_ptr<ProgramApiProvider> api,
        std::shared_ptr<ProgramNodeView> view, std::shared_ptr<DataModel> model,
        std::shared_ptr<ProgramCreationContext> context)
        = 0;
};

} // namespace tesk::velk_scope
