#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"

#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_view.h"

#include "foundation/host_node_ids.h"

std::string SpotWeldProjectProgramNodeService::getId()
{
    return "SpotWeldProject";
}

std::string SpotWeldProjectProgramNodeService::getTitle()
{
    return "SpotWeldProject";
}

std::string SpotWeldProjectProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void SpotWeldProjectProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Spot points and transitions are added by the project's own commands, so
    // the list holds the host's general node types only.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(hostGeneralNodeIds());
}

// The host owns the screen through its widget tree once buildUi has placed
// it: the shared pointer handed out never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> SpotWeldProjectProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new SpotWeldProjectProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

// A host without screens (a script run) passes no view; the node works without one.
std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> SpotWeldProjectProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<SpotWeldProjectProgramNodeContribution>(std::move(api),
        std::dynamic_pointer_cast<SpotWeldProjectProgramNodeView>(view), std::move(model), std::move(context));
}
