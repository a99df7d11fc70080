#include "seam/intersection_line/intersection_line_program_node_service.h"

#include "seam/intersection_line/intersection_line_program_node_contribution.h"
#include "seam/intersection_line/intersection_line_program_node_view.h"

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

void IntersectionLineProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The view belongs to the Qt widget it is placed in (buildUi): the pointer
// handed to the host never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> IntersectionLineProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new IntersectionLineProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> IntersectionLineProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<IntersectionLineProgramNodeContribution>(std::move(api),
        std::dynamic_pointer_cast<IntersectionLineProgramNodeView>(view), std::move(model), std::move(context));
}
