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

#include "program_common/waypoint_contribution.h"

class TransitionProgramNodeView;

// A transition point: one taught pose the robot reaches with a joint or a
// linear move of its own speed, acceleration and blend, between the spots
// of a spot-weld project (or below an approach point or a weld start). It
// welds nothing. From it the user adds a further transition point or a spot
// point directly after it.
class TransitionProgramNodeContribution : public WaypointContribution
{
public:
    using ConfigType = tesk::velk_scope::MoveNode::ConfigType;

    TransitionProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<TransitionProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);
    ~TransitionProgramNodeContribution() override;

    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;

    // Edits, one undo step each. Move kind 0 is the joint move, 1 the linear
    // move; another kind records its step and changes nothing.
    void setSpeed(ConfigType method, const double& value);
    void setAcceleration(ConfigType method, const double& value);
    void setPushButtonMotionMethod(ConfigType method);
    void addCurrentNode();
    void addSpotNode();

    // The move lines of kind 0 (joint) or 1 (linear). Nothing, logged, when
    // the point is not below a weld program root: without the root's feature
    // and tool the target cannot be written.
    void moveNormalScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, ConfigType kind);

    std::shared_ptr<tesk::velk_scope::TreeNode> getcurrentParentTreeNode() const { return getCurrentParentTreeNode(); }

private:
    std::shared_ptr<TransitionProgramNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::ProgramCreationContext> m_context;

public:
    // The node's settings; the screen reads them directly.
    Attribute<std::string> motionMethod;
    Attribute<double> jointSpeed;
    Attribute<double> jointAcceleration;
};
