/*
 * Holds the state and commands shared by points that make a single move: the taught position, the
 * linear and joint motion values, and the choices made on screen. Setters do not write directly;
 * each wraps its change in record() under an action name its subclass can supply. An empty name or
 * a missing stop/blend choice switches some of them off. generateScript() reads the same stored
 * values, picks the linear or the joint set and writes the move ahead of the children. setPose()
 * marks the point as taught, and only when m_node.teach() succeeds.
 */
#include "positioning/single_point/single_point_move_contribution.h"

#include <QDebug>
#include <stdexcept>

#include <velk_scope/program_api.h>
#include <velk_scope/program_model.h>
#include <velk_scope/program_node.h>
#include <velk_scope/program_node_factory.h>
#include <velk_scope/script_writer.h>

#include "foundation/feature_inverse_text.h"
#include "positioning/single_point/single_point_move_view.h"
#include "program_common/node_numbering.h"
#include "program_common/point_move_script.h"
#include "program_common/taught_point_lists.h"
#include "program_common/weld_root_poses.h"

using tesk::velk_scope::MoveNode;

namespace {

const std::vector<double> kSixZeros(6, 0.0);
constexpr double kDefaultLinearAcc = 1.2;
constexpr double kDefaultLinearSpeed = 0.25;
// Joint values are kept in radians: 80 × π / 180 = 1.3963 and 60 × π / 180 = 1.0472.
constexpr double kDefaultJointAcc = 1.3962634015954636; // 80 °/s²
constexpr double kDefaultJointSpeed = 1.0471975511965976; // 60 °/s

// The blend radius field takes 0.5 mm to 1 m; 0 stops at the point. A
// node without the stop/blend choice has no field for it.
tesk::velk_scope::KeyRule blendRule(const SinglePointMoveContribution::Keys& keys)
{
    // The empty key is the sign of a node without the choice, since named() leaves rdoMovelBlend
    // unset and withStopBlendChoice() fills it.
    return keys.rdoMovelBlend.empty() ? tesk::velk_scope::KeyRule::length() : tesk::velk_scope::KeyRule::between(0, 1);
}

} // namespace

// Builds the storage keys from two prefixes. For example, named("initial", "initialPoint") gives
// "initialPointPose", "initialMovelAcc" and "initialPointName". Values are looked up under these
// exact strings, so their spelling has to stay as it is.
SinglePointMoveContribution::Keys SinglePointMoveContribution::Keys::named(
    const std::string& movePrefix, const std::string& namePrefix)
{
    const std::string point = movePrefix + "Point";
    Keys keys;
    keys.identity = {namePrefix + "Name", namePrefix + "GussNumberName", namePrefix + "BasicName"};
    keys.isDefined = point + "IsDefine";
    keys.pose = point + "Pose";
    keys.joints = point + "Joints";
    keys.tcpOffset = point + "TcpOffset";
    keys.movelAcc = movePrefix + "MovelAcc";
    keys.movelSpeed = movePrefix + "MovelSpeed";
    keys.movelBlend = movePrefix + "MovelBlend";
    keys.movelTime = movePrefix + "MovelTime";
    keys.movejAcc = movePrefix + "MovejAcc";
    keys.movejSpeed = movePrefix + "MovejSpeed";
    keys.movejBlend = movePrefix + "MovejBlend";
    keys.movejTime = movePrefix + "MovejTime";
    return keys;
}

// Chained onto named() by kinds that offer the choice. Unlike the keys built there, these four
// carry no prefix.
SinglePointMoveContribution::Keys& SinglePointMoveContribution::Keys::withStopBlendChoice()
{
    rdoMovelStop = "rdoMovelStopIsClicked";
    rdoMovejStop = "rdoMovejStopIsClicked";
    rdoMovelBlend = "rdoMovelBlendIsClicked";
    rdoMovejBlend = "rdoMovejBlendIsClicked";
    return *this;
}

// The base class is initialised first, so it gets its copy of view before the move into m_view
// empties the parameter. The stored values all share model, which is why it is not moved. By these
// defaults a fresh point is untaught, makes a joint move, goes by speed rather than time and stops
// rather than blends.
SinglePointMoveContribution::SinglePointMoveContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
    std::shared_ptr<SinglePointMoveView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context, const Keys& keys, ActionNames actions,
    weld_common_datatype::weld_node_management::WeldNodeType kind)
    : NodeContribution(std::move(api), view)
    , m_view(std::move(view))
    , m_model(model)
    , m_context(std::move(context))
    , m_keys(keys)
    , m_actions(std::move(actions))
    , m_identity(model, keys.identity, kind)
    , m_isDefined(keys.isDefined, false, model)
    , m_pose(keys.pose, kSixZeros, model, KeyRule().heldWhileTaught(keys.isDefined))
    , m_joints(keys.joints, kSixZeros, model, KeyRule().heldWhileTaught(keys.isDefined))
    , m_tcpOffset(keys.tcpOffset, kSixZeros, model, KeyRule::screenOnly())
    , m_inverse("inverseSolutionOfCoordinateSystem", "0", model, FeatureInverseText::rule())
    , m_movelAcc(keys.movelAcc, kDefaultLinearAcc, model, KeyRule::acceleration())
    , m_movelSpeed(keys.movelSpeed, kDefaultLinearSpeed, model, KeyRule::speed())
    , m_movelBlend(keys.movelBlend, 0.0, model, blendRule(keys))
    , m_movelTime(keys.movelTime, 0.0, model, KeyRule::time())
    , m_movejAcc(keys.movejAcc, kDefaultJointAcc, model, KeyRule::acceleration())
    , m_movejSpeed(keys.movejSpeed, kDefaultJointSpeed, model, KeyRule::speed())
    , m_movejBlend(keys.movejBlend, 0.0, model, blendRule(keys))
    , m_movejTime(keys.movejTime, 0.0, model, KeyRule::time())
    , m_pbnMovejSelect("pbnMovejSelect", true, model)
    , m_pbnMovelSelect("pbnMovelSelect", false, model, KeyRule::screenOnly())
    , m_rdoMovelSpeed("rdoMovelSpeedIsClicked", true, model, KeyRule::screenOnly())
    , m_rdoMovejSpeed("rdoMovejSpeedIsClicked", true, model, KeyRule::screenOnly())
    , m_rdoMovelTime("rdoMovelTimeIsClicked", false, model)
    , m_rdoMovejTime("rdoMovejTimeIsClicked", false, model)
    , m_rdoMovelStop(keys.rdoMovelStop, true, model, KeyRule::screenOnly())
    , m_rdoMovejStop(keys.rdoMovejStop, true, model, KeyRule::screenOnly())
    , m_rdoMovelBlend(keys.rdoMovelBlend, false, model, KeyRule::screenOnly())
    , m_rdoMovejBlend(keys.rdoMovejBlend, false, model, KeyRule::screenOnly())
    , m_pbnMovelToPointEnable("pbnMovelToPointEnable", false, model, KeyRule::screenOnly())
    , m_pbnMovejToPointEnable("pbnMovejToPointEnable", false, model, KeyRule::screenOnly())
{
    // New or loaded alike: the basic name follows the language in use and a
    // title the plug-in built follows the number.
    m_identity.refreshNames();
    if (m_view)
        m_view->updatePixmap(nullptr);
}

SinglePointMoveContribution::~SinglePointMoveContribution() = default;

std::string SinglePointMoveContribution::whyNotDefined()
{
    // Judged from the taught flag together with the pose and joint lists; the tool offset and the
    // feature text take no part.
    return TaughtPointLists::problem(m_isDefined, {&m_pose, &m_joints});
}

void SinglePointMoveContribution::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    // m_pbnMovejSelect alone decides the move type; m_pbnMovelSelect is its mirror for the screen.
    // The point's own move comes before its children, which are written even when the move is left
    // out.
    moveNormalScript(writer, m_pbnMovejSelect ? MoveNode::MOVE_J : MoveNode::MOVE_L);
    writer->writeChildren();
}

void SinglePointMoveContribution::moveNormalScript(
    std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, ConfigType type)
{
    const auto root = getWeldProgramRoot();
    if (!root) {
        qWarning().noquote() << "{weld}" << QString::fromStdString(getTitle())
                             << "stands outside a weld program: its move is left out of the script";
        return;
    }
    const int kind = static_cast<int>(type);
    // A time is passed only while time is selected: with speed selected, a stored time of 3 stays
    // stored but goes out as 0.0. The blend radius goes out as stored without a look at the stop
    // and blend flags, so a stop needs a radius of 0.
    const PointMoveScript::Motion motion = isLinear(type)
        ? PointMoveScript::Motion{kind, m_movelAcc, m_movelSpeed, m_movelBlend, m_rdoMovelTime ? m_movelTime : 0.0}
        : PointMoveScript::Motion{kind, m_movejAcc, m_movejSpeed, m_movejBlend, m_rdoMovejTime ? m_movejTime : 0.0};
    PointMoveScript::writePoint(*writer, *root, m_identity.scriptVariableBase(), m_pose, m_joints,
        QString::fromStdString(m_inverse), motion, getTitle());
}

// --- recorded setters --------------------------------------------------------

void SinglePointMoveContribution::setAcc(ConfigType type, double value)
{
    auto* self = this;
    // Reduced to a bool before recording, so each type that isLinear() rejects changes the joint
    // value.
    const bool linear = isLinear(type);
    record(m_actions.acc, [self, linear, value]() {
        if (linear)
            self->m_movelAcc = value;
        else
            self->m_movejAcc = value;
    });
}

// Changes the number only; whether a time goes out along with it depends on setRdoSpeedSelect().
void SinglePointMoveContribution::setSpeed(ConfigType type, double value)
{
    auto* self = this;
    const bool linear = isLinear(type);
    record(m_actions.speed, [self, linear, value]() {
        if (linear)
            self->m_movelSpeed = value;
        else
            self->m_movejSpeed = value;
    });
}

void SinglePointMoveContribution::setBlend(ConfigType type, double value)
{
    // Points without a blend action ignore the call: nothing is recorded or changed.
    if (m_actions.blend.empty())
        return;
    auto* self = this;
    const bool linear = isLinear(type);
    record(m_actions.blend, [self, linear, value]() {
        if (linear)
            self->m_movelBlend = value;
        else
            self->m_movejBlend = value;
    });
}

// Writes both flags so that exactly one is set. Selecting linear with true and selecting joint
// with false end the same way: m_pbnMovelSelect true, m_pbnMovejSelect false.
void SinglePointMoveContribution::setPbnMoveType(ConfigType type, bool flag)
{
    auto* self = this;
    const bool linear = isLinear(type);
    record(m_actions.moveType, [self, linear, flag]() {
        if (linear) {
            self->m_pbnMovelSelect = flag;
            self->m_pbnMovejSelect = !flag;
        } else {
            self->m_pbnMovejSelect = flag;
            self->m_pbnMovelSelect = !flag;
        }
    });
}

// True selects speed and false selects time, for the given move type only; the other type keeps
// its own choice.
void SinglePointMoveContribution::setRdoSpeedSelect(ConfigType type, bool flag)
{
    if (m_actions.speedSelect.empty())
        return;
    auto* self = this;
    const bool linear = isLinear(type);
    record(m_actions.speedSelect, [self, linear, flag]() {
        if (linear) {
            self->m_rdoMovelSpeed = flag;
            self->m_rdoMovelTime = !flag;
        } else {
            self->m_rdoMovejSpeed = flag;
            self->m_rdoMovejTime = !flag;
        }
    });
}

// Keeps stop and blend opposite to each other and leaves the radius alone. Passing false has the
// same effect on the flags as setRdoBlend() with true, but is recorded under the stop action's
// name.
void SinglePointMoveContribution::setRdoStop(ConfigType type, bool flag)
{
    if (!hasStopBlendChoice())
        return;
    auto* self = this;
    const bool linear = isLinear(type);
    record(m_actions.stopSelect, [self, linear, flag]() {
        if (linear) {
            self->m_rdoMovelStop = flag;
            self->m_rdoMovelBlend = !flag;
        } else {
            self->m_rdoMovejStop = flag;
            self->m_rdoMovejBlend = !flag;
        }
    });
}

// The counterpart of setRdoStop(): it writes the same two flags with the values swapped.
void SinglePointMoveContribution::setRdoBlend(ConfigType type, bool flag)
{
    if (!hasStopBlendChoice())
        return;
    auto* self = this;
    const bool linear = isLinear(type);
    record(m_actions.blendSelect, [self, linear, flag]() {
        if (linear) {
            self->m_rdoMovelStop = !flag;
            self->m_rdoMovelBlend = flag;
        } else {
            self->m_rdoMovejStop = !flag;
            self->m_rdoMovejBlend = flag;
        }
    });
}

void SinglePointMoveContribution::setShowName(std::string name)
{
    auto* self = this;
    record(m_actions.showName, [self, name]() { self->m_identity.rename(name); });
}

void SinglePointMoveContribution::setPose(
    const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset)
{
    auto* self = this;
    // All three lists travel in one step, so pose, joints and tool offset change together and come
    // from the same teaching.
    record(m_actions.pose, [self, pose, joints, tcpOffset]() {
        self->m_pose = pose;
        self->m_joints = joints;
        self->m_tcpOffset = tcpOffset;
        // The feature the root uses now is the one the pose was taught in.
        if (!self->m_node.teach(self->m_inverse, self->getTitle())) {
            // The new numbers stay stored, but the point no longer counts as taught. The two
            // move-to-point flags keep their earlier values.
            self->m_isDefined = false;
            return;
        }
        self->m_pbnMovejToPointEnable = true;
        self->m_pbnMovelToPointEnable = true;
        // Set last, once the lists and the feature text are in place.
        self->m_isDefined = true;
    });
}

// --- queries -------------------------------------------------------------------

std::vector<double> SinglePointMoveContribution::getRunningPose()
{
    // Worked out anew at each call from the stored pose and the feature text that setPose() had
    // filled in; nothing is cached here.
    return m_node.runningPose(m_inverse, m_pose);
}

std::vector<double> SinglePointMoveContribution::getRunningJointAngle()
{
    return m_node.runningJoints(m_inverse, m_pose, m_joints);
}

QStringList SinglePointMoveContribution::siblingTitlesOfKind()
{
    // Siblings are matched by display name, the same criterion numberAmong() uses to collect their
    // numbers.
    return m_node.siblingTitlesNaming(displayName());
}

double SinglePointMoveContribution::acceleration(ConfigType type) const
{
    // Linear and joint moves have separate values, so switching the type brings back the numbers
    // last set for it.
    return isLinear(type) ? m_movelAcc : m_movejAcc;
}

double SinglePointMoveContribution::speed(ConfigType type) const
{
    return isLinear(type) ? m_movelSpeed : m_movejSpeed;
}

double SinglePointMoveContribution::blend(ConfigType type) const
{
    return isLinear(type) ? m_movelBlend : m_movejBlend;
}

bool SinglePointMoveContribution::speedSelected(ConfigType type) const
{
    // The choice is kept per move type: picking time for the joint move leaves the linear move on
    // speed.
    return isLinear(type) ? m_rdoMovelSpeed : m_rdoMovejSpeed;
}

bool SinglePointMoveContribution::stopSelected(ConfigType type) const
{
    return isLinear(type) ? m_rdoMovelStop : m_rdoMovejStop;
}

bool SinglePointMoveContribution::blendSelected(ConfigType type) const
{
    return isLinear(type) ? m_rdoMovelBlend : m_rdoMovejBlend;
}

// --- helpers of the add operations ----------------------------------------------

void SinglePointMoveContribution::numberAmong(const std::shared_ptr<tesk::velk_scope::ProgramNode>& node,
    const std::shared_ptr<tesk::velk_scope::TreeNode>& parent) const
{
    // The numbers collected are those of children with this node's display name, so the new node
    // should be of the same kind and not yet a child of parent. Without a parent it gets no
    // number.
    if (parent)
        NodeNumbering::numberNewNode(node, NodeNumbering::numbersOf(parent->getChildren(), displayName()));
}
