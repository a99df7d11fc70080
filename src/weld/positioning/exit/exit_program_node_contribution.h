#pragma once

#include <memory>
#include <vector>

#include "positioning/single_point/single_point_move_contribution.h"

class ExitProgramNodeView;
class WeldPatternParent;

// A point a weld pattern passes after its weld start, leaving the finished
// seam. Besides its move it can stop at the point or blend past it, and it
// appends further exit points to its pattern.
class ExitProgramNodeContribution : public SinglePointMoveContribution
{
public:
    ExitProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<ExitProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);

    // The weld pattern holding this point; null when its parent is another node.
    std::shared_ptr<WeldPatternParent> getWeldPattern();
    // The tree node of the node holding this point.
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldPatternTree() { return getParentTreeNode(); }

    // Recorded: a new exit point at the end of the pattern ("add_new_exit").
    void addNewExitNode();
    // Recorded: a new exit point at the end of the pattern, taught at the
    // given position, in one step ("button_add_new_exit").
    void buttonAddExitPoint(std::vector<double> pose, std::vector<double> joints, std::vector<double> tcpOffset);

private:
    std::shared_ptr<tesk::velk_scope::ProgramNode> appendNumberedExit();
};
