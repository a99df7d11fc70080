/*
 * Stores the motion settings of one taught point and writes its move into the program script. The
 * joint speed and acceleration live here, while their linear counterparts, the blend, the pose and
 * the joints are inherited. The text in motionMethod decides which move generateScript asks
 * moveNormalScript for, and that method needs the weld program root to build its lines. Setters
 * and node insertions run inside m_node.record, so each is a named step.
 */
#include "positioning/transition/transition_program_node_contribution.h"

#include <QDebug>
#include <QString>

#include "positioning/transition/transition_program_node_view.h"
#include "program_common/move_enumeration_texts.h"
#include "program_common/neighbour_node_adder.h"
#include "program_common/point_move_script.h"
#include "program_common/script_lines.h"
#include "program_common/weld_root_poses.h"

using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {
// Stored in radians: 60 × π / 180 ≈ 1.0472, and below 80 × π / 180 ≈ 1.3963.
constexpr double kDefaultJointSpeed = 1.0471975511965976; // 60 °/s
constexpr double kDefaultJointAcceleration = 1.3962634015954636; // 80 °/s²
} // namespace

// The base is built before the members, so view is copied to it and moved only into m_view; model
// is not moved because the three settings still need it.
TransitionProgramNodeContribution::TransitionProgramNodeContribution(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<TransitionProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : WaypointContribution(
        std::move(api), view, model, WeldNodeType::TRANSITION_NODE, tesk::velk_scope::WaypointNode::JOINT_MOTION)
    , m_view(std::move(view))
    , m_model(model)
    , m_context(std::move(context))
    , motionMethod(
          "motionMethod", to_string(tesk::velk_scope::MoveNode::MOVE_J), model, KeyRule::oneOf({"MOVE_J", "MOVE_L"}))
    , jointSpeed("jointSpeed", kDefaultJointSpeed, model, KeyRule::speed())
    , jointAcceleration("jointAcceleration", kDefaultJointAcceleration, model, KeyRule::acceleration())
{
    m_identity.refreshNames();
    if (m_view)
        m_view->updatePixmap(nullptr);
}

TransitionProgramNodeContribution::~TransitionProgramNodeContribution() = default;

void TransitionProgramNodeContribution::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    // Any text other than "MOVE_J" is written as a linear move. The default and the setter store
    // what to_string returns, so its spelling has to match this literal.
    const bool joint = std::string(motionMethod) == "MOVE_J";
    moveNormalScript(writer, joint ? tesk::velk_scope::MoveNode::MOVE_J : tesk::velk_scope::MoveNode::MOVE_L);
    // Children are written even if the move was left out for want of a root.
    writer->writeChildren();
}

void TransitionProgramNodeContribution::moveNormalScript(
    std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, ConfigType kind)
{
    const auto root = m_node.weldRoot();
    if (!root) {
        qWarning() << "{weld}" << QString::fromStdString(getTitle())
                   << "is not below a weld program root: its move is not written";
        return;
    }
    // MOVE_J takes the joint pair, any other kind the cartesian one. With blendType "NO_BLEND", a
    // stored radius of 0.02 goes out as 0.0 but stays stored.
    const bool joint = kind == tesk::velk_scope::MoveNode::MOVE_J;
    // Stopping at the point means the move ends there: no blend radius.
    const PointMoveScript::Motion motion{kind, joint ? jointAcceleration : cartesianAcceleration,
        joint ? jointSpeed : cartesianSpeed, std::string(blendType) == "NO_BLEND" ? 0.0 : double(blendRadius)};

    ScriptLines::append(*writer,
        PointMoveScript::pointLines(*root, m_identity.scriptVariableBase(), nodePose, nodeJoints,
            QString::fromStdString(inverseSolutionOfCoordinateSystem), motion));
}

void TransitionProgramNodeContribution::setSpeed(ConfigType method, const double& value)
{
    // Only the given move's value changes: MOVE_L with 0.1 sets cartesianSpeed and leaves
    // jointSpeed alone.
    m_node.record("set_speed", [this, method, value] {
        if (method == tesk::velk_scope::MoveNode::MOVE_J)
            jointSpeed = value;
        else if (method == tesk::velk_scope::MoveNode::MOVE_L)
            cartesianSpeed = value;
    });
}

void TransitionProgramNodeContribution::setAcceleration(ConfigType method, const double& value)
{
    m_node.record("set_acceleration", [this, method, value] {
        if (method == tesk::velk_scope::MoveNode::MOVE_J)
            jointAcceleration = value;
        else if (method == tesk::velk_scope::MoveNode::MOVE_L)
            cartesianAcceleration = value;
    });
}

void TransitionProgramNodeContribution::setPushButtonMotionMethod(ConfigType method)
{
    // Both moves keep their speeds and accelerations, so switching back finds the earlier values.
    m_node.record("set_node_motionMethod", [this, method] {
        if (method == tesk::velk_scope::MoveNode::MOVE_J || method == tesk::velk_scope::MoveNode::MOVE_L)
            motionMethod = to_string(method);
    });
}

void TransitionProgramNodeContribution::addCurrentNode()
{
    // The transition screen looks for this same transitionName() in sibling titles, so both uses
    // must keep one name.
    m_node.record("add_transition",
        [this] { NeighbourNodeAdder::addAfter(m_node, NodeKind::Transition, NeighbourNodeAdder::transitionName()); });
}

void TransitionProgramNodeContribution::addSpotNode()
{
    m_node.record("add_spot_point",
        [this] { NeighbourNodeAdder::addAfter(m_node, NodeKind::Spot, NeighbourNodeAdder::spotName()); });
}
