#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/move_node.h>
#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/script_writer.h>
#include <velk_scope/tree_node.h>
#include <velk_scope/undo_redo_manager.h>
#include <velk_scope/waypoint_node.h>

#include "program_common/node_contribution.h"
#include "program_common/node_identity.h"

class TransitionProgramNodeView;

// A transition point: one taught pose the robot reaches with a joint or a
// linear move of its own speed, acceleration and blend, between the spots
// of a spot-weld project (or below an approach point or a weld start). It
// welds nothing. From it the user adds a further transition point or a spot
// point directly after it.
class TransitionProgramNodeContribution : public NodeContribution
{
public:
    using ConfigType = tesk::velk_scope::MoveNode::ConfigType;

    TransitionProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<TransitionProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~TransitionProgramNodeContribution() override;

    std::string getTitle() override;
    bool isDefined() override;
    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;

    // Edits, one undo step each. Move kind 0 is the joint move, 1 the linear
    // move; another kind records its step and changes nothing.
    void setSpeed(ConfigType method, const double& value);
    void setAcceleration(ConfigType method, const double& value);
    void setBlendRadius(const double& value);
    void setPushButtonMotionMethod(ConfigType method);
    void setRadioButtonBlendType(tesk::velk_scope::WaypointNode::BlendType type);
    void setRadioButtonMotionType(tesk::velk_scope::WaypointNode::MotionType type);
    void setNodeName(const std::string& name);
    void setNodePose(
        const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset);
    void addCurrentNode();
    void addSpotNode();

    // The move lines of kind 0 (joint) or 1 (linear). Nothing, logged, when
    // the point is not below a weld program root: without the root's feature
    // and tool the target cannot be written.
    void moveNormalScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, ConfigType kind);

    // Where the running program takes the robot: the stored pose mapped
    // through the root's feature, and joint angles for it. Empty without a
    // weld program root or when the controller cannot answer.
    std::vector<double> getRunningPose();
    std::vector<double> getRunningJointAngle();

    // The number an add command gives a new node; the title follows.
    void setNumber(short number);
    // Basic name and title rebuilt (the screen does it when it opens).
    void refreshNames();

    std::shared_ptr<tesk::velk_scope::TreeNode> getcurrentParentTreeNode() const;
    std::shared_ptr<tesk::velk_scope::TreeNode> getCurrentParentTreeNode() const;
    const NodeIdentity& identity() const { return m_identity; }

private:
    std::shared_ptr<TransitionProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;
    NodeIdentity m_identity;

public:
    // The node's settings; the screen reads them directly.
    Attribute<bool> nodeReachable;
    Attribute<bool> nodeIsDefined;
    Attribute<std::vector<double>> nodePose;
    Attribute<std::vector<double>> nodeJoints;
    Attribute<std::vector<double>> nodeTcpOffset;
    Attribute<std::string> inverseSolutionOfCoordinateSystem;
    Attribute<std::string> motionMethod;
    Attribute<std::string> blendType;
    Attribute<std::string> motionType;
    Attribute<double> blendRadius;
    Attribute<double> cartesianSpeed;
    Attribute<double> jointSpeed;
    Attribute<double> cartesianAcceleration;
    Attribute<double> jointAcceleration;
};
