#include "positioning/approach/approach_program_node_service.h"

#include "foundation/host_node_ids.h"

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

void ApproachProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Transition points come below an approach only through the plug-in's own
    // commands, so the list does not name them.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(withIds({{"WaypointNode", "WeldParamNode", "MoveNode"}, hostGeneralNodeIds(), {"SpotPoint"}}));
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> ApproachProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> ApproachProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
