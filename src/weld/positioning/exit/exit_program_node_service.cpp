#include "positioning/exit/exit_program_node_service.h"

#include "positioning/exit/exit_program_node_contribution.h"
#include "positioning/exit/exit_program_node_view.h"

std::string ExitProgramNodeService::getId()
{
    return "ExitNode";
}

std::string ExitProgramNodeService::getTitle()
{
    return "Exit";
}

std::string ExitProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void ExitProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The host's widget tree owns the screen once buildUi() has placed it, so
// the pointer handed out never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> ExitProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new ExitProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

// A view of another type (or none) gives a node without a screen: the node
// still works, only its screen calls are skipped.
std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> ExitProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<ExitProgramNodeContribution>(
        std::move(api), std::dynamic_pointer_cast<ExitProgramNodeView>(view), std::move(model), std::move(context));
}
