/*
 * Registers the safe point with the host through the shared service template and keeps it out of
 * direct insertion by users.
 */
#include "positioning/initial/initial_program_node_service.h"

#include "positioning/initial/initial_program_node_contribution.h"
#include "positioning/initial/initial_program_node_view.h"
#include "program_common/program_node_service_base_impl.h"

// Instantiated here, where the contribution and the view are both complete types.
template class ProgramNodeServiceBase<InitialProgramNodeContribution, InitialProgramNodeView>;

InitialProgramNodeService::InitialProgramNodeService()
    : ProgramNodeServiceBase<InitialProgramNodeContribution, InitialProgramNodeView>("InitialNode", "Initial")
{ }

void InitialProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Further safe points come from addInitialPoint() instead.
    configuration->setUserInsertable(false);
}
