#include "program_root/weld_patterns/weld_patterns_program_node_service.h"

#include "foundation/host_node_ids.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"
#include "program_root/weld_patterns/weld_patterns_program_node_view.h"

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

void WeldPatternsProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Approach, weld start, exit and multi-layer passes are created by the pattern
    // itself, so the user's insert list leaves them out.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(
        withIds({{"WaypointNode", "WeldParamNode", "MoveNode"}, hostGeneralNodeIds()}));
}

// The host's widget tree owns the screen, so the handle given out deletes nothing.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> WeldPatternsProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new WeldPatternsProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> WeldPatternsProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<WeldPatternsProgramNodeContribution>(std::move(api),
        std::dynamic_pointer_cast<WeldPatternsProgramNodeView>(view), std::move(model), std::move(context));
}
