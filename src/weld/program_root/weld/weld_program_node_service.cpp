#include "program_root/weld/weld_program_node_service.h"

#include <QObject>

#include "foundation/host_node_ids.h"
#include "program_common/program_node_service_base_impl.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_view.h"

template class ProgramNodeServiceBase<WeldProgramNodeContribution, WeldProgramNodeView>;

WeldProgramNodeService::WeldProgramNodeService()
    : ProgramNodeServiceBase<WeldProgramNodeContribution, WeldProgramNodeView>(
        "WeldNode", "weld", ":/icons/weld_normal_icon.png")
{ }

void WeldProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // The safe point, weld patterns and spot-weld projects are missing from the
    // list on purpose: only the root's own commands create them.
    configuration->setChildrenAllowedOnly(withIds({{"WeldParamNode"}, hostGeneralNodeIds()}));
}
