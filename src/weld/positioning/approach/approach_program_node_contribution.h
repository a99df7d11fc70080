#pragma once

#include <QList>
#include <QMultiMap>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "positioning/single_point/single_point_move_contribution.h"
#include "program_common/child_numbering.h"

class ApproachProgramNodeView;

// A point a weld pattern passes before its weld start, on the way to the
// seam. Besides its move it can hold spot and transition points below it and
// adds further approach points to its pattern.
class ApproachProgramNodeContribution : public SinglePointMoveContribution, public ChildNumbering
{
public:
    ApproachProgramNodeContribution(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api,
        std::shared_ptr<ApproachProgramNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context);

    // Its children's numbers by the display name of their kind (safe point,
    // transition, spot point), rebuilt from the tree.
    void updateCurrentApproachChildren();
    QMultiMap<std::string, short> getCurrentApproachChildrenNameInformation();
    // The numbers of the children of one kind, each once.
    QList<short> getCurrentAllNumberNameByBasicName(std::string displayName);
    QList<short> numbersOfChildren(const std::string& displayName) override;

    // Recorded: a spot point appended below this point ("add_spot_point").
    void addSpotNode();
    // Recorded: a new approach point right after this one ("add_new_approach").
    void addNewApproachNode();
    // Recorded: a new approach point right after this one, taught at the
    // given position, in one step ("add_new_approach").
    void addProximityPoints(std::vector<double> pose, std::vector<double> joints, std::vector<double> tcpOffset);

    // The tree node of the weld pattern holding this point.
    std::shared_ptr<tesk::velk_scope::TreeNode> getWeldPatternTree() { return getParentTreeNode(); }

private:
    // The new approach point, numbered and placed after this one; null when
    // the host could not make one or this point is not in the tree.
    std::shared_ptr<tesk::velk_scope::ProgramNode> insertNumberedApproach();
    void refreshPatternTable();

    QMultiMap<std::string, short> m_childrenNumbers;
};
