#include "spot/spot/spot_program_node_service.h"

#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot/spot_program_node_view.h"

std::string SpotProgramNodeService::getId()
{
    return "SpotPoint";
}

std::string SpotProgramNodeService::getTitle()
{
    return "Spot";
}

std::string SpotProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void SpotProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The host owns the screen through its widget tree once buildUi has placed
// it: the shared pointer handed out never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> SpotProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new SpotProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

// A host without screens (a script run) passes no view; the node works without one.
std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> SpotProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<SpotProgramNodeContribution>(
        std::move(api), std::dynamic_pointer_cast<SpotProgramNodeView>(view), std::move(model), std::move(context));
}
