/*
 * Records the edits of a taught point, each setter as one named step, and answers where the point
 * lies when the program runs. Teaching stores the lists and the feature's inverse together; the
 * running pose and joints are worked out from those stored values at each call.
 */
#include "program_common/waypoint_contribution.h"

#include "program_common/taught_point_lists.h"

std::string WaypointContribution::whyNotDefined()
{
    return TaughtPointLists::problem(nodeIsDefined, {&nodePose, &nodeJoints});
}

bool WaypointContribution::pointTaught()
{
    // The qualified call bypasses overrides, so reasons a derived node adds to whyNotDefined() do
    // not count here.
    return WaypointContribution::whyNotDefined().empty();
}

void WaypointContribution::setBlendRadius(const double& value)
{
    m_node.record("set_blend_radius", [this, value] { blendRadius = value; });
}

void WaypointContribution::setRadioButtonBlendType(tesk::velk_scope::WaypointNode::BlendType type)
{
    m_node.record("set_blend_type", [this, type] { blendType = to_string(type); });
}

void WaypointContribution::setRadioButtonMotionType(tesk::velk_scope::WaypointNode::MotionType type)
{
    m_node.record("set_motion_type", [this, type] { motionType = to_string(type); });
}

void WaypointContribution::setNodeName(const std::string& name)
{
    m_node.record("set_node_name", [this, name] { m_identity.rename(name); });
}

void WaypointContribution::setNodePose(
    const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset)
{
    m_node.record("set_node_pose", [this, pose, joints, tcpOffset] {
        nodePose = pose;
        nodeJoints = joints;
        nodeTcpOffset = tcpOffset;
        // The lists are already stored when teach() answers. On failure both flags turn false,
        // even for a point that was defined before, and whyNotDefined() then reports it as not
        // taught.
        const bool placed = m_node.teach(inverseSolutionOfCoordinateSystem, getTitle());
        nodeIsDefined = placed;
        nodeReachable = placed;
    });
}

std::vector<double> WaypointContribution::getRunningPose()
{
    return m_node.runningPose(inverseSolutionOfCoordinateSystem, nodePose);
}

std::vector<double> WaypointContribution::getRunningJointAngle()
{
    return m_node.runningJoints(inverseSolutionOfCoordinateSystem, nodePose, nodeJoints);
}
