/*
 * Connects the shared point screen to a node that keeps its speed, acceleration and blend
 * separately for the joint and the linear move. declareFields builds a table of callbacks, and
 * declareStopBlend extends it with the blend entries. The callbacks capture only the screen and
 * look the node up on each call, so they follow whichever node is shown. Edits end in the node's
 * recorded setters, for the move type its two flags select.
 */
#include "positioning/single_point/single_point_move_view.h"

#include "positioning/single_point/single_point_move_contribution.h"

using tesk::velk_scope::MoveNode;
using Kind = ScreenFieldTable::Kind;

SinglePointMoveView::SinglePointMoveView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : PointScreen(std::move(api), parent)
{ }

SinglePointMoveContribution* SinglePointMoveView::contribution() const
{
    // Also null when the shown node is of another class, since the cast is checked at run time.
    return dynamic_cast<SinglePointMoveContribution*>(shownNode());
}

MoveNode::ConfigType SinglePointMoveView::currentMoveType() const
{
    // The joint flag wins if both are set. A missing node also yields MOVE_J, so the result alone
    // does not prove that a type was chosen.
    const auto* node = contribution();
    return node && !node->isMoveJ() && node->isMoveL() ? MoveNode::MOVE_L : MoveNode::MOVE_J;
}

MoveNode::ConfigType SinglePointMoveView::shownMoveType() const
{
    // Dereferences the node unchecked, so a node must be shown.
    return contribution()->isMoveL() ? MoveNode::MOVE_L : MoveNode::MOVE_J;
}

bool SinglePointMoveView::hasMoveType() const
{
    const auto* node = contribution();
    return node && (node->isMoveJ() || node->isMoveL());
}

PointScreenFields SinglePointMoveView::declareFields()
{
    PointScreenFields f;
    // Callbacks below such as isLinear and teach use contribution() without a null test, so they
    // may run only while this returns true.
    f.nodeShown = [this] { return contribution() != nullptr; };
    f.numbers
        .add(
            {"le_speed", "lbl_speed_unit", Kind::Speed, 0, 0, [this] { return contribution()->speed(shownMoveType()); },
                [this](double value) {
                    // currentMoveType falls back to MOVE_J, so without this test an edit on a node
                    // with neither flag set would overwrite its joint speed.
                    if (hasMoveType())
                        contribution()->setSpeed(currentMoveType(), value);
                }})
        .add({"le_acceleration", "lbl_acceleration_unit", Kind::Acceleration, 0, 0,
            [this] { return contribution()->acceleration(shownMoveType()); },
            [this](double value) {
                if (hasMoveType())
                    contribution()->setAcc(currentMoveType(), value);
            }});
    f.isLinear = [this] { return contribution()->isMoveL(); };
    f.chooseMoveType
        = [this](bool linear) { contribution()->setPbnMoveType(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J, true); };
    f.ownSpeed = [this] { return contribution()->speedSelected(currentMoveType()); };
    f.chooseOwnSpeed = [this] {
        if (hasMoveType())
            contribution()->setRdoSpeedSelect(currentMoveType(), true);
    };
    f.taughtPoint = [this] {
        auto* node = contribution();
        return PointScreenFields::TaughtPoint{node->isDefined(), node->joints(), node->pose()};
    };
    f.teach = [this](const std::vector<double>& pose, const std::vector<double>& joints,
                  const std::vector<double>& tcpOffset) { contribution()->setPose(pose, joints, tcpOffset); };
    f.canMoveTo = [this](bool linear) {
        return linear ? contribution()->moveLToPointEnabled() : contribution()->moveJToPointEnabled();
    };
    f.runningJoints = [this] { return contribution()->getRunningJointAngle(); };
    f.runningPose = [this] { return contribution()->getRunningPose(); };
    f.siblingTitles = [this] { return contribution()->siblingTitlesOfKind(); };
    f.rename = [this](const std::string& name) { contribution()->setShowName(name); };
    return f;
}

// Takes the table from declareFields, which does not add these entries itself.
void SinglePointMoveView::declareStopBlend(PointScreenFields& f)
{
    // The radius belongs to the move type the node edits, MoveJ first.
    f.numbers.add({"le_blend_radius", "lbl_blend_radius", Kind::BlendRadius, 0, 0,
        [this] { return contribution()->blend(shownMoveType()); },
        [this](double value) {
            contribution()->setBlend(contribution()->isMoveJ() ? MoveNode::MOVE_J : MoveNode::MOVE_L, value);
        }});
    f.blends = [this] { return contribution()->blendSelected(currentMoveType()); };
    f.chooseBlend = [this](bool blend) {
        if (!hasMoveType())
            return;
        // Stop and blend have separate setters, so a false choice selects stop instead of passing
        // false to setRdoBlend.
        if (blend)
            contribution()->setRdoBlend(currentMoveType(), true);
        else
            contribution()->setRdoStop(currentMoveType(), true);
    };
}
