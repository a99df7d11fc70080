#include "weld_start/weld_start/weldstart_program_node_service.h"

#include "foundation/host_node_ids.h"

std::string WeldStartProgramNodeService::getId()
{
    return "WeldStartNode";
}

std::string WeldStartProgramNodeService::getTitle()
{
    return "WeldStart";
}

std::string WeldStartProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void WeldStartProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Seam segments are added by the weld start's own commands, never through
    // the host's insert list.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowed(true);
    configuration->setChildrenAllowedOnly(withIds({{"WeldParamNode"}, hostGeneralNodeIds(), {"SpotPoint"}}));
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> WeldStartProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> WeldStartProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
