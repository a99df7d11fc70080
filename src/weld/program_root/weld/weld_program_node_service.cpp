#include "program_root/weld/weld_program_node_service.h"

#include <QObject>

#include "foundation/host_node_ids.h"

std::string WeldProgramNodeService::getId()
{
    return "WeldNode";
}

std::string WeldProgramNodeService::getTitle()
{
    return QObject::tr("weld").toStdString();
}

std::string WeldProgramNodeService::getIcon()
{
    return ":/icons/weld_normal_icon.png";
}

void WeldProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // The safe point, weld patterns and spot-weld projects are missing from the
    // list on purpose: only the root's own commands create them.
    configuration->setChildrenAllowedOnly(withIds({{"WeldParamNode"}, hostGeneralNodeIds()}));
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> WeldProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> WeldProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
