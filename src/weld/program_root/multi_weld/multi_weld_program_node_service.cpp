#include "program_root/multi_weld/multi_weld_program_node_service.h"

#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
#include "program_root/multi_weld/multi_weld_program_node_view.h"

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

void MultiWeldProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

std::shared_ptr<tesk::velk_scope::ProgramNodeView> MultiWeldProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    // Qt parenting owns the widget once buildUi has placed it.
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(
        new MultiWeldProgramNodeView(std::move(api), nullptr), [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> MultiWeldProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<MultiWeldProgramNodeContribution>(std::move(api),
        std::dynamic_pointer_cast<MultiWeldProgramNodeView>(view), std::move(model), std::move(context));
}
