#include "positioning/initial/initial_program_node_service.h"

#include "positioning/initial/initial_program_node_contribution.h"
#include "positioning/initial/initial_program_node_view.h"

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

void InitialProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The host's widget tree owns the screen once buildUi() has placed it, so
// the pointer handed out never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> InitialProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new InitialProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

// A view of another type (or none) gives a node without a screen: the node
// still works, only its screen calls are skipped.
std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> InitialProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<InitialProgramNodeContribution>(
        std::move(api), std::dynamic_pointer_cast<InitialProgramNodeView>(view), std::move(model), std::move(context));
}
