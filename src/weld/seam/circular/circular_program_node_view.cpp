/*
 * Shows one circular segment's settings and writes the user's changes back to its node. The base
 * screen gets its teaching, moving and renaming behaviour from the callbacks in declareFields,
 * while openView fills the widgets through the update methods. In the other direction, the slots
 * pass each change to the node's setters and then refresh what depends on it. The node's
 * currentPositionIndex ties these together: it decides which point is taught, moved to and
 * pictured. Several refreshes read the node rather than their argument, so a slot must store a
 * value before it refreshes.
 */
#include "seam/circular/circular_program_node_view.h"

#include <QButtonGroup>
#include <QListView>
#include <QSignalBlocker>

#include "program_common/move_field_keyboards.h"
#include "program_common/node_screen_styles.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/seam_segment_panel.h"

#include "ui_circular_program_node_view.h"

namespace styles = node_screen_styles;
using weld_common_datatype::welder_move::END_POINT;
using weld_common_datatype::welder_move::VIA_POINT;

// The form object has no widgets yet: they exist only once setupForm has called setupUi, which is
// why openView asks isBuilt first.
CircularProgramNodeView::CircularProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : PointScreen(std::move(api), parent)
    , m_ui(std::make_unique<Ui::CircularProgramNodeView>())
{ }

// Defined here because the header only forward-declares the form and the panel, and unique_ptr
// needs the complete types to delete them.
CircularProgramNodeView::~CircularProgramNodeView() = default;

// The cast also gives null when the shown node is of another kind, so callers need just one check.
CircularProgramNodeContribution* CircularProgramNodeView::contribution() const
{
    return dynamic_cast<CircularProgramNodeContribution*>(shownNode());
}

void CircularProgramNodeView::setupForm()
{
    // setupUi also connects the on_widget_signal slots by name. Renaming a widget or such a slot
    // on one side only still compiles, but the connection is lost.
    m_ui->setupUi(this);
    m_panel = std::make_unique<SeamSegmentPanel>(this);
    const auto group = [this](std::initializer_list<QAbstractButton*> buttons) {
        auto* buttonGroup = new QButtonGroup(this);
        // Ids follow the list order and are what the slots receive: position 0, weave 1, stitch 2,
        // and for the motion fixed 0, unconstrained 1.
        int id = 0;
        for (auto* button : buttons)
            buttonGroup->addButton(button, id++);
        return buttonGroup;
    };
    auto* typeGroup = group({m_ui->pbn_circular_position, m_ui->pbn_circular_weave, m_ui->pbn_circular_stitch});
    group({m_ui->pbn_stitch_off, m_ui->pbn_stitch_on});
    auto* motionGroup = group({m_ui->rdo_fixed, m_ui->rdo_unconstrained});
    // idClicked comes from clicks and not from setChecked, so filling the screen from a node does
    // not write back to it.
    const auto idClicked = &QButtonGroup::idClicked;
    connect(typeGroup, idClicked, this, [this](int id) { slotUpdateConfigTypeWidget(static_cast<short>(id)); });
    connect(motionGroup, idClicked, this, [this](int id) { slotUpdateCircleMotionType(static_cast<short>(id)); });
    m_panel->connectChoices(
        [this](short id) { slotUpdateCircleBlendType(id); }, [this](short id) { slotUpdateDiagramIndex(id); });
}

PointScreenFields CircularProgramNodeView::declareFields()
{
    // The point the screen teaches and moves to is the one picked in the
    // list: 0 the via point, 1 the end point. Like the linear segment it is
    // reached by MoveL only, and stop or blend and the picture are its own.
    PointScreenFields f;
    // The callbacks look the node up at each call, so they follow a change of the shown node.
    // Apart from this one they use it without a null check, so it must be true before they are
    // called.
    f.nodeShown = [this] { return contribution() != nullptr; };
    f.teach = [this](const std::vector<double>& pose, const std::vector<double>& joints,
                  const std::vector<double>& tcpOffset) {
        auto* node = contribution();
        const short index = node->currentPositionIndex;
        if (index != 0 && index != 1)
            return;
        // Teaching is one undo step, like every other edit on the screen.
        const auto point = index == 0 ? VIA_POINT : END_POINT;
        // The pose, joints and offset are captured by value, so the change does not depend on the
        // caller's vectors staying alive.
        const auto change = [node, point, pose, joints, tcpOffset] { node->setPose(point, pose, joints, tcpOffset); };
        // Without an undo manager the point is still stored, just without an undo step.
        if (auto undo = node->getUnRedoManagerPtr())
            undo->recordChanges("set_pose", change);
        else
            change();
    };
    // Both conditions must hold: the move is linear and the picked point has its access flag set.
    // With the end point picked, a taught via point alone is not enough.
    f.canMoveTo = [this](bool linear) {
        auto* node = contribution();
        return linear && (node->currentPositionIndex != 0 ? node->endPositionAccess : node->viaPositionAccess);
    };
    f.runningPose = [this] {
        auto* node = contribution();
        const short index = node->currentPositionIndex;
        if (index == 0)
            return node->getRunningPose(node->viaPose, node->firstPointInverseSolutionOfCoordinateSystem);
        if (index == 1)
            return node->getRunningPose(node->endPose, node->secondPointInverseSolutionOfCoordinateSystem);
        return std::vector<double>();
    };
    f.siblingTitles = [this] { return QStringList(contribution()->getExistCircularName()); };
    f.rename = [this](const std::string& name) { contribution()->setNodeName(name); };
    f.renameButton = QStringLiteral("pbn_rename");
    f.nameList = QStringLiteral("cmb_circular_node");
    f.moveLButton = QStringLiteral("pbn_movel_to_point");
    return f;
}

void CircularProgramNodeView::styleForm()
{
    // Needs the panel that setupForm creates, so styleForm has to run after it.
    m_panel->registerRadiusKeyboard(keyboards());
    for (auto* button : {m_ui->pbn_diagram, m_ui->pbn_position})
        button->setStyleSheet(styles::kDiagramButton);
    for (auto* button : {m_ui->pbn_add_linear, m_ui->pbn_bind_point, m_ui->pbn_add_circular})
        button->setStyleSheet(styles::kFilledButton);
    for (auto* button : {m_ui->pbn_circular_weave, m_ui->pbn_circular_position})
        button->setStyleSheet(styles::kToggleButton);
    m_ui->frm_circle_pattern->setStyleSheet(styles::kPanel);
    styles::setFrameOnly(m_ui->frm_blend_radius, styles::kSlimFieldFrame);
    m_ui->lbl_weave_problem->hide();
    {
        // Adding the first item to an empty combo box moves its index from -1 to 0. Unblocked,
        // that would reach the index slot and overwrite the shown node's picked point with the via
        // point.
        const QSignalBlocker blocker(m_ui->cmb_edit_point_select);
        m_ui->cmb_edit_point_select->addItem(QObject::tr("Edit Via Point"));
        m_ui->cmb_edit_point_select->addItem(QObject::tr("Edit End Point"));
    }
    m_ui->pbn_edit_point->setText(QObject::tr("Edit Via Point"));
    m_ui->cmb_edit_point_select->setView(new QListView(m_ui->cmb_edit_point_select));
    m_ui->pbn_circular_stitch->setStyleSheet(styles::kToggleButtonGrey);
    m_ui->pbn_circular_stitch->setEnabled(false);
    m_ui->pbn_bind_point->hide();
}

void CircularProgramNodeView::openView()
{
    auto* node = contribution();
    if (!isBuilt() || !node)
        return;
    PointScreen::openView();
    updateConfigTypeSelect(node->configType);
    updateCurrentPositionIndex(node->currentPositionIndex);
    updateFullCircleType(node->fullCircleType);
    // Fixed is tested first, as in the script writer, so with both flags set the screen shows the
    // mode that is written.
    if (node->fixCircleType)
        updateCircleMotionType(0);
    else if (node->unconstrainedCircleType)
        updateCircleMotionType(1);
    updateCircleBlendType(node->circleBlendType);
    updateDiagramIndex(node->diagramIndex);
    hideMoveTypeButtons({m_ui->pbn_circular_position, m_ui->pbn_circular_weave, m_ui->pbn_circular_stitch});
}

// A type without a page leaves the page unchanged. Type 2 still opens its own page if there is one
// but checks the weave button, because the stitch button is disabled.
void CircularProgramNodeView::updateConfigTypeSelect(const short& type)
{
    if (type >= 0 && type < m_ui->stk_config_type->count())
        m_ui->stk_config_type->setCurrentIndex(type);
    (type == 1 || type == 2 ? m_ui->pbn_circular_weave : m_ui->pbn_circular_position)->setChecked(true);
}

void CircularProgramNodeView::updateCircleMotionType(const short& type)
{
    const QSignalBlocker fixed(m_ui->rdo_fixed);
    const QSignalBlocker unconstrained(m_ui->rdo_unconstrained);
    (type == 1 ? m_ui->rdo_unconstrained : m_ui->rdo_fixed)->setChecked(true);
}

void CircularProgramNodeView::updateFullCircleType(const bool& full)
{
    const QSignalBlocker blocker(m_ui->chk_full_circle);
    m_ui->chk_full_circle->setChecked(full);
}

void CircularProgramNodeView::updateCircleBlendType(const short& type)
{
    // Only the type comes from the argument; the radius is read from the node.
    if (auto* node = contribution())
        m_panel->showBlend(type, node->blendRadius, units());
}

void CircularProgramNodeView::setEditPointText(short index)
{
    m_ui->pbn_edit_point->setText(index != 0 ? QObject::tr("Edit End Point") : QObject::tr("Edit Via Point"));
}

void CircularProgramNodeView::updateCurrentPositionIndex(const short& index)
{
    {
        // Blocked so that showing the stored index does not run the index slot and write it back
        // to the node.
        const QSignalBlocker select(m_ui->cmb_edit_point_select);
        const QSignalBlocker edit(m_ui->pbn_edit_point);
        const QSignalBlocker move(m_ui->pbn_movel_to_point);
        m_ui->cmb_edit_point_select->setCurrentIndex(index);
        setEditPointText(index);
    }
    // The blocked slot would have refreshed the picture, so it is done here.
    updatePixmapHandle();
}

// The argument only sets the choice buttons. The picture follows the node's own diagramIndex,
// which must therefore be stored first.
void CircularProgramNodeView::updateDiagramIndex(const short& index)
{
    m_panel->showDiagramChoice(index);
    updatePixmapHandle();
}

// Diagram index 1 shows the robot at the picked point, or passes a null picture if that point is
// not taught. Other values show the drawing, with a colour for each point: via taught and end not
// taught gives circle_normal_via_green_end_red.png.
void CircularProgramNodeView::updatePixmapHandle()
{
    auto* node = contribution();
    if (!node)
        return;
    SeamSegmentPanel::keepPictureSquare(m_ui->wd_render_thumbnail);
    const bool via = node->viaPositionAccess;
    const bool end = node->endPositionAccess;
    if (short(node->diagramIndex) == 1) {
        const short index = node->currentPositionIndex;
        QPixmap* picture = nullptr;
        if (via && index == 0)
            picture = robotPicture(node->viaJoints, node->viaPose);
        else if (end && index == 1)
            picture = robotPicture(node->endJoints, node->endPose);
        updatePixmap(picture);
        return;
    }
    const QPixmap diagram(
        QString(":/icons/circle_normal_via_%1_end_%2.png").arg(via ? "green" : "red", end ? "green" : "red"));
    updatePixmap(&diagram);
}

void CircularProgramNodeView::slotUpdateConfigTypeWidget(const short& index)
{
    auto* node = contribution();
    if (!node)
        return;
    m_ui->stk_config_type->setCurrentIndex(index);
    node->setConfigType(index);
}

void CircularProgramNodeView::slotUpdateDiagramIndex(const short& index)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setDiagramIndex(index);
    updateDiagramIndex(index);
}

void CircularProgramNodeView::slotUpdateCircleMotionType(const short& index)
{
    if (auto* node = contribution())
        node->setCircleMotionType(index);
}

void CircularProgramNodeView::slotUpdateCircleBlendType(const short& index)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setCircleBlendType(index);
    updateCircleBlendType(index);
}

void CircularProgramNodeView::on_cmb_edit_point_select_currentIndexChanged(int index)
{
    auto* node = contribution();
    if (!node)
        return;
    // Stored first, because canMoveTo and the picture below both read the picked point from the
    // node.
    node->setCurrentPositionIndex(static_cast<short>(index));
    m_ui->pbn_movel_to_point->setEnabled(fields().canMoveTo(true));
    setEditPointText(static_cast<short>(index));
    updatePixmapHandle();
}

void CircularProgramNodeView::on_pbn_edit_point_clicked()
{
    teachPoint();
}

void CircularProgramNodeView::on_pbn_movel_to_point_clicked()
{
    moveLToPoint();
}

void CircularProgramNodeView::on_chk_full_circle_clicked(bool checked)
{
    if (auto* node = contribution())
        node->setFullCircleType(checked);
}

// textChanged fires on each keystroke and also when code sets the text, not just when editing
// ends. The text is in the units on display, but the node keeps millimetres, which the script
// writer divides by 1000.
void CircularProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setBlendRadius(SeamSegmentPanel::blendRadiusMillimetres(text, units()));
}

void CircularProgramNodeView::on_pbn_add_linear_clicked()
{
    if (auto* node = contribution())
        node->addNewLinear();
}

void CircularProgramNodeView::on_pbn_add_circular_clicked()
{
    if (auto* node = contribution())
        node->addNewCircular();
}

// styleForm hides this button, so a user cannot click it on the screen.
void CircularProgramNodeView::on_pbn_bind_point_clicked()
{
    if (auto* node = contribution())
        node->addNewBind();
}
