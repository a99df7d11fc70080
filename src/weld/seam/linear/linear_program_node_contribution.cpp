/*
 * Holds the stored settings of a straight seam segment and turns the user's edits into recorded
 * changes. The constructor binds the attributes to one shared data model, with their defaults and
 * rules, and then refreshes the names. The setters and insertions put their writes inside
 * record(), so an edit of several keys such as setPose stays one step. whyNotDefined checks the
 * end point first and then the weave, and the remaining lookups ask m_node about the tree around
 * the segment.
 */
#include "seam/linear/linear_program_node_contribution.h"

#include <QDebug>

#include <velk_scope/undo_redo_manager.h>

#include "foundation/feature_inverse_text.h"
#include "foundation/shown_text.h"
#include "installation/weld_installation_node.h"
#include "program_common/arc_owner.h"
#include "program_common/taught_point_lists.h"
#include "program_common/weld_root_poses.h"
#include "seam/linear/linear_program_node_view.h"
#include "seam/seam_insertion.h"

using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {
// Default of the pose, joint and offset lists: six values, so that code indexing the six
// components finds them before a point is taught.
const std::vector<double> kSixZeros(6, 0.0);
} // namespace

// The base class receives its copy of view before m_view takes the pointer by move. Members are
// initialised in the order the class declares them, so m_model has to stay ahead of m_identity and
// the attributes, which are built on it.
LinearProgramNodeContribution::LinearProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
    std::shared_ptr<LinearProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_model(std::move(model))
    , m_view(std::move(view))
    , m_context(std::move(context))
    , m_identity(m_model, {"nodeName", "nodeGussNumberName", "nodeBasicName"}, WeldNodeType::LINEAR_NODE)
    , isSuppress("isSuppress", false, m_model)
    , nodeIsDefine("nodeIsDefine", false, m_model)
    , nodeGussNumberName("nodeGussNumberName", 0, m_model, KeyRule::nodeNumber())
    , nodeName("nodeName", "Linear_0", m_model)
    , nodeBasicName("nodeBasicName", "Linear", m_model)
    // 1 and 2 leave out two weave lines, any other value writes them: no
    // screen writes it.
    , linearWeaveType("linearWeaveType", 0, m_model)
    , linearWeldTrackType("linearWeldTrackType", 0, m_model, KeyRule::between(0, 2).unscripted())
    , editEndPosition("editEndPosition", true, m_model, KeyRule::screenOnly())
    , endPositionReachable("endPositionReachable", false, m_model, KeyRule::screenOnly())
    , endPose("endPose", kSixZeros, m_model, KeyRule().heldWhileTaught("nodeIsDefine"))
    , endJoints("endJoints", kSixZeros, m_model, KeyRule().heldWhileTaught("nodeIsDefine"))
    , endTcpOffset("endTcpOffset", kSixZeros, m_model, KeyRule::screenOnly())
    , inverseSolutionOfCoordinateSystem("inverseSolutionOfCoordinateSystem", "0", m_model, FeatureInverseText::rule())
    , motionTime("motionTime", 0.0, m_model, KeyRule::time().unscripted())
    // In millimetres: the radius field takes 0 to 1000 mm.
    , blendRadius("blendRadius", 20.0, m_model, KeyRule::between(0, 1000))
    // The seam moves at its process row's speed.
    , cartesianSpeed("cartesianSpeed", 0.25, m_model, KeyRule::speed().unscripted())
    , cartesianAcceleration("cartesianAcceleration", 1.2, m_model, KeyRule::acceleration().unscripted())
    , configType("configType", 0, m_model, KeyRule::between(0, 1).unscripted())
    // 0 stops at the end point, any other value blends.
    , blendType("blendType", 0, m_model)
    , diagramIndex("diagramIndex", 0, m_model, KeyRule::between(0, 1).unscripted())
    , motionType("motionType", 0, m_model, KeyRule::screenOnly())
{
    // New or loaded alike: the basic name follows the language, the title
    // the number, unless the user named the node.
    m_identity.refreshNames();
}

LinearProgramNodeContribution::~LinearProgramNodeContribution() = default;

std::string LinearProgramNodeContribution::getTitle()
{
    return ShownText::of(nodeName);
}

std::string LinearProgramNodeContribution::whyNotDefined()
{
    // The end point comes first because a computed weave is worked out from it: an untaught point
    // is reported as such and not as a weave that fails.
    if (std::string why = TaughtPointLists::problem(nodeIsDefine, {&endPose, &endJoints}, "its end point");
        !why.empty())
        return why;
    // A taught segment whose weave cannot be computed is not ready to run.
    // The screen shows the problem as a sentence; after the node's title it
    // is a clause.
    QString problem = weaveProblem();
    // "The start or end pose of the weave cannot be computed." becomes "the start or end pose of
    // the weave cannot be computed". Only one full stop is removed.
    if (problem.endsWith(QLatin1Char('.')))
        problem.chop(1);
    // An empty text has no first character to change, and it must stay empty because that means
    // the node is ready.
    if (!problem.isEmpty())
        problem[0] = problem[0].toLower();
    return problem.toStdString();
}

// Here and in the setters below, the lambda captures the value by copy, so the recorded change
// does not depend on the caller's reference.
void LinearProgramNodeContribution::setConfigType(const short& type)
{
    record("set_configType", [this, type] { configType = type; });
}

void LinearProgramNodeContribution::setBlendType(const short& type)
{
    record("set_blendType", [this, type] { blendType = type; });
}

void LinearProgramNodeContribution::setDiagramIndex(const short& index)
{
    record("set_diagramIndex", [this, index] { diagramIndex = index; });
}

void LinearProgramNodeContribution::setMotionType(const short& type)
{
    record("set_motionType", [this, type] { motionType = type; });
}

void LinearProgramNodeContribution::setCartesianSpeed(const double& speed)
{
    record("set_cartesian_speed", [this, speed] { cartesianSpeed = speed; });
}

void LinearProgramNodeContribution::setCartesianAcceleration(const double& acceleration)
{
    record("set_cartersian_acceleration", [this, acceleration] { cartesianAcceleration = acceleration; });
}

void LinearProgramNodeContribution::setMotionTime(const double& time)
{
    record("set_motionTime", [this, time] { motionTime = time; });
}

// Stored in millimetres as given; moveNormalScript divides by 1000 when it writes the move.
void LinearProgramNodeContribution::setBlendRadius(const double& millimetres)
{
    record("set_blendRadius", [this, millimetres] { blendRadius = millimetres; });
}

void LinearProgramNodeContribution::setEndPositionReachable(bool reachable)
{
    record("set_endPositionReachable", [this, reachable] { endPositionReachable = reachable; });
}

// Writes the node's own key. The weave that is actually welded comes from craft_weave in the weld
// start's process row.
void LinearProgramNodeContribution::setLinearWeaveType(weld_common_datatype::welder_move::WeaveType type)
{
    record("set_linearWeaveType", [this, type] { linearWeaveType = static_cast<int>(type); });
}

void LinearProgramNodeContribution::setLinearWeldTrackType(weld_common_datatype::welder_move::WeldTrackType type)
{
    record("set_linearTrackType", [this, type] { linearWeldTrackType = static_cast<int>(type); });
}

// Renaming goes through the identity and not straight to nodeName, because the identity also looks
// after the number and basic name that make up the title.
void LinearProgramNodeContribution::setNodeName(const std::string& name)
{
    record("linear_show_name_update", [this, name] { m_identity.rename(name); });
}

// Stores a newly taught end point as one step, so undoing it cannot leave the pose of one teaching
// with the joints of another.
void LinearProgramNodeContribution::setPose(const Pose& pose, const Pose& joints, const Pose& tcpOffset)
{
    record("set_pose", [this, pose, joints, tcpOffset] {
        endPose = pose;
        endJoints = joints;
        endTcpOffset = tcpOffset;
        // The flag follows the three lists, so on a first teaching it does not turn true over the
        // default zeros. It takes the result of teach and is not simply set to true.
        nodeIsDefine = m_node.teach(inverseSolutionOfCoordinateSystem, getTitle());
        // Read back from the flag just stored, so a teaching that did not succeed also marks the
        // position as not reachable.
        endPositionReachable = bool(nodeIsDefine);
    });
}

void LinearProgramNodeContribution::addNewLinear()
{
    record("add_new_linear", [this] { SeamInsertion::insertSegmentAfter(m_node, SeamInsertion::Segment::Linear); });
}

void LinearProgramNodeContribution::addNewCircular()
{
    record("add_new_circular", [this] { SeamInsertion::insertSegmentAfter(m_node, SeamInsertion::Segment::Circular); });
}

void LinearProgramNodeContribution::addNewBind()
{
    record("add_new_bind", [this] { SeamInsertion::insertBindPairAfter(m_node); });
}

// Passes the feature text stored with the point along with the pose, since the six numbers mean
// nothing without the feature they belong to.
LinearProgramNodeContribution::Pose LinearProgramNodeContribution::getRunningPose()
{
    return m_node.runningPose(inverseSolutionOfCoordinateSystem, endPose);
}

QList<QString> LinearProgramNodeContribution::getExistLinearName()
{
    // The segments beside this one, under whatever holds it.
    return m_node.siblingTitlesOf<LinearProgramNodeContribution>();
}

int LinearProgramNodeContribution::getNodeInWeldStartTreeId(std::string name)
{
    const auto start = m_node.above<ArcOwner>();
    return start ? start->getNodeInWeldStartTreeId(name) : 0;
}
