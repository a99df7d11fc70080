/*
 * Gives the transition node type its service by instantiating the shared template base, and keeps
 * the type out of what the user can insert directly.
 */
#include "positioning/transition/transition_program_node_service.h"

#include "positioning/transition/transition_program_node_contribution.h"
#include "positioning/transition/transition_program_node_view.h"
#include "program_common/program_node_service_base_impl.h"

// The base's members are instantiated here, where both classes are complete; the header only
// forward-declares them.
template class ProgramNodeServiceBase<TransitionProgramNodeContribution, TransitionProgramNodeView>;

TransitionProgramNodeService::TransitionProgramNodeService()
    : ProgramNodeServiceBase<TransitionProgramNodeContribution, TransitionProgramNodeView>("Transition", "Transition")
{ }

void TransitionProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}
