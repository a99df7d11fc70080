#include "positioning/initial/initial_program_node_service.h"

std::string InitialProgramNodeService::getId()
{
    return "InitialNode";
}

std::string InitialProgramNodeService::getTitle()
{
    return "Initial";
}

std::string InitialProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void InitialProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> InitialProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> InitialProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
