#include "program_root/weld_patterns/weld_patterns_program_node_service.h"

#include "foundation/host_node_ids.h"

std::string WeldPatternsProgramNodeService::getId()
{
    return "WeldPatternsNode";
}

std::string WeldPatternsProgramNodeService::getTitle()
{
    return "WeldPattern";
}

std::string WeldPatternsProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void WeldPatternsProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Approach, weld start, exit and multi-layer passes are created by the pattern
    // itself, so the user's insert list leaves them out.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(withIds({{"WaypointNode", "WeldParamNode", "MoveNode"}, hostGeneralNodeIds()}));
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> WeldPatternsProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> WeldPatternsProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
