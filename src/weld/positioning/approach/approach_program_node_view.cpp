#include "positioning/approach/approach_program_node_view.h"

#include "positioning/approach/approach_program_node_contribution.h"
#include "positioning/single_point/single_point_move_styles.h"
#include "ui_approach_program_node_view.h"

namespace styles = single_point_move_styles;

ApproachProgramNodeView::ApproachProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : SinglePointMoveView(std::move(api), parent)
    , ui(new Ui::ApproachProgramNodeView)
{ }

ApproachProgramNodeView::~ApproachProgramNodeView()
{
    delete ui;
}

ApproachProgramNodeContribution* ApproachProgramNodeView::approach() const
{
    return dynamic_cast<ApproachProgramNodeContribution*>(contribution());
}

SinglePointMoveView::Widgets ApproachProgramNodeView::setupForm()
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
    w.jointSpeedCaption = ui->lbl_joint_speed;
    w.own = ui->rdo_own;
    w.speedFrame = ui->frm_speed;
    w.speed = ui->le_speed;
    w.speedUnit = ui->lbl_speed_unit;
    w.accelerationCaption = ui->lbl_acceleration;
    w.accelerationFrame = ui->frm_joint_acceleration;
    w.acceleration = ui->le_acceleration;
    w.accelerationUnit = ui->lbl_acceleration_unit;
    return w;
}

void ApproachProgramNodeView::styleForm()
{
    ui->frm_add_point->setStyleSheet(styles::kPanel);
    ui->frm_set_speed->setStyleSheet(styles::kPanel);
    for (QWidget* button : {ui->pbn_add_spot, ui->pbn_add_approach, ui->pbn_edit_point})
        button->setStyleSheet(styles::kFilledButton);
    ui->frm_move_type_select->setStyleSheet(styles::kToggleFrame);
    ui->pbn_moveJ->setStyleSheet(styles::kToggleButton);
    ui->pbn_moveL->setStyleSheet(styles::kToggleButton);
    ui->lbl_node_title->setStyleSheet(styles::kNodeTitle);
    ui->lbl_description->setStyleSheet(styles::kDescription);
    ui->pbn_icon->setStyleSheet(styles::kLinkButton);
    ui->pbn_moveJ_to_point->setStyleSheet(styles::kOutlinedButton);
    ui->pbn_moveL_to_point->setStyleSheet(styles::kOutlinedButton);
    ui->frm_speed->setStyleSheet(styles::kFieldFrame);
    ui->frm_joint_acceleration->setStyleSheet(styles::kFieldFrame);
    ui->le_speed->setStyleSheet(styles::kFieldEdit);
    ui->le_acceleration->setStyleSheet(styles::kFieldEdit);
    for (QWidget* label : {ui->lbl_speed_unit, ui->lbl_acceleration, ui->lbl_acceleration_unit})
        label->setStyleSheet(styles::kFieldLabel);
    ui->lbl_add_newnode_title->setStyleSheet(styles::kCaption);
    // Spot points below an approach point are added from the spot screens;
    // the speed caption is the label, the radio button only keeps its state.
    ui->pbn_add_spot->hide();
    ui->rdo_own->hide();
}

void ApproachProgramNodeView::on_pbn_add_approach_clicked()
{
    if (auto* node = approach())
        node->addNewApproachNode();
}

void ApproachProgramNodeView::on_pbn_add_spot_clicked()
{
    if (auto* node = approach())
        node->addSpotNode();
}
