/*
 * Binds the pass's node and screen classes into one node type under the name MultiWeld, and keeps
 * users from inserting that node by hand.
 */
#include "program_root/multi_weld/multi_weld_program_node_service.h"

#include "program_common/program_node_service_base_impl.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
#include "program_root/multi_weld/multi_weld_program_node_view.h"

// Both classes are complete here, so the base's members can be compiled.
template class ProgramNodeServiceBase<MultiWeldProgramNodeContribution, MultiWeldProgramNodeView>;

MultiWeldProgramNodeService::MultiWeldProgramNodeService()
    : ProgramNodeServiceBase<MultiWeldProgramNodeContribution, MultiWeldProgramNodeView>("MultiWeld", "MultiWeld")
{ }

void MultiWeldProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}
