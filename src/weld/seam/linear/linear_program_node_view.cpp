#include "seam/linear/linear_program_node_view.h"

#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/seam_screen_styles.h"
#include "seam/seam_thumbnail.h"
#include "ui_linear_program_node_view.h"

#include <QButtonGroup>
#include <QSignalBlocker>

namespace styles = seam_screen_styles;
using Quantity = MoveFieldUnits::Quantity;

LinearProgramNodeView::LinearProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

LinearProgramNodeView::~LinearProgramNodeView() = default;

void LinearProgramNodeView::buildForm()
{
    keyboardHandle();
    exclusiveComponentsHandle();
    styleHandle();
    m_ui->pbn_add_bind_point->hide();
}

void LinearProgramNodeView::keyboardHandle()
{
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_link.api());
    m_keyboards->registerName(
        m_ui->pbn_rename,
        [this]() {
            auto* node = contribution();
            return node ? node->getTitle() : std::string();
        },
        [this](std::string name) {
            auto* node = contribution();
            if (!node)
                return;
            const int index = m_ui->cmb_linear_node->findText(QString::fromStdString(name));
            if (index >= 0)
                m_ui->cmb_linear_node->setCurrentIndex(index);
            node->setNodeName(name);
        });
    // The radius is typed in the unit the screen shows: 0 to 1000 mm, or 0 to 39 in.
    m_keyboards->registerLength(m_ui->le_blend_radius, 0, 1000, 0, 39);
}

void LinearProgramNodeView::exclusiveComponentsHandle()
{
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->addButton(m_ui->pbn_linear_position, 0);
    m_typeGroup->addButton(m_ui->pbn_linear_weave, 1);
    m_typeGroup->addButton(m_ui->pbn_linear_stitch, 2);
    m_diagramGroup = new QButtonGroup(this);
    m_diagramGroup->addButton(m_ui->pbn_diagram, 0);
    m_diagramGroup->addButton(m_ui->pbn_position, 1);
    m_stitchGroup = new QButtonGroup(this);
    m_stitchGroup->addButton(m_ui->pbn_stitch_off, 0);
    m_stitchGroup->addButton(m_ui->pbn_stitch_on, 1);
    m_blendGroup = new QButtonGroup(this);
    m_blendGroup->setExclusive(true);
    m_blendGroup->addButton(m_ui->rdo_stop, 0);
    m_blendGroup->addButton(m_ui->rdo_blend, 1);
    const auto idClicked = &QButtonGroup::idClicked;
    connect(m_typeGroup, idClicked, this, [this](int id) { slotUpdateConfigTypeWidget(static_cast<short>(id)); });
    connect(m_diagramGroup, idClicked, this, [this](int id) { slotUpdateDiagramIndex(static_cast<short>(id)); });
    connect(m_blendGroup, idClicked, this, [this](int id) { slotUpdateBlendType(static_cast<short>(id)); });
}

void LinearProgramNodeView::styleHandle()
{
    m_ui->lbl_node_title->setStyleSheet(styles::kTitle);
    m_ui->lbl_add_newnode_title->setStyleSheet(styles::kAddTitle);
    m_ui->pbn_rename->setStyleSheet(styles::kRename);
    for (auto* button : {m_ui->pbn_edit_point, m_ui->pbn_add_linear, m_ui->pbn_add_circular, m_ui->pbn_add_bind_point})
        button->setStyleSheet(styles::kOrangeButton);
    m_ui->pbn_movel_to_point->setStyleSheet(styles::kOutlineButton);
    for (auto* frame : {m_ui->frm_add_point, m_ui->frm_set_blend_radius, m_ui->frm_set_speed})
        frame->setStyleSheet(styles::kGreyFrame);
    styles::setFrameOnly(m_ui->frm_blend_radius, styles::kRadiusFrame);
    m_ui->le_blend_radius->setStyleSheet(styles::kField);
    m_ui->lbl_blend_radius->setStyleSheet(styles::kUnit);
    m_ui->frm_move_type_select->setStyleSheet(styles::kMoveTypeFrame);
    for (auto* button : {m_ui->pbn_linear_weave, m_ui->pbn_linear_position, m_ui->pbn_linear_stitch})
        button->setStyleSheet(styles::kMoveTypeButton);
    m_ui->pbn_linear_stitch->setStyleSheet(styles::kMoveTypeButtonGrey);
    m_ui->pbn_linear_stitch->setEnabled(false);
    for (auto* button : {m_ui->pbn_diagram, m_ui->pbn_position})
        button->setStyleSheet(styles::kDiagramButton);
    m_ui->lbl_weave_problem->setStyleSheet(styles::kProblem);
    m_ui->lbl_weave_problem->hide();
    m_thumbnail = new SeamThumbnail(m_ui->wd_render_thumbnail, m_ui->lbl_render_thumbnail);
    const int side = std::min(m_ui->wd_render_thumbnail->width(), m_ui->wd_render_thumbnail->height());
    m_ui->wd_render_thumbnail->resize(side, side);
    m_ui->lbl_render_thumbnail->setFixedSize(side, side);
}

void LinearProgramNodeView::openView()
{
    auto* node = contribution();
    if (!node)
        return;
    updateConfigTypeSelect(node->configType);
    updateDiagramIndex(node->diagramIndex);
    updateBlendType(node->blendType);
    updateCmbLinearNodeItems(QString::fromStdString(node->getTitle()), node->getExistLinearName());
    updateEndPoseReachable(node->endPositionReachable);
    updatePixmapHandle();
    updateWeaveProblem();
    m_ui->pbn_linear_position->hide();
    m_ui->pbn_linear_weave->hide();
    m_ui->pbn_linear_stitch->hide();
}

void LinearProgramNodeView::updateConfigTypeSelect(const short& type)
{
    if (type >= 0 && type < m_ui->stk_config_type->count())
        m_ui->stk_config_type->setCurrentIndex(type);
    if (type == 1 || type == 2)
        m_ui->pbn_linear_weave->setChecked(true);
    else
        m_ui->pbn_linear_position->setChecked(true);
}

void LinearProgramNodeView::updateDiagramIndex(const short& index)
{
    {
        const QSignalBlocker diagram(m_ui->pbn_diagram);
        const QSignalBlocker position(m_ui->pbn_position);
        (index == 1 ? m_ui->pbn_position : m_ui->pbn_diagram)->setChecked(true);
    }
    updatePixmapHandle();
}

void LinearProgramNodeView::updateBlendType(const short& type)
{
    const QSignalBlocker stop(m_ui->rdo_stop);
    const QSignalBlocker blend(m_ui->rdo_blend);
    const QSignalBlocker radius(m_ui->le_blend_radius);
    auto* node = contribution();
    // Stored in millimetres, shown in the host's length unit.
    const MoveFieldUnits units = m_link.units();
    if (node)
        m_ui->le_blend_radius->setText(
            MoveFieldUnits::format(units.toShown(Quantity::Length, double(node->blendRadius) / 1000.0)));
    m_ui->lbl_blend_radius->setText(units.unitLabel(Quantity::Length));
    const bool blending = type == 1;
    (blending ? m_ui->rdo_blend : m_ui->rdo_stop)->setChecked(true);
    m_ui->frm_blend_radius->setEnabled(blending);
}

void LinearProgramNodeView::updateEndPoseReachable(const bool& reachable)
{
    m_ui->pbn_movel_to_point->setEnabled(reachable);
}

void LinearProgramNodeView::updateCmbLinearNodeItems(const QString& current, const QList<QString>& items)
{
    const QSignalBlocker blocker(m_ui->cmb_linear_node);
    m_ui->cmb_linear_node->clear();
    m_ui->cmb_linear_node->addItems(items);
    const int index = m_ui->cmb_linear_node->findText(current);
    if (index >= 0)
        m_ui->cmb_linear_node->setCurrentIndex(index);
}

void LinearProgramNodeView::updateWeaveProblem()
{
    auto* node = contribution();
    const QString problem = node ? node->weaveProblem() : QString();
    m_ui->lbl_weave_problem->setText(problem);
    m_ui->lbl_weave_problem->setVisible(!problem.isEmpty());
}

void LinearProgramNodeView::updatePixmapHandle()
{
    auto* node = contribution();
    if (!node)
        return;
    const short index = node->diagramIndex;
    const bool reachable = node->endPositionReachable;
    if (index == 0) {
        m_thumbnail->showImage(reachable ? ":/icons/line_normal_green_2.png" : ":/icons/line_normal_red_2.png");
    } else if (index == 1) {
        updatePixmap(reachable ? m_link.robotPicture(node->endJoints, node->endPose) : nullptr);
    }
}

void LinearProgramNodeView::updatePixmap(const QPixmap* picture)
{
    if (m_thumbnail)
        m_thumbnail->show(picture);
}

void LinearProgramNodeView::slotUpdateConfigTypeWidget(const short& index)
{
    m_ui->stk_config_type->setCurrentIndex(index);
    if (auto* node = contribution())
        node->setConfigType(index);
}

void LinearProgramNodeView::slotUpdateDiagramIndex(const short& index)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setDiagramIndex(index);
    updateDiagramIndex(index);
}

void LinearProgramNodeView::slotUpdateBlendType(const short& index)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setBlendType(index);
    updateBlendType(index);
}

void LinearProgramNodeView::on_pbn_add_linear_clicked()
{
    if (auto* node = contribution())
        node->addNewLinear();
}

void LinearProgramNodeView::on_pbn_add_circular_clicked()
{
    if (auto* node = contribution())
        node->addNewCircular();
}

void LinearProgramNodeView::on_pbn_add_bind_point_clicked()
{
    if (auto* node = contribution())
        node->addNewBind();
}

void LinearProgramNodeView::on_pbn_edit_point_clicked()
{
    m_link.teach(this, [this](const NodeScreenLink::TaughtPosition& taught) {
        // The node shown may have changed while the user taught.
        auto* node = contribution();
        if (!node)
            return;
        m_ui->pbn_movel_to_point->setEnabled(true);
        node->setPose(taught.pose, taught.joints, taught.tcpOffset);
        updatePixmap(m_link.robotPicture(taught.joints, taught.pose));
        updateWeaveProblem();
    });
}

void LinearProgramNodeView::on_pbn_movel_to_point_clicked()
{
    // The root logs a pose it could not compute; no move is asked for then.
    if (auto* node = contribution())
        m_link.moveLineTo(node->getRunningPose());
}

void LinearProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    bool ok = false;
    const double shown = text.toDouble(&ok);
    const MoveFieldUnits units = m_link.units();
    node->setBlendRadius(units.toStored(Quantity::Length, ok ? shown : 0.0) * 1000.0);
}
