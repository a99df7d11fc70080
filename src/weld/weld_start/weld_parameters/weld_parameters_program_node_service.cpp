#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"

#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_view.h"

#include <QObject>

std::string WeldParametersProgramNodeService::getId()
{
    return "WeldParamNode";
}

std::string WeldParametersProgramNodeService::getTitle()
{
    return QObject::tr("WeldParam").toStdString();
}

std::string WeldParametersProgramNodeService::getIcon()
{
    return ":/icons/parameter_normal_icon.png";
}

void WeldParametersProgramNodeService::configureContribution(
    std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

std::shared_ptr<tesk::velk_scope::ProgramNodeView> WeldParametersProgramNodeService::createView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api)
{
    // Qt parenting owns the widget once buildUi has placed it.
    return std::shared_ptr<tesk::velk_scope::ProgramNodeView>(
        new WeldParametersProgramNodeView(std::move(api), nullptr), [](tesk::velk_scope::ProgramNodeView*) {});
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> WeldParametersProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<tesk::velk_scope::ProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
{
    return std::make_shared<WeldParametersProgramNodeContribution>(std::move(api),
        std::dynamic_pointer_cast<WeldParametersProgramNodeView>(view), std::move(model), std::move(context));
}
