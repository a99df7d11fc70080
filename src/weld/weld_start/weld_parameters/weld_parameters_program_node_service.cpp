#include "weld_start/weld_parameters/weld_parameters_program_node_service.h"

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

void WeldParametersProgramNodeService::configureContribution(std::shared_ptr<tesk::velk_scope::ProgramContributionConfiguration> configuration)
{
    configuration->setUserInsertable(false);
}

// The node's screen and behaviour arrive with the node type itself; until then
// the host gets neither and shows the node without a screen.
std::shared_ptr<tesk::velk_scope::ProgramNodeView> WeldParametersProgramNodeService::createView(std::shared_ptr<tesk::velk_scope::ViewApiProvider>)
{
    return nullptr;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeContribution> WeldParametersProgramNodeService::createNode(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider>, std::shared_ptr<tesk::velk_scope::ProgramNodeView>,
    std::shared_ptr<tesk::velk_scope::DataModel>, std::shared_ptr<tesk::velk_scope::ProgramCreationContext>)
{
    return nullptr;
}
