#include "seam/circular/circular_program_node_view.h"

#include <QButtonGroup>
#include <QListView>
#include <QSignalBlocker>

#include "program_common/move_field_keyboards.h"
#include "program_common/node_screen_styles.h"
#include "program_common/robot_picture.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/seam_segment_panel.h"

#include "ui_circular_program_node_view.h"

namespace styles = node_screen_styles;
using weld_common_datatype::welder_move::END_POINT;
using weld_common_datatype::welder_move::VIA_POINT;

CircularProgramNodeView::CircularProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

CircularProgramNodeView::~CircularProgramNodeView() = default;

void CircularProgramNodeView::buildForm()
{
    m_panel = std::make_unique<SeamSegmentPanel>(this, m_ui->cmb_circular_node);
    keyboardHandle();
    exclusiveComponentsHandle();
    styleHandle();
    m_ui->pbn_bind_point->hide();
}

void CircularProgramNodeView::keyboardHandle()
{
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_link.api());
    m_panel->registerKeyboards<CircularProgramNodeContribution>(*m_keyboards, [this] { return contribution(); });
}

void CircularProgramNodeView::exclusiveComponentsHandle()
{
    const auto group = [this](std::initializer_list<QAbstractButton*> buttons) {
        auto* buttonGroup = new QButtonGroup(this);
        int id = 0;
        for (auto* button : buttons)
            buttonGroup->addButton(button, id++);
        return buttonGroup;
    };
    m_typeGroup = group({m_ui->pbn_circular_position, m_ui->pbn_circular_weave, m_ui->pbn_circular_stitch});
    m_stitchGroup = group({m_ui->pbn_stitch_off, m_ui->pbn_stitch_on});
    m_motionGroup = group({m_ui->rdo_fixed, m_ui->rdo_unconstrained});
    const auto idClicked = &QButtonGroup::idClicked;
    connect(m_typeGroup, idClicked, this, [this](int id) { slotUpdateConfigTypeWidget(static_cast<short>(id)); });
    connect(m_motionGroup, idClicked, this, [this](int id) { slotUpdateCircleMotionType(static_cast<short>(id)); });
    m_panel->connectChoices(
        [this](short id) { slotUpdateCircleBlendType(id); }, [this](short id) { slotUpdateDiagramIndex(id); });
}

void CircularProgramNodeView::styleHandle()
{
    m_ui->lbl_node_title->setStyleSheet(styles::kNodeTitle);
    m_ui->lbl_add_newnode_title->setStyleSheet(styles::kCaption);
    m_ui->pbn_rename->setStyleSheet(styles::kLinkButton);
    for (auto* button : {m_ui->pbn_diagram, m_ui->pbn_position})
        button->setStyleSheet(styles::kDiagramButton);
    for (auto* button : {m_ui->pbn_edit_point, m_ui->pbn_add_linear, m_ui->pbn_bind_point, m_ui->pbn_add_circular})
        button->setStyleSheet(styles::kFilledButton);
    m_ui->pbn_movel_to_point->setStyleSheet(styles::kOutlinedButton);
    m_ui->frm_move_type_select->setStyleSheet(styles::kToggleFrame);
    for (auto* button : {m_ui->pbn_circular_weave, m_ui->pbn_circular_position})
        button->setStyleSheet(styles::kToggleButton);
    for (auto* frame : {m_ui->frm_add_point, m_ui->frm_circle_pattern, m_ui->frm_set_blend_radius})
        frame->setStyleSheet(styles::kPanel);
    styles::setFrameOnly(m_ui->frm_blend_radius, styles::kSlimFieldFrame);
    m_ui->le_blend_radius->setStyleSheet(styles::kFieldEdit);
    m_ui->lbl_blend_radius->setStyleSheet(styles::kFieldLabel);
    m_ui->lbl_weave_problem->hide();
    {
        const QSignalBlocker blocker(m_ui->cmb_edit_point_select);
        m_ui->cmb_edit_point_select->addItem(QObject::tr("Edit Via Point"));
        m_ui->cmb_edit_point_select->addItem(QObject::tr("Edit End Point"));
    }
    m_ui->pbn_edit_point->setText(QObject::tr("Edit Via Point"));
    m_ui->cmb_edit_point_select->setView(new QListView(m_ui->cmb_edit_point_select));
    m_ui->cmb_circular_node->setView(new QListView(m_ui->cmb_circular_node));
    m_ui->pbn_circular_stitch->setStyleSheet(styles::kToggleButtonGrey);
    m_ui->pbn_circular_stitch->setEnabled(false);
    m_picture = new RobotPicture(m_ui->wd_render_thumbnail, m_ui->lbl_render_thumbnail);
}

void CircularProgramNodeView::openView()
{
    auto* node = contribution();
    if (!node)
        return;
    updateConfigTypeSelect(node->configType);
    updateCmbCircularNodeItems(QString::fromStdString(node->getTitle()), node->getExistCircularName());
    updateCurrentPositionIndex(node->currentPositionIndex);
    updateCircularPositionAccess(node->viaPositionAccess, node->endPositionAccess, node->currentPositionIndex);
    updateFullCircleType(node->fullCircleType);
    if (node->fixCircleType)
        updateCircleMotionType(0);
    else if (node->unconstrainedCircleType)
        updateCircleMotionType(1);
    updatePixmapHandle();
    updateCircleBlendType(node->circleBlendType);
    updateDiagramIndex(node->diagramIndex);
    m_ui->pbn_circular_position->hide();
    m_ui->pbn_circular_weave->hide();
    m_ui->pbn_circular_stitch->hide();
}

void CircularProgramNodeView::updateConfigTypeSelect(const short& type)
{
    if (type >= 0 && type < m_ui->stk_config_type->count())
        m_ui->stk_config_type->setCurrentIndex(type);
    (type == 1 || type == 2 ? m_ui->pbn_circular_weave : m_ui->pbn_circular_position)->setChecked(true);
}

void CircularProgramNodeView::updateCircularPositionAccess(const bool& via, const bool& end, const short& index)
{
    m_ui->pbn_movel_to_point->setEnabled(index == 0 ? via : end);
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
    if (auto* node = contribution())
        m_panel->showBlend(type, node->blendRadius, m_link.units());
}

void CircularProgramNodeView::updateCmbCircularNodeItems(const QString& current, const QList<QString>& items)
{
    m_panel->showNames(current, items);
}

void CircularProgramNodeView::setEditPointText(short index)
{
    m_ui->pbn_edit_point->setText(index != 0 ? QObject::tr("Edit End Point") : QObject::tr("Edit Via Point"));
}

void CircularProgramNodeView::updateCurrentPositionIndex(const short& index)
{
    {
        const QSignalBlocker select(m_ui->cmb_edit_point_select);
        const QSignalBlocker edit(m_ui->pbn_edit_point);
        const QSignalBlocker move(m_ui->pbn_movel_to_point);
        m_ui->cmb_edit_point_select->setCurrentIndex(index);
        setEditPointText(index);
    }
    updatePixmapHandle();
}

void CircularProgramNodeView::updateDiagramIndex(const short& index)
{
    m_panel->showDiagramChoice(index);
    updatePixmapHandle();
}

void CircularProgramNodeView::updatePixmapHandle()
{
    auto* node = contribution();
    if (!node || !m_picture)
        return;
    const bool via = node->viaPositionAccess;
    const bool end = node->endPositionAccess;
    if (short(node->diagramIndex) == 1) {
        const short index = node->currentPositionIndex;
        QPixmap* picture = nullptr;
        if (via && index == 0)
            picture = m_link.robotPicture(node->viaJoints, node->viaPose);
        else if (end && index == 1)
            picture = m_link.robotPicture(node->endJoints, node->endPose);
        updatePixmap(picture);
        return;
    }
    const QPixmap diagram(
        QString(":/icons/circle_normal_via_%1_end_%2.png").arg(via ? "green" : "red", end ? "green" : "red"));
    updatePixmap(&diagram);
}

void CircularProgramNodeView::updatePixmap(const QPixmap* picture)
{
    if (!m_picture)
        return;
    SeamSegmentPanel::keepPictureSquare(m_ui->wd_render_thumbnail);
    m_picture->show(picture);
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
    node->setCurrentPositionIndex(static_cast<short>(index));
    m_ui->pbn_movel_to_point->setEnabled(index != 0 ? bool(node->endPositionAccess) : bool(node->viaPositionAccess));
    setEditPointText(static_cast<short>(index));
    updatePixmapHandle();
}

void CircularProgramNodeView::on_pbn_edit_point_clicked()
{
    m_link.teach(this, [this](const NodeScreenLink::TaughtPosition& taught) {
        auto* node = contribution();
        if (!node)
            return;
        const short index = node->currentPositionIndex;
        if (index != 0 && index != 1)
            return;
        // Teaching is one undo step, like every other edit on the screen.
        const auto point = index == 0 ? VIA_POINT : END_POINT;
        const auto change
            = [node, point, taught] { node->setPose(point, taught.pose, taught.joints, taught.tcpOffset); };
        if (auto undo = node->getUnRedoManagerPtr())
            undo->recordChanges("set_pose", change);
        else
            change();
    });
}

void CircularProgramNodeView::on_pbn_movel_to_point_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    const short index = node->currentPositionIndex;
    if (index == 0)
        m_link.moveLineTo(node->getRunningPose(node->viaPose, node->firstPointInverseSolutionOfCoordinateSystem));
    else if (index == 1)
        m_link.moveLineTo(node->getRunningPose(node->endPose, node->secondPointInverseSolutionOfCoordinateSystem));
}

void CircularProgramNodeView::on_chk_full_circle_clicked(bool checked)
{
    if (auto* node = contribution())
        node->setFullCircleType(checked);
}

void CircularProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setBlendRadius(SeamSegmentPanel::blendRadiusMillimetres(text, m_link.units()));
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

void CircularProgramNodeView::on_pbn_bind_point_clicked()
{
    if (auto* node = contribution())
        node->addNewBind();
}
