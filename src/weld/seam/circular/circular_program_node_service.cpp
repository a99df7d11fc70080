#include "seam/circular/circular_program_node_service.h"

#include "seam/circular/circular_program_node_contribution.h"
#include "seam/circular/circular_program_node_view.h"

std::string CircularProgramNodeService::getId()
{
    return "CircularNode";
}

std::string CircularProgramNodeService::getTitle()
{
    return "Circular";
}

std::string CircularProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void CircularProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The view belongs to the Qt widget it is placed in (buildUi): the pointer
// handed to the host never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> CircularProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new CircularProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> CircularProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<CircularProgramNodeContribution>(
        std::move(api), std::dynamic_pointer_cast<CircularProgramNodeView>(view), std::move(model), std::move(context));
}
