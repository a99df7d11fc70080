#include "seam/linear/linear_program_node_service.h"

#include "seam/linear/linear_program_node_contribution.h"
#include "seam/linear/linear_program_node_view.h"

std::string LinearProgramNodeService::getId()
{
    return "LinearNode";
}

std::string LinearProgramNodeService::getTitle()
{
    return "Linear";
}

std::string LinearProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void LinearProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The view belongs to the Qt widget it is placed in (buildUi): the pointer
// handed to the host never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> LinearProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new LinearProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> LinearProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<LinearProgramNodeContribution>(
        std::move(api), std::dynamic_pointer_cast<LinearProgramNodeView>(view), std::move(model), std::move(context));
}
