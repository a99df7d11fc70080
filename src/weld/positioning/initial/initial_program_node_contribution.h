#pragma once

#include <memory>

#include "positioning/single_point/single_point_move_contribution.h"

class InitialProgramNodeView;

// The safe point: where a weld program sends the robot before anything else.
// The weld program root creates the first one; further ones are added right
// after an existing one.
class InitialProgramNodeContribution : public SinglePointMoveContribution
{
public:
    InitialProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<InitialProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);

    // The weld program root's tree node (this node's parent).
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldTreeNode() { return getParentTreeNode(); }

    // Recorded: a new safe point right after this one ("add_initial_point").
    void addInitialPoint();
};
