/*
 * Builds the circular segment's service on the shared base and tells the host that users may not
 * insert this node directly.
 */
#include "seam/circular/circular_program_node_service.h"

#include "program_common/program_node_service_base_impl.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/circular/circular_program_node_view.h"

// Instantiated here, where both classes are complete and the template's bodies are included.
template class ProgramNodeServiceBase<CircularProgramNodeContribution, CircularProgramNodeView>;

CircularProgramNodeService::CircularProgramNodeService()
    : ProgramNodeServiceBase<CircularProgramNodeContribution, CircularProgramNodeView>("CircularNode", "Circular")
{ }

void CircularProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}
