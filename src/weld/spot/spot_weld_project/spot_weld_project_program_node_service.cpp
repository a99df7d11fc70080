#include "spot/spot_weld_project/spot_weld_project_program_node_service.h"

#include "foundation/host_node_ids.h"
#include "program_common/program_node_service_base_impl.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_view.h"

template class ProgramNodeServiceBase<SpotWeldProjectProgramNodeContribution, SpotWeldProjectProgramNodeView>;

SpotWeldProjectProgramNodeService::SpotWeldProjectProgramNodeService()
    : ProgramNodeServiceBase<SpotWeldProjectProgramNodeContribution, SpotWeldProjectProgramNodeView>(
        "SpotWeldProject", "SpotWeldProject")
{ }

void SpotWeldProjectProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // Spot points and transitions are added by the project's own commands, so
    // the list holds the host's general node types only.
    configuration->setUserInsertable(false);
    configuration->setChildrenAllowedOnly(hostGeneralNodeIds());
}
