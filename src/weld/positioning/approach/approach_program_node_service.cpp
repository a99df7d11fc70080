#include "positioning/approach/approach_program_node_service.h"

#include "foundation/host_node_ids.h"
#include "positioning/approach/approach_program_node_contribution.h"
#include "positioning/approach/approach_program_node_view.h"
#include "program_common/program_node_service_base_impl.h"

template class ProgramNodeServiceBase<ApproachProgramNodeContribution, ApproachProgramNodeView>;

ApproachProgramNodeService::ApproachProgramNodeService()
    : ProgramNodeServiceBase<ApproachProgramNodeContribution, ApproachProgramNodeView>("ApproachNode", "Approach")
{ }

void ApproachProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Transition points come below an approach only through the plug-in's own
    // commands, so the list does not name them.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(
        withIds({{"WaypointNode", "WeldParamNode", "MoveNode"}, hostGeneralNodeIds(), {"SpotPoint"}}));
}
