#include "seam/intersection_line/intersection_line_program_node_service.h"

std::string IntersectionLineProgramNodeService::getId()
{
    return "IntersectionLine";
}

std::string IntersectionLineProgramNodeService::getTitle()
{
    return "IntersectionLine";
}

std::string IntersectionLineProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void IntersectionLineProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> IntersectionLineProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> IntersectionLineProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
