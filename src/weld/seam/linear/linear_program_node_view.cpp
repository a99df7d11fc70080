#include "seam/linear/linear_program_node_view.h"

#include <QButtonGroup>

#include "program_common/move_field_keyboards.h"
#include "program_common/node_screen_styles.h"
#include "program_common/robot_picture.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/seam_segment_panel.h"

#include "ui_linear_program_node_view.h"

namespace styles = node_screen_styles;

LinearProgramNodeView::LinearProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

LinearProgramNodeView::~LinearProgramNodeView() = default;

void LinearProgramNodeView::buildForm()
{
    m_panel = std::make_unique<SeamSegmentPanel>(this, m_ui->cmb_linear_node);
    keyboardHandle();
    exclusiveComponentsHandle();
    styleHandle();
    m_ui->pbn_add_bind_point->hide();
}

void LinearProgramNodeView::keyboardHandle()
{
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_link.api());
    m_panel->registerKeyboards<LinearProgramNodeContribution>(*m_keyboards, [this] { return contribution(); });
}

void LinearProgramNodeView::exclusiveComponentsHandle()
{
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->addButton(m_ui->pbn_linear_position, 0);
    m_typeGroup->addButton(m_ui->pbn_linear_weave, 1);
    m_typeGroup->addButton(m_ui->pbn_linear_stitch, 2);
    m_stitchGroup = new QButtonGroup(this);
    m_stitchGroup->addButton(m_ui->pbn_stitch_off, 0);
    m_stitchGroup->addButton(m_ui->pbn_stitch_on, 1);
    connect(m_typeGroup, &QButtonGroup::idClicked, this,
        [this](int id) { slotUpdateConfigTypeWidget(static_cast<short>(id)); });
    m_panel->connectChoices(
        [this](short id) { slotUpdateBlendType(id); }, [this](short id) { slotUpdateDiagramIndex(id); });
}

void LinearProgramNodeView::styleHandle()
{
    m_ui->lbl_node_title->setStyleSheet(styles::kNodeTitle);
    m_ui->lbl_add_newnode_title->setStyleSheet(styles::kCaption);
    m_ui->pbn_rename->setStyleSheet(styles::kLinkButton);
    for (auto* button : {m_ui->pbn_edit_point, m_ui->pbn_add_linear, m_ui->pbn_add_circular, m_ui->pbn_add_bind_point})
        button->setStyleSheet(styles::kFilledButton);
    m_ui->pbn_movel_to_point->setStyleSheet(styles::kOutlinedButton);
    for (auto* frame : {m_ui->frm_add_point, m_ui->frm_set_blend_radius, m_ui->frm_set_speed})
        frame->setStyleSheet(styles::kPanel);
    styles::setFrameOnly(m_ui->frm_blend_radius, styles::kSlimFieldFrame);
    m_ui->le_blend_radius->setStyleSheet(styles::kFieldEdit);
    m_ui->lbl_blend_radius->setStyleSheet(styles::kFieldLabel);
    m_ui->frm_move_type_select->setStyleSheet(styles::kToggleFrame);
    for (auto* button : {m_ui->pbn_linear_weave, m_ui->pbn_linear_position, m_ui->pbn_linear_stitch})
        button->setStyleSheet(styles::kToggleButton);
    m_ui->pbn_linear_stitch->setStyleSheet(styles::kToggleButtonGrey);
    m_ui->pbn_linear_stitch->setEnabled(false);
    for (auto* button : {m_ui->pbn_diagram, m_ui->pbn_position})
        button->setStyleSheet(styles::kDiagramButton);
    m_ui->lbl_weave_problem->setStyleSheet(styles::kProblem);
    m_ui->lbl_weave_problem->hide();
    m_picture = new RobotPicture(m_ui->wd_render_thumbnail, m_ui->lbl_render_thumbnail);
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
    m_panel->showDiagramChoice(index);
    updatePixmapHandle();
}

void LinearProgramNodeView::updateBlendType(const short& type)
{
    if (auto* node = contribution())
        m_panel->showBlend(type, node->blendRadius, m_link.units());
}

void LinearProgramNodeView::updateEndPoseReachable(const bool& reachable)
{
    m_ui->pbn_movel_to_point->setEnabled(reachable);
}

void LinearProgramNodeView::updateCmbLinearNodeItems(const QString& current, const QList<QString>& items)
{
    m_panel->showNames(current, items);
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
        const QPixmap diagram(reachable ? ":/icons/line_normal_green_2.png" : ":/icons/line_normal_red_2.png");
        updatePixmap(&diagram);
    } else if (index == 1) {
        updatePixmap(reachable ? m_link.robotPicture(node->endJoints, node->endPose) : nullptr);
    }
}

void LinearProgramNodeView::updatePixmap(const QPixmap* picture)
{
    if (!m_picture)
        return;
    SeamSegmentPanel::keepPictureSquare(m_ui->wd_render_thumbnail);
    m_picture->show(picture);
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
    if (auto* node = contribution())
        node->setBlendRadius(SeamSegmentPanel::blendRadiusMillimetres(text, m_link.units()));
}
