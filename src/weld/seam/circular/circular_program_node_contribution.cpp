/*
 * Holds a circular seam segment's via and end points, motion choices and names as attributes over
 * the node's data model, and applies the screen's edits to them. Most setters wrap their write in
 * record; setPose and the one-argument setMoveToPointEnabled write directly and rely on the
 * caller's record. Teaching each point sets its access flag, and the node becomes defined once
 * both flags are on, after which whyNotDefined looks at the two poses themselves. New neighbours
 * are placed by SeamInsertion.
 */
#include "seam/circular/circular_program_node_contribution.h"

#include <QDebug>

#include <velk_scope/undo_redo_manager.h>

#include "foundation/feature_inverse_text.h"
#include "foundation/shown_text.h"
#include "installation/weld_installation_node.h"
#include "program_common/taught_point_lists.h"
#include "program_common/weld_root_poses.h"
#include "seam/circular/circular_program_node_view.h"
#include "seam/seam_insertion.h"

using weld_common_datatype::weld_node_management::WeldNodeType;
using weld_common_datatype::welder_move::END_POINT;

namespace {
// The default of each pose, joint and tool offset vector, so an untaught point still has six
// entries.
const std::vector<double> kSixZeros(6, 0.0);
} // namespace

// Members are built in the order the header declares them. m_model must stay ahead of m_identity
// and the attributes, which take it from the member because the model parameter is empty once
// moved from. The view goes to the base as a copy before it is moved into m_view.
CircularProgramNodeContribution::CircularProgramNodeContribution(
    std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<CircularProgramNodeView> view,
    std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_model(std::move(model))
    , m_view(std::move(view))
    , m_context(std::move(context))
    , m_identity(m_model, {"nodeName", "nodeGussNumberName", "nodeBasicName"}, WeldNodeType::CIRCULAR_NODE)
    , isSuppress("isSuppress", false, m_model)
    , nodeIsDefine("nodeIsDefine", false, m_model)
    , nodeGussNumberName("nodeGussNumberName", 0, m_model, KeyRule::nodeNumber())
    , nodeName("nodeName", "Circular_0", m_model)
    , nodeBasicName("nodeBasicName", "Circular", m_model)
    // The weave comes from the weld start's process row.
    , circleWeaveType("circleWeaveType", 0, m_model, KeyRule::between(0, 4).unscripted())
    , circleWeldTrackType("circleWeldTrackType", 0, m_model, KeyRule::between(0, 2).unscripted())
    , viaPositionAccess("viaPositionAccess", false, m_model, KeyRule::screenOnly())
    , endPositionAccess("endPositionAccess", false, m_model, KeyRule::screenOnly())
    , viaPose("viaPose", kSixZeros, m_model, KeyRule().heldWhileTaught("nodeIsDefine"))
    , viaJoints("viaJoints", kSixZeros, m_model, KeyRule::screenOnly())
    , viaTcpOffset("viaTcpOffset", kSixZeros, m_model, KeyRule::screenOnly())
    , endPose("endPose", kSixZeros, m_model, KeyRule().heldWhileTaught("nodeIsDefine"))
    , endJoints("endJoints", kSixZeros, m_model, KeyRule::screenOnly())
    , endTcpOffset("endTcpOffset", kSixZeros, m_model, KeyRule::screenOnly())
    , motionTime("motionTime", 0.0, m_model, KeyRule::time())
    // In millimetres: the radius field takes 0 to 1000 mm.
    , blendRadius("blendRadius", 20.0, m_model, KeyRule::between(0, 1000))
    // The seam moves at its process row's speed.
    , cartesianSpeed("cartesianSpeed", 0.25, m_model, KeyRule::speed().unscripted())
    , cartesianAcceleration("cartesianAcceleration", 1.2, m_model, KeyRule::acceleration().unscripted())
    , firstPointInverseSolutionOfCoordinateSystem(
          "firstPointInverseSolutionOfCoordinateSystem", "0", m_model, FeatureInverseText::rule())
    , secondPointInverseSolutionOfCoordinateSystem(
          "secondPointInverseSolutionOfCoordinateSystem", "0", m_model, FeatureInverseText::rule())
    , configType("configType", 0, m_model, KeyRule::between(0, 1).unscripted())
    , fixCircleType("fixCircleType", false, m_model)
    , fullCircleType("fullCircleType", false, m_model)
    , unconstrainedCircleType("unconstrainedCircleType", true, m_model)
    // 1 blends, any other value stops.
    , circleBlendType("circleBlendType", 0, m_model)
    , diagramIndex("diagramIndex", 0, m_model, KeyRule::between(0, 1).unscripted())
    // 2 moves in the given time, any other value at the row's speed.
    , motionType("motionType", 0, m_model)
    , currentPositionIndex("currentPositionIndex", 0, m_model, KeyRule::between(0, 1).unscripted())
{
    // m_identity is built before the attributes that share its three name keys, so the refresh
    // waits for the body, when those attributes exist.
    m_identity.refreshNames();
}

CircularProgramNodeContribution::~CircularProgramNodeContribution() = default;

std::string CircularProgramNodeContribution::getTitle()
{
    return ShownText::of(nodeName);
}

std::string CircularProgramNodeContribution::whyNotDefined()
{
    if (!nodeIsDefine) {
        const bool via = viaPositionAccess;
        const bool end = endPositionAccess;
        // Equal flags name both points: neither is taught, or both flags are on while nodeIsDefine
        // is still off. With via on and end off, the next line names the end point.
        if (via == end)
            return "its via and end points are not taught";
        return via ? "its end point is not taught" : "its via point is not taught";
    }
    // The script draws the arc through the two poses; the joint angles and
    // tool offsets only the screen reads.
    return TaughtPointLists::problem({&viaPose, &endPose});
}

void CircularProgramNodeContribution::setMoveToPointEnabled(WeldCircularPoint point, bool enabled)
{
    record("set_which_position_enabled", [this, point, enabled] {
        // The two flags are set as opposites, and any point other than END_POINT counts as the via
        // point. END_POINT with true gives end on and via off; END_POINT with false gives the
        // reverse. nodeIsDefine is left as it was.
        const bool end = point == END_POINT;
        viaPositionAccess = end ? !enabled : enabled;
        endPositionAccess = end ? enabled : !enabled;
    });
}

void CircularProgramNodeContribution::setCircleWeaveType(weld_common_datatype::welder_move::WeaveType type)
{
    record("set_circle_weave_type", [this, type] { circleWeaveType = static_cast<int>(type); });
}

void CircularProgramNodeContribution::setCircleWeldTrackType(weld_common_datatype::welder_move::WeldTrackType type)
{
    record("set_circle_weld_track_type", [this, type] { circleWeldTrackType = static_cast<int>(type); });
}

void CircularProgramNodeContribution::setFullCircleType(const bool& full)
{
    // The lambda copies the value out of the reference parameter, so it does not depend on the
    // caller's variable.
    record("set_fullCircleType", [this, full] { fullCircleType = full; });
}

void CircularProgramNodeContribution::setCircleMotionType(const short& type)
{
    record("set_circleMotionType", [this, type] {
        // Keeps these two flags opposite: 1 gives unconstrained, while 0 or 2 gives fixed.
        // fullCircleType is a separate choice and keeps its value.
        unconstrainedCircleType = type == 1;
        fixCircleType = type != 1;
    });
}

void CircularProgramNodeContribution::setConfigType(const short& type)
{
    // The setter does not check the value itself; the range of 0 to 1 stands in the key's rule in
    // the constructor, as do those of the blend radius and the weave type.
    record("set_configType", [this, type] { configType = type; });
}

void CircularProgramNodeContribution::setCircleBlendType(const short& type)
{
    record("set_circleBlendType", [this, type] { circleBlendType = type; });
}

void CircularProgramNodeContribution::setDiagramIndex(const short& index)
{
    record("set_diagramIndex", [this, index] { diagramIndex = index; });
}

void CircularProgramNodeContribution::setMotionType(const short& type)
{
    record("set_motionType", [this, type] { motionType = type; });
}

void CircularProgramNodeContribution::setCartesianSpeed(const double& speed)
{
    record("set_cartesianSpeed", [this, speed] { cartesianSpeed = speed; });
}

void CircularProgramNodeContribution::setCartesianAcceleration(const double& acceleration)
{
    record("set_cartesianAcceleration", [this, acceleration] { cartesianAcceleration = acceleration; });
}

void CircularProgramNodeContribution::setMotionTime(const double& time)
{
    record("set_motionTime", [this, time] { motionTime = time; });
}

void CircularProgramNodeContribution::setBlendRadius(const double& millimetres)
{
    record("set_blendRadius", [this, millimetres] { blendRadius = millimetres; });
}

void CircularProgramNodeContribution::setCurrentPositionIndex(const short& index)
{
    record("set_currentPositionIndex", [this, index] { currentPositionIndex = index; });
}

void CircularProgramNodeContribution::setNodeName(const std::string& name)
{
    // Goes through m_identity, which works on all three name keys, instead of writing nodeName
    // alone.
    record("set_nodeName", [this, name] { m_identity.rename(name); });
}

void CircularProgramNodeContribution::setMoveToPointEnabled(WeldCircularPoint point)
{
    // Turns on one flag and leaves the other alone, unlike the recorded overload, so both points
    // can end up enabled.
    if (point == END_POINT)
        endPositionAccess = true;
    else
        viaPositionAccess = true;
}

void CircularProgramNodeContribution::setPose(
    WeldCircularPoint point, const Pose& pose, const Pose& joints, const Pose& tcpOffset)
{
    // The new pose is stored whatever teach answers, but the answer decides the flags. Teaching
    // via first gives via on and the node undefined; teaching the end then finds via on and
    // defines it. If teach fails when a point is taught again, its flag and nodeIsDefine both go
    // off.
    if (point == END_POINT) {
        endPose = pose;
        endJoints = joints;
        endTcpOffset = tcpOffset;
        const bool known = m_node.teach(secondPointInverseSolutionOfCoordinateSystem, getTitle());
        endPositionAccess = known;
        nodeIsDefine = known && viaPositionAccess;
    } else {
        viaPose = pose;
        viaJoints = joints;
        viaTcpOffset = tcpOffset;
        // The first feature text belongs to the via pose and the second to the end pose. taughtEnd
        // pairs them the same way, so a swap would tie a pose to the wrong feature.
        const bool known = m_node.teach(firstPointInverseSolutionOfCoordinateSystem, getTitle());
        viaPositionAccess = known;
        nodeIsDefine = known && endPositionAccess;
    }
}

void CircularProgramNodeContribution::addNewLinear()
{
    record("add_new_linear", [this] { SeamInsertion::insertSegmentAfter(m_node, SeamInsertion::Segment::Linear); });
}

void CircularProgramNodeContribution::addNewCircular()
{
    record("add_new_circular", [this] { SeamInsertion::insertSegmentAfter(m_node, SeamInsertion::Segment::Circular); });
}

void CircularProgramNodeContribution::addNewBind()
{
    // A gap needs one point to end the arc and another to strike it again, so the pair goes in
    // under a single record.
    record("add_new_bind", [this] { SeamInsertion::insertBindPairAfter(m_node); });
}

CircularProgramNodeContribution::Pose CircularProgramNodeContribution::getRunningPose(Pose pose, std::string inverse)
{
    // The arguments change places here. The caller must pass the feature text stored with that
    // same pose, such as the second one for endPose.
    return m_node.runningPose(inverse, pose);
}

QList<QString> CircularProgramNodeContribution::getExistCircularName()
{
    // The segments beside this one, under whatever holds it.
    return m_node.siblingTitlesOf<CircularProgramNodeContribution>();
}
