#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"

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

void SpotWeldProjectProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Spot points and transitions are added by the project's own commands, so
    // the list holds the host's general node types only.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(hostGeneralNodeIds());
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> SpotWeldProjectProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> SpotWeldProjectProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
