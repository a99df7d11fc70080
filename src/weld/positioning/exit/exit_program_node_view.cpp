#include "positioning/exit/exit_program_node_view.h"

#include <QPixmap>

#include "positioning/exit/exit_program_node_contribution.h"
#include "positioning/single_point/single_point_move_styles.h"
#include "ui_exit_program_node_view.h"

namespace styles = single_point_move_styles;

ExitProgramNodeView::ExitProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : SinglePointMoveView(std::move(api), parent)
    , ui(new Ui::ExitProgramNodeView)
{ }

ExitProgramNodeView::~ExitProgramNodeView()
{
    delete ui;
}

ExitProgramNodeContribution* ExitProgramNodeView::exitPoint() const
{
    return dynamic_cast<ExitProgramNodeContribution*>(contribution());
}

SinglePointMoveView::Widgets ExitProgramNodeView::setupForm()
{
    ui->setupUi(this);
    Widgets w;
    w.moveJ = ui->pbn_moveJ;
    w.moveL = ui->pbn_moveL;
    w.moveJToPoint = ui->pbn_moveJ_to_point;
    w.moveLToPoint = ui->pbn_moveL_to_point;
    w.editPoint = ui->pbn_edit_point;
    w.rename = ui->pbn_icon;
    w.waypoints = ui->cmb_waypoints;
    w.renderThumbnail = ui->wd_render_thumbnail;
    w.renderThumbnailLabel = ui->lbl_render_thumbnail;
    w.warning = ui->lbl_warning;
    w.own = ui->rdo_own;
    w.speedFrame = ui->frm_speed;
    w.speed = ui->le_speed;
    w.speedUnit = ui->lbl_speed_unit;
    w.accelerationCaption = ui->lbl_acceleration;
    w.accelerationFrame = ui->frm_joint_acceleration;
    w.acceleration = ui->le_acceleration;
    w.accelerationUnit = ui->lbl_acceleration_unit;
    w.stop = ui->rdo_stop;
    w.blend = ui->rdo_blend;
    w.blendFrame = ui->frm_blend_radius;
    w.blendRadius = ui->le_blend_radius;
    w.blendUnit = ui->lbl_blend_radius;
    return w;
}

void ExitProgramNodeView::styleForm()
{
    ui->frm_add_point->setStyleSheet(styles::kPanel);
    ui->frm_set_blend_radius->setStyleSheet(styles::kPanel);
    ui->pbn_add_new_point->setStyleSheet(styles::kFilledButton);
    ui->pbn_edit_point->setStyleSheet(styles::kFilledButton);
    ui->frm_move_type_select->setStyleSheet(styles::kToggleFrame);
    ui->pbn_moveJ->setStyleSheet(styles::kToggleButton);
    ui->pbn_moveL->setStyleSheet(styles::kToggleButton);
    ui->lbl_node_title->setStyleSheet(styles::kNodeTitle);
    ui->lbl_exit_node_description->setStyleSheet(styles::kDescription);
    ui->pbn_icon->setStyleSheet(styles::kLinkButton);
    ui->pbn_moveJ_to_point->setStyleSheet(styles::kOutlinedButton);
    ui->pbn_moveL_to_point->setStyleSheet(styles::kOutlinedButton);
    for (QWidget* frame : {ui->frm_speed, ui->frm_blend_radius, ui->frm_joint_acceleration})
        frame->setStyleSheet(styles::kFieldFrame);
    for (QWidget* field : {ui->le_speed, ui->le_blend_radius, ui->le_acceleration})
        field->setStyleSheet(styles::kRoundFieldEdit);
    for (QWidget* label : {ui->lbl_speed_unit, ui->lbl_blend_radius, ui->lbl_acceleration, ui->lbl_acceleration_unit})
        label->setStyleSheet(styles::kFieldLabel);
    ui->lbl_add_newnode_title->setStyleSheet(styles::kCaption);
    // The missing-robot picture until the first refresh scales its own.
    ui->lbl_render_thumbnail->resize(182, 162);
    ui->lbl_render_thumbnail->setPixmap(QPixmap(QStringLiteral(":/robot_missing.png")));
}

void ExitProgramNodeView::on_rdo_stop_clicked()
{
    stopChosen();
}

void ExitProgramNodeView::on_rdo_blend_clicked()
{
    blendChosen();
}

void ExitProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    blendRadiusEdited(text);
}

void ExitProgramNodeView::on_pbn_add_new_point_clicked()
{
    if (auto* node = exitPoint())
        node->addNewExitNode();
}
