/*
 * Ties the weld start's node class and screen class to the shared service base, and tells the host
 * how the node may be inserted and which children it may hold.
 */
#include "weld_start/weld_start/weldstart_program_node_service.h"

#include "foundation/host_node_ids.h"
#include "program_common/program_node_service_base_impl.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_view.h"

// Emits the base template's members for this pair of classes here, where both are complete types;
// the service's own header only forward declares them.
template class ProgramNodeServiceBase<WeldStartProgramNodeContribution, WeldStartProgramNodeView>;

WeldStartProgramNodeService::WeldStartProgramNodeService()
    : ProgramNodeServiceBase<WeldStartProgramNodeContribution, WeldStartProgramNodeView>("WeldStartNode", "WeldStart")
{ }

void WeldStartProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Seam segments are added by the weld start's own commands, never through
    // the host's insert list.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowed(true);
    configuration->setChildrenAllowedOnly(withIds({{"WeldParamNode"}, hostGeneralNodeIds(), {"SpotPoint"}}));
}
