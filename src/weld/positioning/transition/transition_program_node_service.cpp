#include "positioning/transition/transition_program_node_service.h"

#include "positioning/transition/transition_program_node_contribution.h"
#include "positioning/transition/transition_program_node_view.h"

std::string TransitionProgramNodeService::getId()
{
    return "Transition";
}

std::string TransitionProgramNodeService::getTitle()
{
    return "Transition";
}

std::string TransitionProgramNodeService::getIcon()
{
    return "img:node-comment.png";
}

void TransitionProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The host owns the screen through its widget tree once buildUi has placed
// it: the shared pointer handed out never deletes it.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> TransitionProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new TransitionProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

// A host without screens (a script run) passes no view; the node works without one.
std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> TransitionProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<TransitionProgramNodeContribution>(std::move(api),
        std::dynamic_pointer_cast<TransitionProgramNodeView>(view), std::move(model), std::move(context));
}
