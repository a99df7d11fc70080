#include "program_root/weld/weld_program_node_service.h"

#include <QObject>

#include "foundation/host_node_ids.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld/weld_program_node_view.h"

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

void WeldProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    // The safe point, weld patterns and spot-weld projects are missing from the
    // list on purpose: only the root's own commands create them.
    configuration->setChildrenAllowedOnly(withIds({{"WeldParamNode"}, hostGeneralNodeIds()}));
}

// The host's widget tree owns the screen, so the handle given out deletes nothing.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> WeldProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    auto* view = new WeldProgramNodeView(std::move(api), nullptr);
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(view, [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> WeldProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<WeldProgramNodeContribution>(
        std::move(api), std::dynamic_pointer_cast<WeldProgramNodeView>(view), std::move(model), std::move(context));
}
