/*
 * Ties the bind point's node and screen together as one host node type that users cannot insert
 * themselves.
 */
#include "seam/bind/bind_program_node_service.h"

#include "program_common/program_node_service_base_impl.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/bind/bind_program_node_view.h"

template class ProgramNodeServiceBase<BindProgramNodeContribution, BindProgramNodeView>;

BindProgramNodeService::BindProgramNodeService()
    : ProgramNodeServiceBase<BindProgramNodeContribution, BindProgramNodeView>("BindNode", "Bind")
{ }

void BindProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Bind points come in through addNewBind on the nodes, which places them within a seam.
    configuration->setUserInsertable(false);
}
