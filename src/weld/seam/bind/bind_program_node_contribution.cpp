/*
 * Keeps one taught point and the settings for moving to it, with separate values for a linear move
 * and for the other move type. The settings are keys tied to one data model, each with a default
 * and many with a rule. Setters do not write directly: they pass a named change to record, and
 * isLinear picks which of the two keys it touches. Teaching stores the pose, joints and tool
 * offset together and then derives the flags from the result. The running pose and joints are
 * worked out by m_node from those stored values.
 */
#include "seam/bind/bind_program_node_contribution.h"

#include <QDebug>

#include <velk_scope/undo_redo_manager.h>

#include "foundation/feature_inverse_text.h"
#include "foundation/shown_text.h"
#include "installation/weld_installation_node.h"
#include "program_common/taught_point_lists.h"
#include "program_common/weld_root_poses.h"
#include "seam/bind/bind_program_node_view.h"
#include "seam/seam_insertion.h"

using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {
// Starting value for the pose, the joints and the tool offset, so each holds six numbers even
// before a point is taught.
const std::vector<double> kSixZeros(6, 0.0);
} // namespace

// The keys are built from m_model, as the model parameter has been moved from by then. The
// defaults already agree with the pairs the setters keep: stop on and blend off, speed on and time
// off, and one move type selected.
BindProgramNodeContribution::BindProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
    std::shared_ptr<BindProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_model(std::move(model))
    , m_view(std::move(view))
    , m_context(std::move(context))
    , m_identity(m_model, {"bindName", "bindPointGussNumberName", "bindBasicName"}, WeldNodeType::BIND_NODE)
    , bindPointIsDefine("bindPointIsDefine", false, m_model)
    , bindPointGussNumberName("bindPointGussNumberName", 0, m_model, KeyRule::nodeNumber())
    , bindName("bindName", "BindPoint_0", m_model)
    , bindBasicName("bindBasicName", "BindPoint", m_model)
    , bindMovelAcc("bindMovelAcc", 1.2, m_model, KeyRule::acceleration())
    , bindMovelTime("bindMovelTime", 0.0, m_model, KeyRule::time())
    , bindMovejTime("bindMovejTime", 0.0, m_model, KeyRule::time())
    // The blend radius field takes 0.5 mm to 1 m; 0 stops at the point.
    , bindMovelBlend("bindMovelBlend", 0.0, m_model, KeyRule::between(0, 1))
    , bindMovejBlend("bindMovejBlend", 0.0, m_model, KeyRule::between(0, 1))
    , bindMovelSpeed("bindMovelSpeed", 0.25, m_model, KeyRule::speed())
    , bindMovejAcc("bindMovejAcc", 1.3962634015954636, m_model, KeyRule::acceleration())
    , bindMovejSpeed("bindMovejSpeed", 1.0471975511965976, m_model, KeyRule::speed())
    , bindPointPose("bindPointPose", kSixZeros, m_model, KeyRule().heldWhileTaught("bindPointIsDefine"))
    , bindPointJoints("bindPointJoints", kSixZeros, m_model, KeyRule().heldWhileTaught("bindPointIsDefine"))
    , bindPointTcpOffset("bindPointTcpOffset", kSixZeros, m_model, KeyRule::screenOnly())
    , inverseSolutionOfCoordinateSystem("inverseSolutionOfCoordinateSystem", "0", m_model, FeatureInverseText::rule())
    , pbnMovejSelect("pbnMovejSelect", true, m_model)
    , pbnMovelSelect("pbnMovelSelect", false, m_model, KeyRule::screenOnly())
    , rdoMovelStopIsClicked("rdoMovelStopIsClicked", true, m_model, KeyRule::screenOnly())
    , rdoMovejStopIsClicked("rdoMovejStopIsClicked", true, m_model, KeyRule::screenOnly())
    , rdoMovelSpeedIsClicked("rdoMovelSpeedIsClicked", true, m_model, KeyRule::screenOnly())
    , rdoMovejSpeedIsClicked("rdoMovejSpeedIsClicked", true, m_model, KeyRule::screenOnly())
    , rdoMovelTimeIsClicked("rdoMovelTimeIsClicked", false, m_model)
    , rdoMovejTimeIsClicked("rdoMovejTimeIsClicked", false, m_model)
    , pbnMovelToPointEnable("pbnMovelToPointEnable", false, m_model, KeyRule::screenOnly())
    , pbnMovejToPointEnable("pbnMovejToPointEnable", false, m_model, KeyRule::screenOnly())
    , rdoMovelBlendIsClicked("rdoMovelBlendIsClicked", false, m_model, KeyRule::screenOnly())
    , rdoMovejBlendIsClicked("rdoMovejBlendIsClicked", false, m_model, KeyRule::screenOnly())
{
    // Runs in the body, when the name keys that m_identity was told about have been constructed.
    m_identity.refreshNames();
}

BindProgramNodeContribution::~BindProgramNodeContribution() = default;

std::string BindProgramNodeContribution::getTitle()
{
    return ShownText::of(bindName);
}

// Looks at the taught flag together with the pose and the joints. The tool offset is not part of
// the check.
std::string BindProgramNodeContribution::whyNotDefined()
{
    return TaughtPointLists::problem(bindPointIsDefine, {&bindPointPose, &bindPointJoints});
}

// The conditional yields the key itself, not a copy, so the assignment reaches the stored setting.
// The value is captured by copy, so the change does not depend on this call's arguments. The time,
// blend and speed setters work the same way.
void BindProgramNodeContribution::setAcc(ConfigType type, double value)
{
    record("set_acc", [this, type, value] { (isLinear(type) ? bindMovelAcc : bindMovejAcc) = value; });
}

void BindProgramNodeContribution::setTime(ConfigType type, double value)
{
    record("set_time", [this, type, value] { (isLinear(type) ? bindMovelTime : bindMovejTime) = value; });
}

void BindProgramNodeContribution::setBlend(ConfigType type, double value)
{
    record("set_blend", [this, type, value] { (isLinear(type) ? bindMovelBlend : bindMovejBlend) = value; });
}

void BindProgramNodeContribution::setSpeed(ConfigType type, double value)
{
    record("set_speed", [this, type, value] { (isLinear(type) ? bindMovelSpeed : bindMovejSpeed) = value; });
}

// Writes both flags in one change so that stop and blend stay opposite. Passing false selects
// blend, the same result as setRdoBlend with true.
void BindProgramNodeContribution::setRdoStop(ConfigType type, bool value)
{
    record("set_rdo_stop", [this, type, value] {
        (isLinear(type) ? rdoMovelStopIsClicked : rdoMovejStopIsClicked) = value;
        (isLinear(type) ? rdoMovelBlendIsClicked : rdoMovejBlendIsClicked) = !value;
    });
}

void BindProgramNodeContribution::setRdoBlend(ConfigType type, bool value)
{
    record("set_rdo_blend", [this, type, value] {
        (isLinear(type) ? rdoMovelStopIsClicked : rdoMovejStopIsClicked) = !value;
        (isLinear(type) ? rdoMovelBlendIsClicked : rdoMovejBlendIsClicked) = value;
    });
}

// Exactly one move type stays selected: linear with true sets the linear flag and clears the
// other, and linear with false does the reverse.
void BindProgramNodeContribution::setPbnMoveType(ConfigType type, bool value)
{
    record("set_pbn_move_type", [this, type, value] {
        (isLinear(type) ? pbnMovelSelect : pbnMovejSelect) = value;
        (isLinear(type) ? pbnMovejSelect : pbnMovelSelect) = !value;
    });
}

// Time and speed exclude each other in the same way. Only the choice changes; the stored time and
// speed values are kept.
void BindProgramNodeContribution::setRdoTimeSelect(ConfigType type, bool value)
{
    record("set_rdo_time_clicked", [this, type, value] {
        (isLinear(type) ? rdoMovelTimeIsClicked : rdoMovejTimeIsClicked) = value;
        (isLinear(type) ? rdoMovelSpeedIsClicked : rdoMovejSpeedIsClicked) = !value;
    });
}

void BindProgramNodeContribution::setMovetoEnable(ConfigType type, bool value)
{
    record(
        "set_blend", [this, type, value] { (isLinear(type) ? pbnMovelToPointEnable : pbnMovejToPointEnable) = value; });
}

// Goes through m_identity instead of writing bindName alone, since the identity was set up with
// the number and the basic name as well.
void BindProgramNodeContribution::setShowName(std::string name)
{
    record("set_initial_point_showname", [this, name] { m_identity.rename(name); });
}

// One record covers all the keys, so the point and its flags change together.
void BindProgramNodeContribution::setPose(Pose pose, Pose joints, Pose tcpOffset)
{
    record("set_pose", [this, pose, joints, tcpOffset] {
        bindPointPose = pose;
        bindPointJoints = joints;
        bindPointTcpOffset = tcpOffset;
        // The taught flag takes whatever teach returns, and the two flags below copy it. If it is
        // false, both are switched off although the pose, joints and offset have already been
        // written.
        bindPointIsDefine = m_node.teach(inverseSolutionOfCoordinateSystem, getTitle());
        pbnMovejToPointEnable = bool(bindPointIsDefine);
        pbnMovelToPointEnable = bool(bindPointIsDefine);
    });
}

// The new bind point goes in after this node, which is why m_node is passed as the reference
// place.
void BindProgramNodeContribution::addNewBind()
{
    record("add_new_bind", [this] { SeamInsertion::insertBindPointAfter(m_node); });
}

// Passes the stored pose with the inverse text saved at teaching, so the result comes from both
// and not from the pose alone.
BindProgramNodeContribution::Pose BindProgramNodeContribution::getRunningPose()
{
    return m_node.runningPose(inverseSolutionOfCoordinateSystem, bindPointPose);
}

// Needs the taught pose as well as the taught joints, together with the same inverse text as
// getRunningPose.
BindProgramNodeContribution::Pose BindProgramNodeContribution::getRunningJointAngle()
{
    return m_node.runningJoints(inverseSolutionOfCoordinateSystem, bindPointPose, bindPointJoints);
}
