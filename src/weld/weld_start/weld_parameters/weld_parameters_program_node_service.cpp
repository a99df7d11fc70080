/*
 * Instantiates the shared node service for the weld-parameters node and its screen, passes it the
 * node's identity strings and icon, and keeps the node off the list of nodes a user may insert.
 */
#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"

#include "program_common/program_node_service_base_impl.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_view.h"

// The impl header holds the template's definitions, so this line emits its members for this pair.
template class ProgramNodeServiceBase<WeldParametersProgramNodeContribution, WeldParametersProgramNodeView>;

WeldParametersProgramNodeService::WeldParametersProgramNodeService()
    : ProgramNodeServiceBase<WeldParametersProgramNodeContribution, WeldParametersProgramNodeView>(
        "WeldParamNode", "WeldParam", ":/icons/parameter_normal_icon.png")
{ }

void WeldParametersProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}
