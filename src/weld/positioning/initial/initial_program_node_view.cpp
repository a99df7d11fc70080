#include "positioning/initial/initial_program_node_view.h"

#include <algorithm>

#include "positioning/initial/initial_program_node_contribution.h"
#include "positioning/single_point/single_point_move_styles.h"
#include "ui_initial_program_node_view.h"

namespace styles = single_point_move_styles;

InitialProgramNodeView::InitialProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : SinglePointMoveView(std::move(api), parent)
    , ui(new Ui::InitialProgramNodeView)
{ }

InitialProgramNodeView::~InitialProgramNodeView()
{
    delete ui;
}

InitialProgramNodeContribution* InitialProgramNodeView::safePoint() const
{
    return dynamic_cast<InitialProgramNodeContribution*>(contribution());
}

void InitialProgramNodeView::openView()
{
    SinglePointMoveView::openView();
    if (!isBuilt())
        return;
    const int side = thumbnailSide();
    ui->wd_render_thumbnail->resize(side, side);
}

SinglePointMoveView::Widgets InitialProgramNodeView::setupForm()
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

void InitialProgramNodeView::styleForm()
{
    ui->frm_add_point->setStyleSheet(styles::kPanel);
    ui->frm_set_speed->setStyleSheet(styles::kPanel);
    ui->pbn_newinitial_point->setStyleSheet(styles::kFilledButton);
    ui->pbn_edit_point->setStyleSheet(styles::kFilledButton);
    ui->frm_move_type_select->setStyleSheet(styles::kToggleFrame);
    ui->pbn_moveJ->setStyleSheet(styles::kToggleButton);
    ui->pbn_moveL->setStyleSheet(styles::kToggleButton);
    ui->lbl_node_title->setStyleSheet(styles::kNodeTitle);
    ui->lbl_initial_point_description->setStyleSheet(styles::kDescription);
    ui->pbn_icon->setStyleSheet(styles::kLinkButton);
    ui->pbn_moveJ_to_point->setStyleSheet(styles::kOutlinedButton);
    ui->pbn_moveL_to_point->setStyleSheet(styles::kOutlinedButton);
    const char* fieldFrame
        = "QFrame{background-color:#FFFFFF;padding: 3 5;border-radius:15px;border:1px solid;border-color:#B8B9BB;}";
    ui->frm_speed->setStyleSheet(fieldFrame);
    ui->frm_joint_acceleration->setStyleSheet(fieldFrame);
    ui->le_speed->setStyleSheet(styles::kRoundFieldEdit);
    ui->le_acceleration->setStyleSheet(styles::kRoundFieldEdit);
    for (QWidget* label : {ui->lbl_speed_unit, ui->lbl_acceleration, ui->lbl_acceleration_unit})
        label->setStyleSheet(styles::kFieldLabel);
    ui->lbl_add_newnode_title->setStyleSheet(styles::kCaption);
    const int side = thumbnailSide();
    ui->wd_render_thumbnail->resize(side, side);
    ui->rdo_own->hide();
}

void InitialProgramNodeView::on_pbn_newinitial_point_clicked()
{
    if (auto* node = safePoint())
        node->addInitialPoint();
}
