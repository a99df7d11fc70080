#include "weld_start/weld_start/weldstart_program_node_contribution.h"

#include <QCoreApplication>

#include <velk_scope/program_api.h>
#include <velk_scope/program_model.h>

#include "foundation/feature_inverse_text.h"
#include "foundation/service_type_name.h"
#include "foundation/shown_text.h"
#include "foundation/weld_node_manage.h"
#include "foundation/weldmanagementfactory.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "program_common/node_identity.h"
#include "program_common/process_row_list.h"
#include "program_common/taught_point_lists.h"
#include "program_common/weld_pattern_parent.h"
#include "program_common/weld_root_poses.h"
#include "seam/seam_plan.h"
#include "weld_start/weld_start/weldstart_program_node_view.h"

using namespace tesk::velk_scope;
using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {

const std::vector<double> kSixZeros(6, 0.0);

bool isLinearMove(WeldStartProgramNodeContribution::ConfigType type)
{
    // Every value but the joint move counts as a linear move.
    return type != MoveNode::MOVE_J;
}

} // namespace

WeldStartProgramNodeContribution::WeldStartProgramNodeContribution(std::shared_ptr<ProgramApiProvider> api,
    std::shared_ptr<WeldStartProgramNodeView> view, std::shared_ptr<DataModel> model,
    std::shared_ptr<ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_view(std::move(view))
    , m_context(std::move(context))
    , m_model(model)
    , chk_whethere_to_arc("chk_whethere_to_arc", true, model)
    , weldstart_is_define("weldstart_is_define", false, model)
    , weldstart_guss_number_name("weldstart_guss_number_name", 0, model, KeyRule::nodeNumber())
    , weldstart_name("weldstart_name", "Weldstart_0", model)
    , weldstart_basic_name("weldstart_basic_name", "Weldstart", model)
    , weldstart_pose("weldstart_pose", kSixZeros, model, KeyRule().heldWhileTaught("weldstart_is_define"))
    , weldstart_joints("weldstart_joints", kSixZeros, model, KeyRule().heldWhileTaught("weldstart_is_define"))
    , weldstart_tcp_offset("weldstart_tcp_offset", kSixZeros, model, KeyRule::screenOnly())
    , inverseSolutionOfCoordinateSystem("inverseSolutionOfCoordinateSystem", "0", model, FeatureInverseText::rule())
    , movel_is_select("movel_is_select", true, model)
    , movej_is_select("movej_is_select", false, model)
    , weldstart_movel_acc("weldstart_movel_acc", 1.2, model, KeyRule::acceleration())
    , weldstart_movel_time("weldstart_movel_time", 0.0, model, KeyRule::time().unscripted())
    , weldstart_movel_speed("weldstart_movel_speed", 0.25, model, KeyRule::speed())
    , weldstart_movel_blend("weldstart_movel_blend", 0.0, model, KeyRule::length())
    , weldstart_movej_time("weldstart_movej_time", 0.0, model, KeyRule::time().unscripted())
    , weldstart_movej_blend("weldstart_movej_blend", 0.0, model, KeyRule::length())
    , weldstart_movej_acc("weldstart_movej_acc", 1.3962634015954636, model, KeyRule::acceleration())
    , weldstart_movej_speed("weldstart_movej_speed", 1.0471975511965976, model, KeyRule::speed())
    , cmb_weld_track("cmb_weld_track", 0, model, KeyRule::between(0, 2).unscripted())
    , pbn_movel_select("pbn_movel_select", true, model, KeyRule::screenOnly())
    , pbn_movej_select("pbn_movej_select", false, model, KeyRule::screenOnly())
    , pbn_weld_track_select("pbn_weld_track_select", false, model, KeyRule::screenOnly())
    , rdo_movel_stop_is_clicked("rdo_movel_stop_is_clicked", true, model, KeyRule::screenOnly())
    , rdo_movej_stop_is_clicked("rdo_movej_stop_is_clicked", true, model, KeyRule::screenOnly())
    , pbn_movel_to_point_enable("pbn_movel_to_point_enable", false, model, KeyRule::screenOnly())
    , pbn_movej_to_point_enable("pbn_movej_to_point_enable", false, model, KeyRule::screenOnly())
    , rdo_movel_speed_is_clicked("rdo_movel_speed_is_clicked", true, model, KeyRule::screenOnly())
    , rdo_movel_time_is_clicked("rdo_movel_time_is_clicked", false, model, KeyRule::screenOnly())
    , rdo_movej_speed_is_clicked("rdo_movej_speed_is_clicked", true, model, KeyRule::screenOnly())
    , rdo_movej_time_is_clicked("rdo_movej_time_is_clicked", false, model, KeyRule::screenOnly())
    , rdo_movel_blend_is_clicked("rdo_movel_blend_is_clicked", false, model, KeyRule::screenOnly())
    , rdo_movej_blend_is_clicked("rdo_movej_blend_is_clicked", false, model, KeyRule::screenOnly())
    , isSuppress("isSuppress", false, model)
    , parameterID("parameterID",
          tesk::velk_scope::DefaultOf<int>{[this] { return installationDefaultRow(); },
              "the installation's default row (defaultId; -2, a row awaited, where it marks none)"},
          model)
{
    m_identity = std::make_unique<NodeIdentity>(model,
        NodeIdentity::Keys{"weldstart_name", "weldstart_guss_number_name", "weldstart_basic_name"},
        WeldNodeType::WELD_START_NODE);
    m_identity->refreshNames();

    // A node made new, or loaded without a row stored, takes the
    // installation's default row as it is made, and keeps it: a stored "No"
    // (-1) is the user's choice and must survive a reload, or a seam set to
    // run without arc would be welded, but a row that is not stored at all
    // is no choice, and the installation's default holds for it. A default
    // the table does not hold (deleted, or a row of the other welding type's
    // table) is taken all the same: the node then waits for a row, and the
    // run is refused naming it, where "No" would run the seam to its end
    // without an arc nobody chose to leave off. So does an installation
    // that marks no default row: the node waits for one chosen on its
    // screen.
    const bool createdNew = !m_context || m_context->getNodeCreationType() == ProgramCreationContext::NEW;
    if (getInstall() && (!parameterID.isStored() || (createdNew && parameterID < 0)))
        parameterID = installationDefaultRow();
    if (m_view)
        m_view->updatePixmap(nullptr);
}

WeldStartProgramNodeContribution::~WeldStartProgramNodeContribution() = default;

int WeldStartProgramNodeContribution::installationDefaultRow() const
{
    const auto install = getInstall();
    if (!install)
        return ProcessRowList::kNoRow;
    const int defaultRow = install->defaultId;
    return defaultRow >= 0 ? defaultRow : kAwaitingRow;
}

std::string WeldStartProgramNodeContribution::getTitle()
{
    return ShownText::of(weldstart_name);
}

std::string WeldStartProgramNodeContribution::whyNotDefined()
{
    if (std::string why = untaughtPoint(); !why.empty())
        return why;
    // A row that the installation does not hold would strike the arc with
    // zeros, or leave the seam without a move: such a seam is not ready to
    // run.
    return waitsForRow() ? missingRowReason() : std::string();
}

std::string WeldStartProgramNodeContribution::untaughtPoint()
{
    return TaughtPointLists::problem(weldstart_is_define, {&weldstart_pose, &weldstart_joints});
}

std::string WeldStartProgramNodeContribution::missingRowReason()
{
    const auto install = getInstall();
    if (parameterID == kAwaitingRow) {
        // The installation may have marked a default row since the node was
        // made: a node takes it only as it is made.
        if (!install || int(install->defaultId) == ProcessRowList::kNoRow)
            return "it waits for a process row: the installation marks no default row, and none is chosen on its "
                   "screen (\"No\" runs the seam without an arc)";
        return "it waits for a process row: none has been chosen on its screen since it was made, when the "
               "installation marked no default row it could take (\"No\" runs the seam without an arc)";
    }
    if (!install)
        return std::string();
    const std::string row = install->unusableProcessRow(parameterID);
    // Without an arc the row gives the segments their speed, also while
    // the node is suppressed; a dry run strikes with it once it is switched
    // off, and moves at its speed meanwhile.
    const auto root = getWeldProgramRoot();
    const bool dryRun = root && root->imitatesRun();
    if (!strikesOwnArc() || (dryRun && seamPlan()->segmentsMove()))
        return "its segments move at the speed of " + row;
    const bool laser = int(install->weldTypeIndex) == 1;
    return std::string(laser ? "it starts the laser with " : "it strikes the arc with ") + row;
}

bool WeldStartProgramNodeContribution::waitsForRow()
{
    if (parameterID == kAwaitingRow)
        return true;
    // Only "No" runs the seam without a row. Any other id below 0 is no
    // row the installation can give (a row stored under it is found by no
    // node), and is waited for as a row the table lacks: taking it for "No"
    // would weld the seam to its end without an arc nobody chose to leave
    // off.
    if (parameterID == ProcessRowList::kNoRow)
        return false;
    const auto install = getInstall();
    if (!install || hasWeldingProcessRow())
        return false;
    // With its arc switched off, or suppressed, the seam still moves at the
    // row's speed: without the row its segments write no move, and it
    // would "finish" where it stands.
    return strikesOwnArc() || seamPlan()->segmentsMove();
}

bool WeldStartProgramNodeContribution::strikesOwnArc()
{
    // Suppressed, the node writes none of its lines, its strike included.
    return chk_whethere_to_arc && !isSuppress;
}

// --- lookups -----------------------------------------------------------------

int WeldStartProgramNodeContribution::obtainWeldingProcessID()
{
    return parameterID;
}

std::map<int, WeldStartProgramNodeContribution::CraftParam> WeldStartProgramNodeContribution::getinstallCraftParam()
{
    auto install = getInstall();
    return install ? install->getCraftParam() : std::map<int, CraftParam>{};
}

WeldStartProgramNodeContribution::TreeNodePtr WeldStartProgramNodeContribution::getWeldPatternTree()
{
    auto own = getCurrentRoot();
    return own ? own->getParent() : nullptr;
}

std::shared_ptr<WeldPatternParent> WeldStartProgramNodeContribution::getWeldPattern()
{
    return NodeContext::contributionOf<WeldPatternParent>(getWeldPatternTree());
}

std::vector<double> WeldStartProgramNodeContribution::getRunningJointAngle()
{
    return m_node.runningJoints(inverseSolutionOfCoordinateSystem, weldstart_pose, weldstart_joints);
}

std::optional<WeldStartProgramNodeContribution::CraftParam> WeldStartProgramNodeContribution::lookUpProcessRow()
{
    // Each segment asks for the row several times while the seam's script is
    // written, and every lookup parses the installation's row texts.
    return *m_scriptPass.remember<std::optional<CraftParam>>([this] {
        const auto install = getInstall();
        return std::make_shared<const std::optional<CraftParam>>(
            install ? install->processRow(parameterID) : std::nullopt);
    });
}

WeldStartProgramNodeContribution::CraftParam
WeldStartProgramNodeContribution::obtainWeldingProcessParameterInformation()
{
    return lookUpProcessRow().value_or(CraftParam{});
}

bool WeldStartProgramNodeContribution::hasWeldingProcessRow()
{
    return lookUpProcessRow().has_value();
}

WeldStartProgramNodeContribution::CraftParam WeldStartProgramNodeContribution::getCraftParam()
{
    auto install = getInstall();
    if (!install || !m_view)
        return CraftParam{};
    const auto row = install->processRow(static_cast<int>(m_view->getCraftSelectId()));
    return row ? *row : CraftParam{};
}

// --- recorded edits ------------------------------------------------------------

void WeldStartProgramNodeContribution::setWhethereToArc(bool value)
{
    record("set_chk_whethere_to_arc_clicked", [this, value] { chk_whethere_to_arc = value; });
}

void WeldStartProgramNodeContribution::setCmbWeldTrackSelect(int value)
{
    record("set_cmb_weld_track", [this, value] { cmb_weld_track = value; });
}

void WeldStartProgramNodeContribution::setParameterID(const int& value)
{
    const int id = value;
    record("set_parameterID", [this, id] { parameterID = id; });
}

void WeldStartProgramNodeContribution::setShowName(std::string name)
{
    record("set_weld_start_name", [this, name] { m_identity->rename(name); });
}

void WeldStartProgramNodeContribution::setPbnWeldTrackClicked(bool value)
{
    record("set_pbn_weld_track_clicked", [this, value] {
        pbn_weld_track_select = value;
        pbn_movel_select = !value;
    });
}

void WeldStartProgramNodeContribution::setPbnMoveType(ConfigType type, bool value)
{
    record("set_pbn_move_type", [this, type, value] {
        if (!isLinearMove(type))
            return;
        pbn_movel_select = value;
        pbn_weld_track_select = !value;
    });
}

void WeldStartProgramNodeContribution::setAcc(ConfigType type, double value)
{
    record("set_acc", [this, type, value] {
        if (isLinearMove(type))
            weldstart_movel_acc = value;
        else
            weldstart_movej_acc = value;
    });
}

void WeldStartProgramNodeContribution::setSpeed(ConfigType type, double value)
{
    record("set_speed", [this, type, value] {
        if (isLinearMove(type))
            weldstart_movel_speed = value;
        else
            weldstart_movej_speed = value;
    });
}

void WeldStartProgramNodeContribution::setTime(ConfigType type, double value)
{
    record("set_time", [this, type, value] {
        if (isLinearMove(type))
            weldstart_movel_time = value;
        else
            weldstart_movej_time = value;
    });
}

void WeldStartProgramNodeContribution::setBlend(ConfigType type, double value)
{
    record("set_blend", [this, type, value] {
        if (isLinearMove(type))
            weldstart_movel_blend = value;
        else
            weldstart_movej_blend = value;
    });
}

void WeldStartProgramNodeContribution::setMovetoEnable(ConfigType type, bool value)
{
    // Recorded under the blend's action name, as stored undo histories show it.
    record("set_blend", [this, type, value] {
        if (isLinearMove(type))
            pbn_movel_to_point_enable = value;
        else
            pbn_movej_to_point_enable = value;
    });
}

void WeldStartProgramNodeContribution::setRdoSpeedSelect(ConfigType type, bool value)
{
    record("set_rdo_speed_select", [this, type, value] {
        if (isLinearMove(type)) {
            rdo_movel_speed_is_clicked = value;
            rdo_movel_time_is_clicked = !value;
        } else {
            rdo_movej_speed_is_clicked = value;
            rdo_movej_time_is_clicked = !value;
        }
    });
}

void WeldStartProgramNodeContribution::setRdoTimeSelect(ConfigType type, bool value)
{
    record("set_rdo_time_select", [this, type, value] {
        if (isLinearMove(type)) {
            rdo_movel_speed_is_clicked = !value;
            rdo_movel_time_is_clicked = value;
        } else {
            rdo_movej_speed_is_clicked = !value;
            rdo_movej_time_is_clicked = value;
        }
    });
}

void WeldStartProgramNodeContribution::setRdoStopSelect(ConfigType type, bool value)
{
    record("set_rdo_stop_select", [this, type, value] {
        if (isLinearMove(type)) {
            rdo_movel_stop_is_clicked = value;
            rdo_movel_blend_is_clicked = !value;
        } else {
            rdo_movej_stop_is_clicked = value;
            rdo_movej_blend_is_clicked = !value;
        }
    });
}

void WeldStartProgramNodeContribution::setRdoBlendSelect(ConfigType type, bool value)
{
    record("set_rdo_blend_select", [this, type, value] {
        if (isLinearMove(type)) {
            rdo_movel_stop_is_clicked = !value;
            rdo_movel_blend_is_clicked = value;
        } else {
            rdo_movej_stop_is_clicked = !value;
            rdo_movej_blend_is_clicked = value;
        }
    });
}

// --- kind names ------------------------------------------------------------------

std::string WeldStartProgramNodeContribution::linearKindName()
{
    return QCoreApplication::translate("QObject", "Linear").toStdString();
}

std::string WeldStartProgramNodeContribution::circularKindName()
{
    return QCoreApplication::translate("QObject", "Circular").toStdString();
}

std::string WeldStartProgramNodeContribution::spotKindName()
{
    return QCoreApplication::translate("QObject", "SpotPoint").toStdString();
}

std::string WeldStartProgramNodeContribution::weldParamsKindName()
{
    return QCoreApplication::translate("QObject", "WeldParams").toStdString();
}

std::string WeldStartProgramNodeContribution::transitionKindName()
{
    return QCoreApplication::translate("QObject", "Transition").toStdString();
}
