#include "seam/bind/bind_program_node_view.h"

#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "seam/bind/bind_program_node_contribution.h"
#include "seam/seam_screen_styles.h"
#include "seam/seam_thumbnail.h"
#include "ui_bind_program_node_view.h"

#include <QButtonGroup>
#include <QListView>
#include <QSignalBlocker>

namespace styles = seam_screen_styles;
using Quantity = MoveFieldUnits::Quantity;
using tesk::velk_scope::MoveNode;

BindProgramNodeView::BindProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

BindProgramNodeView::~BindProgramNodeView() = default;

void BindProgramNodeView::buildForm()
{
    keyboardHandle();
    areaOfSetButtonGroup();
    styleHandle();
}

bool BindProgramNodeView::isLinear() const
{
    auto* node = contribution();
    return node && node->pbnMovelSelect && !node->pbnMovejSelect;
}

void BindProgramNodeView::keyboardHandle()
{
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_link.api());
    m_keyboards->registerName(
        m_ui->pbn_icon, [this]() { return m_ui->cmb_waypoints->currentText().toStdString(); },
        [this](std::string name) {
            auto* node = contribution();
            if (!node)
                return;
            m_ui->cmb_waypoints->setCurrentText(QString::fromStdString(name));
            node->setShowName(name);
            updateCmbWaypointsItem();
        });
    const auto linear = [this]() { return isLinear(); };
    m_keyboards->registerSpeed(m_ui->le_speed, linear);
    m_keyboards->registerAcceleration(m_ui->le_acceleration, linear);
    m_keyboards->registerLength(m_ui->le_blend_radius, 0.5, 1000, 0.01968503937007874, 39);
}

void BindProgramNodeView::areaOfSetButtonGroup()
{
    m_moveTypeGroup = new QButtonGroup(this);
    m_moveTypeGroup->addButton(m_ui->pbn_moveJ, 0);
    m_moveTypeGroup->addButton(m_ui->pbn_moveL, 1);
    m_stopBlendGroup = new QButtonGroup(this);
    m_stopBlendGroup->addButton(m_ui->rdo_stop, 0);
    m_stopBlendGroup->addButton(m_ui->rdo_blend, 1);
    m_speedGroup = new QButtonGroup(this);
    m_speedGroup->addButton(m_ui->rdo_own, 0);
}

void BindProgramNodeView::styleHandle()
{
    m_thumbnail = new SeamThumbnail(m_ui->wd_render_thumbnail, m_ui->lbl_render_thumbnail);
    for (auto* frame : {m_ui->frm_add_point, m_ui->frm_set_blend_radius})
        frame->setStyleSheet(styles::kGreyFrame);
    for (auto* button : {m_ui->pbn_newbind_point, m_ui->pbn_edit_point})
        button->setStyleSheet(styles::kOrangeButton);
    m_ui->pbn_icon->setStyleSheet(styles::kRename);
    for (auto* button : {m_ui->pbn_moveL_to_point, m_ui->pbn_moveJ_to_point})
        button->setStyleSheet(styles::kOutlineButton);
    m_ui->lbl_node_title->setStyleSheet(styles::kTitle);
    m_ui->lbl_initial_point_description->setStyleSheet(
        "QLabel{font-size: 13px;font-family: PingFangSC-Medium, PingFang SC;font-weight: 500;color: #333333;}");
    m_ui->frm_move_type_select->setStyleSheet(styles::kMoveTypeFrame);
    for (auto* button : {m_ui->pbn_moveJ, m_ui->pbn_moveL})
        button->setStyleSheet(styles::kMoveTypeButton);
    for (auto* frame : {m_ui->frm_speed, m_ui->frm_blend_radius, m_ui->frm_joint_acceleration})
        styles::setFrameOnly(frame, styles::kFieldFrame);
    for (auto* field : {m_ui->le_speed, m_ui->le_acceleration, m_ui->le_blend_radius})
        field->setStyleSheet(styles::kField);
    for (auto* label :
        {m_ui->lbl_speed_unit, m_ui->lbl_acceleration, m_ui->lbl_blend_radius, m_ui->lbl_acceleration_unit})
        label->setStyleSheet("QLabel{border:none;border-radius:15px;color: #333333}");
    m_ui->cmb_waypoints->setView(new QListView(m_ui->cmb_waypoints));
    m_ui->lbl_render_thumbnail->setPixmap(QPixmap(":/robot_missing.png"));
    m_ui->lbl_render_thumbnail->resize(182, 162);
    m_ui->lbl_warning->hide();
}

void BindProgramNodeView::openView()
{
    if (!contribution())
        return;
    updatePixmap();
    updateUiSelect();
    updateMoveData();
    updateMoveDataUnit();
    updateMovetoEnabled();
    updateRdoStopSelect();
    updateRdoBlendSelect();
    updateRdoSpeedSelect();
    updateCmbWaypointsItem();
}

void BindProgramNodeView::updatePixmap()
{
    auto* node = contribution();
    if (!node)
        return;
    updatePixmap(node->bindPointIsDefine ? m_link.robotPicture(node->bindPointJoints, node->bindPointPose) : nullptr);
}

void BindProgramNodeView::updatePixmap(const QPixmap* picture)
{
    if (m_thumbnail)
        m_thumbnail->show(picture);
}

void BindProgramNodeView::updateUiSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    if (node->pbnMovejSelect)
        m_ui->pbn_moveJ->setChecked(true);
    else if (node->pbnMovelSelect)
        m_ui->pbn_moveL->setChecked(true);
}

void BindProgramNodeView::updateMoveData()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker own(m_ui->rdo_own);
    const QSignalBlocker speed(m_ui->le_speed);
    const QSignalBlocker acceleration(m_ui->le_acceleration);
    const QSignalBlocker blend(m_ui->le_blend_radius);
    const bool linear = isLinear();
    const MoveFieldUnits shown = m_link.units();
    m_ui->rdo_own->setText(linear ? QObject::tr("Tool speed:") : QObject::tr("Joint speed:"));
    m_ui->lbl_acceleration->setText(linear ? QObject::tr("Tool acceleration:") : QObject::tr("Joint acceleration:"));
    const double storedSpeed = linear ? double(node->bindMovelSpeed) : double(node->bindMovejSpeed);
    const double storedAcc = linear ? double(node->bindMovelAcc) : double(node->bindMovejAcc);
    const double storedBlend = linear ? double(node->bindMovelBlend) : double(node->bindMovejBlend);
    m_ui->le_speed->setText(MoveFieldUnits::format(shown.toShown(MoveFieldUnits::speedOf(linear), storedSpeed)));
    m_ui->le_acceleration->setText(
        MoveFieldUnits::format(shown.toShown(MoveFieldUnits::accelerationOf(linear), storedAcc)));
    m_ui->le_blend_radius->setText(MoveFieldUnits::format(shown.toShown(Quantity::Length, storedBlend)));
}

void BindProgramNodeView::updateMoveDataUnit()
{
    const bool linear = isLinear();
    const MoveFieldUnits shown = m_link.units();
    m_ui->lbl_blend_radius->setText(shown.unitLabel(Quantity::Length));
    m_ui->lbl_speed_unit->setText(shown.unitLabel(MoveFieldUnits::speedOf(linear)));
    m_ui->lbl_acceleration_unit->setText(shown.unitLabel(MoveFieldUnits::accelerationOf(linear)));
}

void BindProgramNodeView::updateMovetoEnabled()
{
    auto* node = contribution();
    if (!node)
        return;
    m_ui->pbn_moveJ_to_point->setEnabled(node->pbnMovejToPointEnable);
    m_ui->pbn_moveL_to_point->setEnabled(node->pbnMovelToPointEnable);
}

void BindProgramNodeView::updateRdoStopSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->rdo_stop);
    m_ui->rdo_stop->setChecked(isLinear() ? node->rdoMovelStopIsClicked : node->rdoMovejStopIsClicked);
}

void BindProgramNodeView::updateRdoBlendSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->rdo_blend);
    m_ui->rdo_blend->setChecked(isLinear() ? node->rdoMovelBlendIsClicked : node->rdoMovejBlendIsClicked);
    m_ui->frm_blend_radius->setEnabled(m_ui->rdo_blend->isChecked());
}

void BindProgramNodeView::updateRdoSpeedSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->rdo_own);
    m_ui->rdo_own->setChecked(isLinear() ? node->rdoMovelSpeedIsClicked : node->rdoMovejSpeedIsClicked);
    m_ui->frm_speed->setEnabled(m_ui->rdo_own->isChecked());
    m_ui->frm_joint_acceleration->setEnabled(m_ui->rdo_own->isChecked());
}

void BindProgramNodeView::updateCmbWaypointsItem()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->cmb_waypoints);
    m_ui->cmb_waypoints->clear();
    m_ui->cmb_waypoints->setCurrentText(QString::fromStdString(node->getTitle()));
}

void BindProgramNodeView::chooseMoveType(MoveNode::ConfigType type)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setPbnMoveType(type, true);
    updateUiSelect();
    updateMoveData();
    updateMoveDataUnit();
    updateRdoStopSelect();
    updateRdoBlendSelect();
    updateRdoSpeedSelect();
}

void BindProgramNodeView::on_pbn_moveJ_clicked()
{
    chooseMoveType(MoveNode::MOVE_J);
}

void BindProgramNodeView::on_pbn_moveL_clicked()
{
    chooseMoveType(MoveNode::MOVE_L);
}

void BindProgramNodeView::on_rdo_stop_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    node->setRdoStop(isLinear() ? MoveNode::MOVE_L : MoveNode::MOVE_J, true);
    m_ui->rdo_blend->setChecked(false);
    m_ui->frm_blend_radius->setEnabled(false);
}

void BindProgramNodeView::on_rdo_blend_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    node->setRdoBlend(isLinear() ? MoveNode::MOVE_L : MoveNode::MOVE_J, true);
    m_ui->rdo_stop->setChecked(false);
    m_ui->frm_blend_radius->setEnabled(true);
}

void BindProgramNodeView::on_rdo_own_clicked()
{
    updateUiSelect();
    m_ui->rdo_own->setChecked(true);
    m_ui->frm_speed->setEnabled(true);
    m_ui->frm_joint_acceleration->setEnabled(true);
}

void BindProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node || !(node->pbnMovelSelect || node->pbnMovejSelect))
        return;
    const bool linear = isLinear();
    node->setSpeed(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J,
        m_link.units().toStored(MoveFieldUnits::speedOf(linear), text.toDouble()));
}

void BindProgramNodeView::on_le_acceleration_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node || !(node->pbnMovelSelect || node->pbnMovejSelect))
        return;
    const bool linear = isLinear();
    node->setAcc(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J,
        m_link.units().toStored(MoveFieldUnits::accelerationOf(linear), text.toDouble()));
}

void BindProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node || !(node->pbnMovelSelect || node->pbnMovejSelect))
        return;
    node->setBlend(
        isLinear() ? MoveNode::MOVE_L : MoveNode::MOVE_J, m_link.units().toStored(Quantity::Length, text.toDouble()));
}

void BindProgramNodeView::on_pbn_edit_point_clicked()
{
    m_link.teach(this, [this](const NodeScreenLink::TaughtPosition& taught) {
        auto* node = contribution();
        if (!node)
            return;
        m_ui->pbn_moveL_to_point->setEnabled(true);
        m_ui->pbn_moveJ_to_point->setEnabled(true);
        node->setPose(taught.pose, taught.joints, taught.tcpOffset);
        updatePixmap(m_link.robotPicture(taught.joints, taught.pose));
    });
}

void BindProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    if (auto* node = contribution())
        m_link.moveJointTo(node->getRunningJointAngle());
}

void BindProgramNodeView::on_pbn_moveL_to_point_clicked()
{
    if (auto* node = contribution())
        m_link.moveLineTo(node->getRunningPose());
}

void BindProgramNodeView::on_pbn_newbind_point_clicked()
{
    if (auto* node = contribution())
        node->addNewBind();
}
