/*
 * Shows and edits a transition point through a table of callbacks that the shared point screen
 * works from. declareFields starts from the entries common to waypoints and adds those that depend
 * on the move type, read from the node's motionMethod text on each call. Edits and the two add
 * buttons go to the shown node's methods, so the screen keeps no copy of the settings.
 */
#include "positioning/transition/transition_program_node_view.h"

#include <velk_scope/move_node.h>
#include <velk_scope/waypoint_node.h>

#include "positioning/transition/transition_program_node_contribution.h"
#include "program_common/neighbour_node_adder.h"
#include "program_common/node_screen_styles.h"

#include "ui_transition_program_node_view.h"

using tesk::velk_scope::MoveNode;
using tesk::velk_scope::WaypointNode;
using Kind = ScreenFieldTable::Kind;

TransitionProgramNodeView::TransitionProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : WaypointScreen(std::move(api), parent)
    , m_ui(std::make_unique<Ui::TransitionProgramNodeView>())
{ }

TransitionProgramNodeView::~TransitionProgramNodeView() = default;

TransitionProgramNodeContribution* TransitionProgramNodeView::contribution() const
{
    return dynamic_cast<TransitionProgramNodeContribution*>(shownNode());
}

bool TransitionProgramNodeView::isLinear() const
{
    // Needs a shown node; any text but "MOVE_L" counts as joint.
    return std::string(contribution()->motionMethod) == "MOVE_L";
}

void TransitionProgramNodeView::setupForm()
{
    m_ui->setupUi(this);
}

PointScreenFields TransitionProgramNodeView::declareFields()
{
    // This has to come first: assigning the common entries later would discard those set below.
    PointScreenFields f = waypointFields<TransitionProgramNodeContribution>([this] { return contribution(); });
    // Evaluated at each edit, so a value goes to the move type chosen at that moment, not the one
    // in force when the table was built.
    const auto kind = [this] { return isLinear() ? MoveNode::MOVE_L : MoveNode::MOVE_J; };
    f.numbers
        .add({"le_speed", "lbl_speed_unit", Kind::Speed, 0, 0,
            [this] { return isLinear() ? contribution()->cartesianSpeed : contribution()->jointSpeed; },
            [this, kind](double value) { contribution()->setSpeed(kind(), value); }})
        .add({"le_acceleration", "lbl_acceleration_unit", Kind::Acceleration, 0, 0,
            [this] { return isLinear() ? contribution()->cartesianAcceleration : contribution()->jointAcceleration; },
            [this, kind](double value) { contribution()->setAcceleration(kind(), value); }});
    f.isLinear = [this] { return isLinear(); };
    f.chooseMoveType = [this](bool linear) {
        contribution()->setPushButtonMotionMethod(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J);
    };
    f.chooseOwnSpeed = [this] {
        // Choosing the point's own speed means setting the motion type that matches its move:
        // TOOL_MOTION for linear, JOINT_MOTION for joint.
        contribution()->setRadioButtonMotionType(isLinear() ? WaypointNode::TOOL_MOTION : WaypointNode::JOINT_MOTION);
    };
    f.siblingTitles = [this] { return siblingTransitionTitles(); };
    return f;
}

void TransitionProgramNodeView::styleForm()
{
    for (QWidget* button : {m_ui->pbn_add_spot, m_ui->pbn_add_new_node})
        button->setStyleSheet(node_screen_styles::kFilledButton);
}

QStringList TransitionProgramNodeView::siblingTransitionTitles() const
{
    return contribution()->nodeContext().siblingTitlesNaming(NeighbourNodeAdder::transitionName());
}

void TransitionProgramNodeView::openView()
{
    PointScreen::openView();
    auto* node = contribution();
    // The form's widget pointers are set only by setupUi, so the title must not be touched before
    // the form is built.
    if (!isBuilt() || !node)
        return;
    m_ui->lbl_node_title->setText(QString::fromStdString(node->identity().basicName()));
    node->refreshNames();
}

void TransitionProgramNodeView::slotUpdateMotionMethod(const int& id)
{
    // Id 0 is passed on as joint and 1 as linear; any other id, such as -1, is ignored.
    if (id == 0 || id == 1)
        moveTypeChosen(id == 1);
}

// setupUi connects this slot by its name, on_<object>_<signal>, so renaming the button or the slot
// alone breaks the link without a compile error.
void TransitionProgramNodeView::on_pbn_add_spot_clicked()
{
    if (auto* node = contribution())
        node->addSpotNode();
}

void TransitionProgramNodeView::on_pbn_add_new_node_clicked()
{
    if (auto* node = contribution())
        node->addCurrentNode();
}
