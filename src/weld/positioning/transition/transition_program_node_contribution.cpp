#include "positioning/transition/transition_program_node_contribution.h"

#include <QDebug>
#include <QString>

#include "foundation/service_type_name.h"
#include "positioning/transition/move_enumeration_texts.h"
#include "positioning/transition/transition_program_node_service.h"
#include "positioning/transition/transition_program_node_view.h"
#include "program_common/point_move_script.h"
#include "program_common/script_lines.h"
#include "program_common/weld_root_poses.h"
#include "spot/common/neighbour_node_adder.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot/spot_program_node_service.h"

using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {
const std::vector<double> kSixZeros(6, 0.0);
constexpr double kDefaultJointSpeed = 1.0471975511965976; // 60 °/s
constexpr double kDefaultJointAcceleration = 1.3962634015954636; // 80 °/s²
} // namespace

TransitionProgramNodeContribution::TransitionProgramNodeContribution(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<TransitionProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_view(std::move(view))
    , m_model(model)
    , m_context(std::move(context))
    , m_identity(model, {"nodeName", "nodeGussNumberName", "nodeBasicName"}, WeldNodeType::TRANSITION_NODE)
    , nodeReachable("nodeReachable", false, model)
    , nodeIsDefined("nodeIsDefined", false, model)
    , nodePose("nodePose", kSixZeros, model)
    , nodeJoints("nodeJoints", kSixZeros, model)
    , nodeTcpOffset("nodeTcpOffset", kSixZeros, model)
    , inverseSolutionOfCoordinateSystem("inverseSolutionOfCoordinateSystem", "0", model)
    , motionMethod("motionMethod", to_string(tesk::velk_scope::MoveNode::MOVE_J), model)
    , blendType("blendType", to_string(tesk::velk_scope::WaypointNode::NO_BLEND), model)
    , motionType("motionType", to_string(tesk::velk_scope::WaypointNode::JOINT_MOTION), model)
    , blendRadius("blendRadius", 0.02, model)
    , cartesianSpeed("cartesianSpeed", 0.25, model)
    , jointSpeed("jointSpeed", kDefaultJointSpeed, model)
    , cartesianAcceleration("cartesianAcceleration", 1.2, model)
    , jointAcceleration("jointAcceleration", kDefaultJointAcceleration, model)
{
    m_identity.refreshNames();
    if (m_view)
        m_view->updatePixmap(nullptr);
}

TransitionProgramNodeContribution::~TransitionProgramNodeContribution() = default;

std::string TransitionProgramNodeContribution::getTitle()
{
    return m_identity.title();
}

bool TransitionProgramNodeContribution::isDefined()
{
    return nodeIsDefined;
}

void TransitionProgramNodeContribution::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    const bool joint = std::string(motionMethod) == "MOVE_J";
    moveNormalScript(writer, joint ? tesk::velk_scope::MoveNode::MOVE_J : tesk::velk_scope::MoveNode::MOVE_L);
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
    const bool joint = kind == tesk::velk_scope::MoveNode::MOVE_J;
    // Stopping at the point means the move ends there: no blend radius.
    const PointMoveScript::Motion motion{kind, joint ? jointAcceleration : cartesianAcceleration,
        joint ? jointSpeed : cartesianSpeed, std::string(blendType) == "NO_BLEND" ? 0.0 : double(blendRadius)};

    ScriptLines::append(*writer,
        PointMoveScript::pointLines(*root, m_identity.scriptVariableBase(), nodePose, nodeJoints,
            QString::fromStdString(inverseSolutionOfCoordinateSystem), motion));
}

std::vector<double> TransitionProgramNodeContribution::getRunningPose()
{
    return m_node.runningPose(inverseSolutionOfCoordinateSystem, nodePose);
}

std::vector<double> TransitionProgramNodeContribution::getRunningJointAngle()
{
    return m_node.runningJoints(inverseSolutionOfCoordinateSystem, nodePose, nodeJoints);
}

void TransitionProgramNodeContribution::setSpeed(ConfigType method, const double& value)
{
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

void TransitionProgramNodeContribution::setBlendRadius(const double& value)
{
    m_node.record("set_blend_radius", [this, value] { blendRadius = value; });
}

void TransitionProgramNodeContribution::setPushButtonMotionMethod(ConfigType method)
{
    m_node.record("set_node_motionMethod", [this, method] {
        if (method == tesk::velk_scope::MoveNode::MOVE_J || method == tesk::velk_scope::MoveNode::MOVE_L)
            motionMethod = to_string(method);
    });
}

void TransitionProgramNodeContribution::setRadioButtonBlendType(tesk::velk_scope::WaypointNode::BlendType type)
{
    m_node.record("set_blend_type", [this, type] { blendType = to_string(type); });
}

void TransitionProgramNodeContribution::setRadioButtonMotionType(tesk::velk_scope::WaypointNode::MotionType type)
{
    m_node.record("set_motion_type", [this, type] { motionType = to_string(type); });
}

void TransitionProgramNodeContribution::setNodeName(const std::string& name)
{
    m_node.record("set_node_name", [this, name] { m_identity.rename(name); });
}

void TransitionProgramNodeContribution::setNodePose(
    const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset)
{
    m_node.record("set_node_pose", [this, pose, joints, tcpOffset] {
        nodePose = pose;
        nodeJoints = joints;
        nodeTcpOffset = tcpOffset;
        if (!m_node.teach(inverseSolutionOfCoordinateSystem, getTitle())) {
            // The new pose cannot be placed: it must not run with the old feature.
            nodeIsDefined = false;
            nodeReachable = false;
            return;
        }
        nodeIsDefined = true;
        nodeReachable = true;
    });
}

void TransitionProgramNodeContribution::addCurrentNode()
{
    m_node.record("add_transition", [this] {
        NeighbourNodeAdder::addNumberedAfter<TransitionProgramNodeContribution>(
            m_node, serviceTypeName<TransitionProgramNodeService>(), NeighbourNodeAdder::transitionName(), false);
    });
}

void TransitionProgramNodeContribution::addSpotNode()
{
    m_node.record("add_spot_point", [this] {
        NeighbourNodeAdder::addNumberedAfter<SpotProgramNodeContribution>(
            m_node, serviceTypeName<SpotProgramNodeService>(), NeighbourNodeAdder::spotName(), true);
    });
}

void TransitionProgramNodeContribution::setNumber(short number)
{
    m_identity.setNumber(number);
}

void TransitionProgramNodeContribution::refreshNames()
{
    m_identity.refreshNames();
}

std::shared_ptr<tesk::velk_scope::TreeNode> TransitionProgramNodeContribution::getcurrentParentTreeNode() const
{
    return m_node.parentTreeNode();
}

std::shared_ptr<tesk::velk_scope::TreeNode> TransitionProgramNodeContribution::getCurrentParentTreeNode() const
{
    return m_node.parentTreeNode();
}
