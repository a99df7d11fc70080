/*
 * Sets up how the host knows the exit point and bars users from inserting one directly.
 */
#include "positioning/exit/exit_program_node_service.h"

#include "positioning/exit/exit_program_node_contribution.h"
#include "positioning/exit/exit_program_node_view.h"
#include "program_common/program_node_service_base_impl.h"

// Instantiated here, where the contribution and the view are both complete types.
template class ProgramNodeServiceBase<ExitProgramNodeContribution, ExitProgramNodeView>;

ExitProgramNodeService::ExitProgramNodeService()
    : ProgramNodeServiceBase<ExitProgramNodeContribution, ExitProgramNodeView>("ExitNode", "Exit")
{ }

void ExitProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}
