#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/waypoint_node.h>

#include "foundation/feature_inverse_text.h"
#include "foundation/weld_common_datatype.h"
#include "program_common/move_enumeration_texts.h"
#include "program_common/node_contribution.h"
#include "program_common/node_identity.h"
#include "program_common/numbered_node.h"

// What a spot point and a transition point share: one taught pose with its
// blend and motion choice and their names. Both store it under the
// same keys, so either reads a copy of the other's settings.
class WaypointContribution : public NodeContribution, public NumberedNode
{
public:
    std::string getTitle() override { return m_identity.title(); }
    // Taught, and its lists as a move takes them.
    std::string whyNotDefined() override;
    // Its point alone, as its screen shows it: a spot may be refused for
    // what it welds with once its point is taught.
    bool pointTaught();

    // Edits, one undo step each.
    void setBlendRadius(const double& value);
    void setRadioButtonBlendType(tesk::velk_scope::WaypointNode::BlendType type);
    void setRadioButtonMotionType(tesk::velk_scope::WaypointNode::MotionType type);
    void setNodeName(const std::string& name);
    // A pose that cannot be placed in the root's feature leaves the point
    // undefined rather than running with the feature it was taught in before.
    void setNodePose(
        const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset);

    // Where the running program takes the robot: the stored pose mapped
    // through the root's feature, and joint angles for it. Empty without a
    // weld program root or when the controller cannot answer.
    std::vector<double> getRunningPose();
    std::vector<double> getRunningJointAngle();

    // The number an add command gives a new node; the title follows.
    void setNumber(short number) override { m_identity.setNumber(number); }
    // Basic name and title rebuilt (the screen does it when it opens).
    void refreshNames() { m_identity.refreshNames(); }
    const NodeIdentity& identity() const { return m_identity; }
    std::shared_ptr<tesk::velk_scope::TreeNode> getCurrentParentTreeNode() const { return m_node.parentTreeNode(); }

protected:
    template <typename View>
    WaypointContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, const std::shared_ptr<View>& view,
        const std::shared_ptr<tesk::velk_scope::DataModel>& model,
        weld_common_datatype::weld_node_management::WeldNodeType kind,
        tesk::velk_scope::WaypointNode::MotionType defaultMotion)
        : NodeContribution(std::move(api), view)
        , m_identity(model, {"nodeName", "nodeGussNumberName", "nodeBasicName"}, kind)
        , nodeReachable("nodeReachable", false, model, KeyRule::screenOnly())
        , nodeIsDefined("nodeIsDefined", false, model)
        , nodePose("nodePose", std::vector<double>(6, 0.0), model, KeyRule().heldWhileTaught("nodeIsDefined"))
        , nodeJoints("nodeJoints", std::vector<double>(6, 0.0), model, KeyRule().heldWhileTaught("nodeIsDefined"))
        , nodeTcpOffset("nodeTcpOffset", std::vector<double>(6, 0.0), model, KeyRule::screenOnly())
        , inverseSolutionOfCoordinateSystem("inverseSolutionOfCoordinateSystem", "0", model, FeatureInverseText::rule())
        , blendType("blendType", to_string(tesk::velk_scope::WaypointNode::NO_BLEND), model,
              KeyRule::oneOf({"NO_BLEND", "SHARED_BLEND", "WAYPOINT_BLEND"}))
        // Which speed radio the screen shows; the move type decides the move.
        , motionType("motionType", to_string(defaultMotion), model, KeyRule::screenOnly())
        // The blend radius field takes 0.5 mm to 1 m.
        , blendRadius("blendRadius", 0.02, model, KeyRule::between(0, 1))
        , cartesianSpeed("cartesianSpeed", 0.25, model, KeyRule::speed())
        , cartesianAcceleration("cartesianAcceleration", 1.2, model, KeyRule::acceleration())
    { }

    NodeIdentity m_identity;

public:
    // The settings both kinds hold; the screens read them directly.
    Attribute<bool> nodeReachable;
    Attribute<bool> nodeIsDefined;
    Attribute<std::vector<double>> nodePose;
    Attribute<std::vector<double>> nodeJoints;
    Attribute<std::vector<double>> nodeTcpOffset;
    Attribute<std::string> inverseSolutionOfCoordinateSystem;
    Attribute<std::string> blendType;
    Attribute<std::string> motionType;
    Attribute<double> blendRadius;
    Attribute<double> cartesianSpeed;
    Attribute<double> cartesianAcceleration;
};
