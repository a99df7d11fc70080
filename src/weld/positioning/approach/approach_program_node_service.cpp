#include "positioning/approach/approach_program_node_service.h"

#include "foundation/host_node_ids.h"
#include "positioning/approach/approach_program_node_contribution.h"
#include "positioning/approach/approach_program_node_view.h"

std::string ApproachProgramNodeService::getId()
{
    return "ApproachNode";
}

std::string ApproachProgramNodeService::getTitle()
{
    return "Approach";
}

std::string ApproachProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void ApproachProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Transition points come below an approach only through the plug-in's own
    // commands, so the list does not name them.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(
        withIds({{"WaypointNode", "WeldParamNode", "MoveNode"}, hostGeneralNodeIds(), {"SpotPoint"}}));
}

// The host's widget tree owns the screen once buildUi() has placed it, so
// the pointer handed out never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> ApproachProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new ApproachProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

// A view of another type (or none) gives a node without a screen: the node
// still works, only its screen calls are skipped.
std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> ApproachProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<ApproachProgramNodeContribution>(
        std::move(api), std::dynamic_pointer_cast<ApproachProgramNodeView>(view), std::move(model), std::move(context));
}
