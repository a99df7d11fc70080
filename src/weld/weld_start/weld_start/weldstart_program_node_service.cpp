#include "weld_start/weld_start/weldstart_program_node_service.h"

#include "foundation/host_node_ids.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_view.h"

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

void WeldStartProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Seam segments are added by the weld start's own commands, never through
    // the host's insert list.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowed(true);
    configuration->setChildrenAllowedOnly(withIds({{"WeldParamNode"}, hostGeneralNodeIds(), {"SpotPoint"}}));
}

std::shared_ptr<tesk::velk_scope::ProgramNodeView> WeldStartProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    // The host owns the widget through Qt parenting once buildUi has placed it.
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(
        new WeldStartProgramNodeView(std::move(api), nullptr), [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> WeldStartProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<WeldStartProgramNodeContribution>(std::move(api),
        std::dynamic_pointer_cast<WeldStartProgramNodeView>(view), std::move(model), std::move(context));
}
