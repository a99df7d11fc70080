#include "program_root/weld_patterns/weld_patterns_program_node_service.h"

#include "foundation/host_node_ids.h"
#include "program_common/program_node_service_base_impl.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"
#include "program_root/weld_patterns/weld_patterns_program_node_view.h"

template class ProgramNodeServiceBase<WeldPatternsProgramNodeContribution, WeldPatternsProgramNodeView>;

WeldPatternsProgramNodeService::WeldPatternsProgramNodeService()
    : ProgramNodeServiceBase<WeldPatternsProgramNodeContribution, WeldPatternsProgramNodeView>(
        "WeldPatternsNode", "WeldPattern")
{ }

void WeldPatternsProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Approach, weld start, exit and multi-layer passes are created by the pattern
    // itself, so the user's insert list leaves them out.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(
        withIds({{"WaypointNode", "WeldParamNode", "MoveNode"}, hostGeneralNodeIds()}));
}
