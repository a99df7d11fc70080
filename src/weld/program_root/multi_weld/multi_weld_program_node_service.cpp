#include "program_root/multi_weld/multi_weld_program_node_service.h"

std::string MultiWeldProgramNodeService::getId()
{
    return "MultiWeld";
}

std::string MultiWeldProgramNodeService::getTitle()
{
    return "MultiWeld";
}

std::string MultiWeldProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void MultiWeldProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> MultiWeldProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> MultiWeldProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
