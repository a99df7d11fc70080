/*
 * Gives the host a service that ties the spot point's node and screen types together and names the
 * type, while keeping spot points off the list users insert from.
 */
#include "spot/spot/spot_program_node_service.h"

#include "program_common/program_node_service_base_impl.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot/spot_program_node_view.h"

template class ProgramNodeServiceBase<SpotProgramNodeContribution, SpotProgramNodeView>;

SpotProgramNodeService::SpotProgramNodeService()
    : ProgramNodeServiceBase<SpotProgramNodeContribution, SpotProgramNodeView>("SpotPoint", "Spot")
{ }

void SpotProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Spot points are added by commands such as the project's addSpotNode.
    configuration->setUserInsertable(false);
}
