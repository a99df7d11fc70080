#include "program_root/weld/weld_program_node_contribution.h"

#include <QCoreApplication>
#include <QDebug>
#include <optional>

#include <velk_scope/program_api.h>

#include "foundation/script_number.h"
#include "foundation/service_type_name.h"
#include "foundation/shown_text.h"
#include "foundation/weld_node_manage.h"
#include "foundation/weldmanagementfactory.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "program_common/script_lines.h"
#include "program_common/welder_form_script.h"
#include "program_root/weld/checked_welder_proxy_script.h"
#include "program_root/weld/weld_program_node_view.h"
#include "program_root/weld/welder_hooks_script.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

namespace {

QString translated(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

// Whether the script writes a weld-parameters node below `node`: a node
// suppressed in the tree writes nothing, nor do its children.
bool writesWeldParameters(const std::shared_ptr<tesk::velk_scope::TreeNode>& node)
{
    for (const auto& child : node->getChildrenNotSuppressed()) {
        if (NodeContext::contributionOf<WeldParametersProgramNodeContribution>(child) || writesWeldParameters(child))
            return true;
    }
    return false;
}

} // namespace

WeldProgramNodeContribution::WeldProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
    std::shared_ptr<WeldProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : NodeContribution(api)
    , m_view(std::move(view))
    , m_model(std::move(model))
    , m_context(std::move(context))
    , weldNodeIsDefine("weldNodeIsDefine", true, m_model)
    , weldGussNumberName("weldGussNumberName", short(0), m_model, KeyRule::nodeNumber())
    , weldBasicName("weldBasicName", std::string("Weld"), m_model, KeyRule::screenOnly())
    , weldImitateRun("weldImitateRun", true, m_model)
    , weldArcDetetion("weldArcDetetion", true, m_model)
    // The TCP list's text; the choice itself is in the keys below.
    , cmbTcpShow("cmbTcpShow", std::string("Tcp"), m_model, KeyRule::screenOnly())
    , selectUseActiveTcp("selectUseActiveTcp", true, m_model)
    , selectClientTcp("selectClientTcp", std::shared_ptr<tesk::velk_scope::TCP>(), m_model)
    , selectFeature("selectFeature", std::shared_ptr<tesk::velk_scope::Feature>(), m_model)
    , cmbFeatureShow("cmbFeatureShow", std::string("Base"), m_model)
    , selectIgnoreActiveTcp("selectIgnoreActiveTcp", false, m_model)
{
    m_identity = WeldManagementFactory::getWeldManageInstance()->createWeldNodeManage();
    m_identity->getWeldNodeInformationPtr(weld_common_datatype::weld_node_management::WELD_NODE);

    if (const auto programApi = this->programApi()) {
        m_programModel = programApi->getProgramModel();
        if (m_programModel) {
            m_factory = m_programModel->getProgramNodeFactory();
            m_treeNode = m_programModel->getTreeNode(this);
        }
    }

    // A root loaded with a program keeps what the program stored. A feature
    // the script cannot name leaves the root undefined until the user picks
    // another one: the program opens, and the run refuses the root.
    if (!m_context || m_context->getNodeCreationType() != 0) {
        if (const std::string name = unusableFeatureName(); !name.empty())
            qWarning().noquote() << "{weld} key 'selectFeature' names the feature '" + ShownText::qText(name)
                    + "', whose name the robot script cannot use (a word of the language or a leading digit): "
                      "the weld program is not defined until another feature is chosen";
        return;
    }

    weldNodeIsDefine = true;
    buildInitTree();
    weldBasicName = m_identity->getWeldNodeInformation()->displayName;
    cmbTcpShow = translated("Tcp").toStdString();
    cmbFeatureShow = translated("Base").toStdString();
    if (!static_cast<std::shared_ptr<tesk::velk_scope::Feature>>(selectFeature)) {
        const auto programApi = this->programApi();
        const auto features = programApi ? programApi->getFeatureModel() : nullptr;
        if (features)
            selectFeature = features->getBaseFeature();
    }
}

WeldProgramNodeContribution::~WeldProgramNodeContribution() = default;

std::shared_ptr<tesk::velk_scope::ProgramApi> WeldProgramNodeContribution::programApi() const
{
    return m_node.programApi();
}

void WeldProgramNodeContribution::openView()
{
    if (!m_view)
        return;
    m_view->updateTcpSelections(getTcpNames());
    m_view->updateFeatureSelections(getFeatureNames());
    m_view->openView();
    updateTheTimerStatus();
}

void WeldProgramNodeContribution::closeView()
{
    if (m_view)
        m_view->stopTeachInTimer();
}

std::string WeldProgramNodeContribution::getTitle()
{
    return m_identity->getWeldNodeInformation()->basicName;
}

std::string WeldProgramNodeContribution::whyNotDefined()
{
    if (!weldNodeIsDefine)
        return "key '" + weldNodeIsDefine.key() + "' is stored false";
    // A root below another node (a folder, a bind point, another root) cannot
    // run: its points are worked out as if it stood at the top, so its
    // untaught safe point would be driven to the origin.
    const auto parent = m_treeNode ? m_treeNode->getParent() : nullptr;
    if (parent && parent->getParent())
        return "it stands below another node, and a weld program runs only at the top of the program";
    if (const std::string name = unusableFeatureName(); !name.empty())
        return "its feature '" + ShownText::of(name)
            + "' has a name the robot script cannot use (a word of the language or a leading digit): "
              "choose another feature";
    // The script calls weld_agent, which only the installation starts:
    // waiting for it would be in vain.
    const auto install = getInstall();
    if (install && short(install->communicationTypeIndex) != 0 && install->deviceServiceEnded())
        return "weld_agent, which the installation started, has ended, so no welder command of the run would be "
               "carried out: open the installation again, which starts weld_agent again";
    return std::string();
}

void WeldProgramNodeContribution::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    const auto install = getInstall();
    const bool deviceMode = install && short(install->communicationTypeIndex) != 0;
    // Every strike below asks whether it notes its pre-flow: the tree is
    // looked through once while the root's script is written.
    const ScriptPassMemo::Pass pass(m_scriptPass);
    // The script runtime allows 200 locals per function: the device proxy and
    // the arc process variables are declared once, by the first root written,
    // and every later root's seams only assign them.
    const bool declares = isFirstRootWritten();
    addArcBreakingScript(writer, deviceMode, declares);
    if (declares)
        ScriptLines::append(*writer, WelderFormScript::processVariableDeclarations());
    writer->writeChildren();
}

bool WeldProgramNodeContribution::isFirstRootWritten() const
{
    const auto parent = m_treeNode ? m_treeNode->getParent() : nullptr;
    if (!parent)
        return true;
    for (const auto& sibling : parent->getChildrenNotSuppressed()) {
        const auto programNode = sibling->getProgramNode();
        const auto contribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
        if (std::dynamic_pointer_cast<WeldProgramNodeContribution>(contribution))
            return sibling == m_treeNode;
    }
    return true;
}

void WeldProgramNodeContribution::addArcBreakingScript(
    std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, bool deviceMode, bool declareProxy)
{
    const auto install = getInstall();
    const char* proxy = WelderFormScript::deviceProxyName();
    // Without the installation no port variable is declared and no node can
    // strike an arc, so the hooks switch nothing rather than name unknown ports.
    std::optional<WelderFormScript::Form> form;
    if (install)
        form = WelderFormScript::formOf(int(install->weldTypeIndex), deviceMode ? short(1) : short(0));
    else
        qWarning() << "{weld} no welding installation: the stop and pause hooks switch no welder output";
    auto deviceWelder = WelderHooksScript::DeviceWelder::None;
    if (deviceMode) {
        deviceWelder = install && install->drivesWelderDirectly() ? WelderHooksScript::DeviceWelder::DirectDriver
                                                                  : WelderHooksScript::DeviceWelder::Modbus;
    }
    // The welder's checked proxy serves every root of the program, as the
    // proxy itself does. It comes before the start-up calls, so that a
    // welder they do not reach ends the run before anything moves.
    const bool checksCommands
        = form == WelderFormScript::Form::Device && deviceWelder != WelderHooksScript::DeviceWelder::None;
    const bool drivesDirectly = deviceWelder == WelderHooksScript::DeviceWelder::DirectDriver;
    if (deviceMode) {
        if (declareProxy) {
            writer->appendLine(QString("local %1 = sched.jsonrpc.proxy('http://127.0.0.1:%2/jsonrpc')")
                                   .arg(proxy)
                                   .arg(30303)
                                   .toStdString());
            if (checksCommands) {
                CheckedWelderProxyScript::write(*writer,
                    drivesDirectly ? CheckedWelderProxyScript::Welder::DirectDriver
                                   : CheckedWelderProxyScript::Welder::Modbus);
            }
            // The direct driver's welder has no start-up calls: the run
            // begins with the welder weld_agent drives now.
            if (checksCommands && drivesDirectly)
                writer->appendLine(CheckedWelderProxyScript::welderBegunLine());
        }
        // The direct driver keeps its own connection; the Modbus start-up
        // would only disturb it.
        if (!install || !install->drivesWelderDirectly()) {
            const auto call
                = [&](const char* text) { writer->appendLine(QString("%1.%2").arg(proxy, text).toStdString()); };
            call("addAllModbusSignal()");
            writer->sleep(2.0);
            call("resetAddrToZero(2)");
            call("robotReady(1)");
            call("errReset(1)");
            if (checksCommands && declareProxy)
                writer->appendLine(CheckedWelderProxyScript::welderBegunLine());
            writer->sleep(2.0);
        }
    }
    WelderHooksScript::Restrike restrike;
    if (install) {
        // The strike again lets the gas flow for the pre-flow in force where
        // the pause came: the installation's, unless a weld-parameters node
        // below may put its own in force; then the one the last strike, or
        // the node written since, noted, the installation's until then.
        restrike.preFlowTime = ScriptNumber::text(install->frontGasSupplyTimeParam);
        if (form != WelderFormScript::Form::Laser && strikesNotePreFlow()) {
            writer->appendLine(WelderFormScript::preFlowNoteLine(restrike.preFlowTime));
            restrike.preFlowTime = WelderFormScript::preFlowInForceName();
        }
        restrike.confirmed = weldArcDetetion && install->reportsArcSuccess();
        restrike.preFlowAgain = !imitatesRun();
    }
    WelderHooksScript::writeHooks(*writer, form, deviceWelder, restrike);
}

bool WeldProgramNodeContribution::strikesNotePreFlow()
{
    return *m_scriptPass.remember<bool>(
        [this] { return std::make_shared<const bool>(m_treeNode && writesWeldParameters(m_treeNode)); });
}

void WeldProgramNodeContribution::setImitateRun(bool on)
{
    record("set_imitate_run", [this, on] { weldImitateRun = on; });
}

void WeldProgramNodeContribution::setArcDetetion(bool on)
{
    record("set_arc_detetion", [this, on] { weldArcDetetion = on; });
}

void WeldProgramNodeContribution::updateRunningStatus()
{
    weldImitateRun = !bool(weldImitateRun);
    if (m_view)
        m_view->updateChkImitateRun();
}

std::shared_ptr<tesk::velk_scope::WaypointModel> WeldProgramNodeContribution::getWaypointModelPtr() const
{
    const auto programApi = this->programApi();
    return programApi ? programApi->getWaypointModel() : nullptr;
}

std::shared_ptr<tesk::velk_scope::TreeNode> WeldProgramNodeContribution::getWeldRootTree() const
{
    return m_treeNode;
}

std::shared_ptr<tesk::velk_scope::ProgramNodeFactory> WeldProgramNodeContribution::getProgramNodeFactoryPtr() const
{
    return m_factory;
}
