/*
 * Binds the linear contribution and view types to the shared node service template and marks the
 * node as not insertable by the user.
 */
#include "seam/linear/linear_program_node_service.h"

#include "program_common/program_node_service_base_impl.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/linear/linear_program_node_view.h"

// Explicit instantiation: the base's members are compiled here, from the included impl header.
template class ProgramNodeServiceBase<LinearProgramNodeContribution, LinearProgramNodeView>;

LinearProgramNodeService::LinearProgramNodeService()
    : ProgramNodeServiceBase<LinearProgramNodeContribution, LinearProgramNodeView>("LinearNode", "Linear")
{ }

void LinearProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}
