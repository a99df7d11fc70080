#include "seam/bind/bind_program_node_service.h"

#include "seam/bind/bind_program_node_contribution.h"
#include "seam/bind/bind_program_node_view.h"

std::string BindProgramNodeService::getId()
{
    return "BindNode";
}

std::string BindProgramNodeService::getTitle()
{
    return "Bind";
}

std::string BindProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void BindProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The view belongs to the Qt widget it is placed in (buildUi): the pointer
// handed to the host never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> BindProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new BindProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> BindProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<BindProgramNodeContribution>(
        std::move(api), std::dynamic_pointer_cast<BindProgramNodeView>(view), std::move(model), std::move(context));
}
