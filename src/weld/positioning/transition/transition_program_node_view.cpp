#include "positioning/transition/transition_program_node_view.h"

#include <QButtonGroup>
#include <QDebug>
#include <QLayout>
#include <QListView>

#include <velk_scope/system_api.h>
#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include "positioning/transition/transition_program_node_contribution.h"
#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "program_common/node_numbering.h"
#include "spot/common/neighbour_node_adder.h"
#include "spot/common/point_screen_styles.h"
#include "spot/common/robot_thumbnail.h"
#include "program_common/strict_entry_validator.h"
#include "ui_transition_program_node_view.h"
#include "program_common/node_screen_placement.h"

using tesk::velk_scope::MoveNode;
using tesk::velk_scope::WaypointNode;
using Quantity = MoveFieldUnits::Quantity;
using namespace point_screen_styles;

namespace {

bool isLinear(const std::string& method)
{
    return method == "MOVE_L";
}

} // namespace

TransitionProgramNodeView::TransitionProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TransitionProgramNodeView>())
    , m_api(std::move(api))
{ }

TransitionProgramNodeView::~TransitionProgramNodeView() = default;

void TransitionProgramNodeView::buildUi(long parentWidget,
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
{
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(parentWidget, this);
    m_ui->setupUi(this);
    styleHandle();
    keyboardHandle();
    exclusiveComponentsHandle();
    m_built = true;
    // Until a point is taught the screen shows the missing-robot picture.
    updatePixmap(nullptr);
}

TransitionProgramNodeContribution* TransitionProgramNodeView::contribution() const
{
    return m_provider ? dynamic_cast<TransitionProgramNodeContribution*>(m_provider->get()) : nullptr;
}

int TransitionProgramNodeView::unitType() const
{
    const auto system = m_api ? m_api->getSystemApi() : nullptr;
    return system ? system->getUnitType() : 0;
}

void TransitionProgramNodeView::styleHandle()
{
    m_ui->frm_move_type_select->setStyleSheet(kTabFrame);
    m_ui->pbn_moveJ->setStyleSheet(kTabButton);
    m_ui->pbn_moveL->setStyleSheet(kTabButton);
    m_ui->lbl_node_title->setStyleSheet(kTitle);
    m_ui->lbl_description->setStyleSheet(kDescription);
    m_ui->pbn_rename->setStyleSheet(kRename);
    for (QWidget* button : {m_ui->pbn_edit_point, m_ui->pbn_add_spot, m_ui->pbn_add_new_node})
        button->setStyleSheet(kActionButton);
    for (QWidget* button : {m_ui->pbn_moveL_to_point, m_ui->pbn_moveJ_to_point})
        button->setStyleSheet(kMoveToButton);
    for (QWidget* frame : {m_ui->frm_set_blend_radius, m_ui->frm_set__speed, m_ui->frm_add_point})
        frame->setStyleSheet(kRowFrame);
    for (QWidget* frame : {m_ui->frm_speed, m_ui->frm_blend_radius, m_ui->frm_joint_acceleration})
        frame->setStyleSheet(kFieldFrame);
    for (QWidget* edit : {m_ui->le_speed, m_ui->le_acceleration, m_ui->le_blend_radius})
        edit->setStyleSheet(kFieldEdit);
    for (QWidget* label :
        {m_ui->lbl_speed_unit, m_ui->lbl_blend_radius, m_ui->lbl_acceleration, m_ui->lbl_acceleration_unit})
        label->setStyleSheet(kFieldLabel);
    m_ui->lbl_warning->hide();
    m_ui->cmb_waypoints->setView(new QListView(m_ui->cmb_waypoints));
}

void TransitionProgramNodeView::keyboardHandle()
{
    MoveFieldKeyboards keyboards(m_api);
    m_keyboards = keyboards.manager();
    if (!m_keyboards)
        return;
    const int unit = unitType();
    const auto system = m_api->getSystemApi();
    // The limits follow the move kind of the node shown at the time of the check.
    const auto linear = [this] {
        const auto* node = contribution();
        return node && isLinear(node->motionMethod);
    };
    m_keyboards->registerPositiveDoubleKeyboard(
        m_ui->le_speed, {}, StrictEntryValidator::speed(system, unit, linear), {});
    m_keyboards->registerPositiveDoubleKeyboard(
        m_ui->le_acceleration, {}, StrictEntryValidator::acceleration(system, unit, linear), {});
    m_keyboards->registerPositiveDoubleKeyboard(m_ui->le_blend_radius, {}, StrictEntryValidator::blendRadius(unit), {});
    keyboards.registerName(
        m_ui->pbn_rename, [this] { return m_ui->cmb_waypoints->currentText().toStdString(); },
        [this](const std::string& text) {
            auto* node = contribution();
            if (!node)
                return;
            m_ui->cmb_waypoints->setCurrentText(QString::fromStdString(text));
            node->setNodeName(text);
            updateCmbWaypointsItem();
        });
}

void TransitionProgramNodeView::exclusiveComponentsHandle()
{
    m_motionMethodGroup = new QButtonGroup(this);
    m_motionMethodGroup->addButton(m_ui->pbn_moveJ, 0);
    m_motionMethodGroup->addButton(m_ui->pbn_moveL, 1);
    m_motionTypeGroup = new QButtonGroup(this);
    m_motionTypeGroup->addButton(m_ui->rdo_speed, 2);
    m_blendTypeGroup = new QButtonGroup(this);
    m_blendTypeGroup->addButton(m_ui->rdo_stop, 0);
    m_blendTypeGroup->addButton(m_ui->rdo_blend, 2);
    connect(m_motionMethodGroup, &QButtonGroup::idClicked, this, [this](int id) { slotUpdateMotionMethod(id); });
    connect(m_motionTypeGroup, &QButtonGroup::idClicked, this, [this](int id) { slotUpdateMotionType(id); });
    connect(m_blendTypeGroup, &QButtonGroup::idClicked, this, [this](int id) { slotUpdateBlendType(id); });
}

void TransitionProgramNodeView::openView()
{
    auto* node = contribution();
    if (!isBuilt() || !node)
        return;
    updateBlendType(node->blendType);
    updateMotionType(node->motionType);
    const std::string method = node->motionMethod;
    updateMotionMethod(method);
    updateBlendRadius(node->blendRadius);
    if (method == "MOVE_J") {
        updateSpeed(method, node->jointSpeed);
        updateAcceleration(method, node->jointAcceleration);
    } else {
        updateSpeed(method, node->cartesianSpeed);
        updateAcceleration(method, node->cartesianAcceleration);
    }
    updateNodeReachable(node->nodeReachable);
    updateCmbWaypointsItem();
    updateNodeTitle(node->identity().basicName());
}

void TransitionProgramNodeView::updateBlendType(const std::string& type)
{
    if (!isBuilt())
        return;
    const QSignalBlocker stop(m_ui->rdo_stop);
    const QSignalBlocker blend(m_ui->rdo_blend);
    const bool stopHere = type == "NO_BLEND";
    m_ui->rdo_stop->setChecked(stopHere);
    m_ui->rdo_blend->setChecked(!stopHere);
    m_ui->frm_blend_radius->setEnabled(!stopHere);
}

void TransitionProgramNodeView::updateMotionType(const std::string& type)
{
    if (!isBuilt())
        return;
    const QSignalBlocker speed(m_ui->rdo_speed);
    const bool timed = type == "TIME_MOTION";
    if (!timed)
        m_ui->rdo_speed->setChecked(true);
    m_ui->frm_speed->setEnabled(!timed);
    m_ui->frm_joint_acceleration->setEnabled(!timed);
}

void TransitionProgramNodeView::updateMotionMethod(const std::string& method)
{
    if (!isBuilt())
        return;
    const QSignalBlocker moveJ(m_ui->pbn_moveJ);
    const QSignalBlocker moveL(m_ui->pbn_moveL);
    if (method == "MOVE_J")
        m_ui->pbn_moveJ->setChecked(true);
    else
        m_ui->pbn_moveL->setChecked(true);
}

void TransitionProgramNodeView::updateBlendRadius(const double& radius)
{
    if (!isBuilt())
        return;
    const QSignalBlocker edit(m_ui->le_blend_radius);
    const MoveFieldUnits units(unitType());
    m_ui->le_blend_radius->setText(MoveFieldUnits::format(units.toShown(Quantity::Length, radius)));
    m_ui->lbl_blend_radius->setText(units.unitLabel(Quantity::Length));
}

void TransitionProgramNodeView::updateSpeed(const std::string& motionMethod, const double& value)
{
    if (!isBuilt() || (motionMethod != "MOVE_J" && motionMethod != "MOVE_L"))
        return;
    const QSignalBlocker edit(m_ui->le_speed);
    const QSignalBlocker radio(m_ui->rdo_speed);
    const bool linear = isLinear(motionMethod);
    const MoveFieldUnits units(unitType());
    m_ui->rdo_speed->setText(linear ? QObject::tr("Tool speed:") : QObject::tr("Joint speed:"));
    m_ui->le_speed->setText(MoveFieldUnits::format(units.toShown(MoveFieldUnits::speedOf(linear), value)));
    m_ui->lbl_speed_unit->setText(units.unitLabel(MoveFieldUnits::speedOf(linear)));
}

void TransitionProgramNodeView::updateAcceleration(const std::string& motionMethod, const double& value)
{
    if (!isBuilt() || (motionMethod != "MOVE_J" && motionMethod != "MOVE_L"))
        return;
    const QSignalBlocker edit(m_ui->le_acceleration);
    const bool linear = isLinear(motionMethod);
    const MoveFieldUnits units(unitType());
    m_ui->lbl_acceleration->setText(linear ? QObject::tr("Tool acceleration:") : QObject::tr("Joint acceleration:"));
    m_ui->le_acceleration->setText(
        MoveFieldUnits::format(units.toShown(MoveFieldUnits::accelerationOf(linear), value)));
    m_ui->lbl_acceleration_unit->setText(units.unitLabel(MoveFieldUnits::accelerationOf(linear)));
}

void TransitionProgramNodeView::updateNodeReachable(const bool& reachable)
{
    if (!isBuilt())
        return;
    m_ui->pbn_moveJ_to_point->setEnabled(reachable);
    m_ui->pbn_moveL_to_point->setEnabled(reachable);
}

void TransitionProgramNodeView::updateCmbWaypointsItem()
{
    auto* node = contribution();
    if (!isBuilt() || !node)
        return;
    const QSignalBlocker combo(m_ui->cmb_waypoints);
    m_ui->cmb_waypoints->clear();
    const std::string marker = NeighbourNodeAdder::transitionName();
    if (const auto parent = node->getcurrentParentTreeNode()) {
        for (const auto& child : parent->getChildren()) {
            const std::string title = NodeNumbering::titleOf(child);
            if (title.find(marker) != std::string::npos)
                m_ui->cmb_waypoints->addItem(QString::fromStdString(title));
        }
    }
    m_ui->cmb_waypoints->setCurrentText(QString::fromStdString(node->getTitle()));
}

void TransitionProgramNodeView::updateNodeTitle(const std::string& basicName)
{
    auto* node = contribution();
    if (!isBuilt() || !node)
        return;
    m_ui->lbl_node_title->setText(QString::fromStdString(basicName));
    node->refreshNames();
}

void TransitionProgramNodeView::updatePixmap(QPixmap* picture)
{
    // The node may be constructed before the host has built the screen.
    if (!isBuilt())
        return;
    RobotThumbnail::show(m_ui->wd_render_thumbnail, m_ui->lbl_render_thumbnail, picture, true);
}

void TransitionProgramNodeView::slotUpdateMotionMethod(const int& id)
{
    auto* node = contribution();
    if (!node || (id != 0 && id != 1))
        return;
    const bool linear = id == 1;
    node->setPushButtonMotionMethod(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J);
    const std::string method = node->motionMethod;
    updateSpeed(method, linear ? double(node->cartesianSpeed) : double(node->jointSpeed));
    updateAcceleration(method, linear ? double(node->cartesianAcceleration) : double(node->jointAcceleration));
}

void TransitionProgramNodeView::slotUpdateMotionType(const int&)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setRadioButtonMotionType(
        isLinear(node->motionMethod) ? WaypointNode::TOOL_MOTION : WaypointNode::JOINT_MOTION);
    m_ui->frm_speed->setEnabled(true);
    m_ui->frm_joint_acceleration->setEnabled(true);
}

void TransitionProgramNodeView::slotUpdateBlendType(const int& id)
{
    auto* node = contribution();
    if (!node || (id != 0 && id != 2))
        return;
    node->setRadioButtonBlendType(id == 0 ? WaypointNode::NO_BLEND : WaypointNode::WAYPOINT_BLEND);
    m_ui->frm_blend_radius->setEnabled(id == 2);
}

void TransitionProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    const bool linear = isLinear(node->motionMethod);
    const double stored = MoveFieldUnits(unitType()).toStored(MoveFieldUnits::speedOf(linear), text.toDouble());
    node->setSpeed(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J, stored);
}

void TransitionProgramNodeView::on_le_acceleration_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    const bool linear = isLinear(node->motionMethod);
    const double stored = MoveFieldUnits(unitType()).toStored(MoveFieldUnits::accelerationOf(linear), text.toDouble());
    node->setAcceleration(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J, stored);
}

void TransitionProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setBlendRadius(MoveFieldUnits(unitType()).toStored(Quantity::Length, text.toDouble()));
}

void TransitionProgramNodeView::on_pbn_edit_point_clicked()
{
    const auto ui = m_api ? m_api->getUserInterfaceApi() : nullptr;
    const auto interaction = ui ? ui->getUserInteraction() : nullptr;
    if (!interaction || !contribution())
        return;
    // The host keeps the callback: it holds no owning handle back to the host.
    auto* host = interaction.get();
    interaction->getUserDefinedRobotPosition(
        [this, host](bool ok, const std::vector<double>& pose, const std::vector<double>& joints,
            const std::vector<double>& tcpOffset) {
            auto* node = contribution();
            if (!ok || !node)
                return;
            m_ui->pbn_moveL_to_point->setEnabled(true);
            m_ui->pbn_moveJ_to_point->setEnabled(true);
            node->setNodePose(pose, joints, tcpOffset);
            updatePixmap(host->getRobotThumb(joints, pose));
        });
}

void TransitionProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    auto* node = contribution();
    const auto ui = m_api ? m_api->getUserInterfaceApi() : nullptr;
    const auto interaction = ui ? ui->getUserInteraction() : nullptr;
    if (!node || !interaction)
        return;
    // Where the running program goes: the point through the root's feature.
    const std::vector<double> joints = node->getRunningJointAngle();
    if (joints.empty()) {
        qWarning() << "{weld} no joint angles for the transition point: the robot is not moved";
        return;
    }
    interaction->requestUserToMoveJoint(joints, [](bool, int) {});
}

void TransitionProgramNodeView::on_pbn_moveL_to_point_clicked()
{
    auto* node = contribution();
    const auto ui = m_api ? m_api->getUserInterfaceApi() : nullptr;
    const auto interaction = ui ? ui->getUserInteraction() : nullptr;
    if (!node || !interaction)
        return;
    const std::vector<double> pose = node->getRunningPose();
    if (pose.empty()) {
        qWarning() << "{weld} no target pose for the transition point: the robot is not moved";
        return;
    }
    interaction->requestUserToMoveLine(pose, [](bool, int) {});
}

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
