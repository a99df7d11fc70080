#include "spot/spot/spot_program_node_view.h"

#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QLayout>
#include <QListView>

#include <velk_scope/system_api.h>
#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include "installation/weld_installation_node.h"
#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "spot/common/point_screen_styles.h"
#include "spot/common/robot_thumbnail.h"
#include "program_common/strict_entry_validator.h"
#include "spot/spot/spot_program_node_contribution.h"
#include "spot/spot_weld_project/spot_weld_project_program_node_contribution.h"
#include "ui_spot_program_node_view.h"
#include "program_common/node_screen_placement.h"

using tesk::velk_scope::WaypointNode;
using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;
using Quantity = MoveFieldUnits::Quantity;
using namespace point_screen_styles;

namespace {

const char* const kSpotParameterEdit
    = "QLineEdit{border-radius: 15px;border: 1px solid rgba(84,87,92,0.4);background-color: #FFFFFF;}";

void showNumber(QLineEdit* edit, double value)
{
    const QSignalBlocker blocker(edit);
    edit->setText(MoveFieldUnits::format(value));
}

} // namespace

SpotProgramNodeView::SpotProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::SpotProgramNodeView>())
    , m_api(std::move(api))
{ }

SpotProgramNodeView::~SpotProgramNodeView() = default;

void SpotProgramNodeView::buildUi(long parentWidget,
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
{
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(parentWidget, this);
    m_ui->setupUi(this);
    keyboardHandle();
    exclusiveComponentsHandle();
    styleHandle();
    m_ui->wd_artsen350->setEnabled(false);
    m_ui->wd_laser->setEnabled(false);
    m_built = true;
    // Until a point is taught the screen shows the missing-robot picture.
    updatePixmap(nullptr);
}

SpotProgramNodeContribution* SpotProgramNodeView::contribution() const
{
    return m_provider ? dynamic_cast<SpotProgramNodeContribution*>(m_provider->get()) : nullptr;
}

int SpotProgramNodeView::unitType() const
{
    const auto system = m_api ? m_api->getSystemApi() : nullptr;
    return system ? system->getUnitType() : 0;
}

void SpotProgramNodeView::keyboardHandle()
{
    MoveFieldKeyboards keyboards(m_api);
    m_keyboards = keyboards.manager();
    if (!m_keyboards)
        return;
    const int unit = unitType();
    const auto system = m_api->getSystemApi();
    const auto linear = [] { return true; };
    const auto number = [this](QWidget* field, std::shared_ptr<StrictEntryValidator> validator) {
        m_keyboards->registerPositiveDoubleKeyboard(field, {}, std::move(validator), {});
    };
    number(m_ui->le_speed, StrictEntryValidator::speed(system, unit, linear));
    number(m_ui->le_acceleration, StrictEntryValidator::acceleration(system, unit, linear));
    number(m_ui->le_blend_radius, StrictEntryValidator::blendRadius(unit));
    number(m_ui->le_artsen_spot_time, StrictEntryValidator::range(0, 5));
    keyboards.registerName(
        m_ui->pbn_rename, [this] { return m_ui->cmb_waypoints->currentText().toStdString(); },
        [this](const std::string& text) {
            auto* node = contribution();
            if (!node)
                return;
            m_ui->cmb_waypoints->setCurrentText(QString::fromStdString(text));
            node->setNodeName(text);
        });
    number(m_ui->le_artsen_spot_current, StrictEntryValidator::wholeAmperes(10, 350));
    number(m_ui->le_artsen_spot_voltage, StrictEntryValidator::range(1.4, 50));
    number(m_ui->le_laser_peak_power, StrictEntryValidator::range(0, 10));
    number(m_ui->le_laser_scanning_frequency, StrictEntryValidator::range(0, 5));
    number(m_ui->le_laser_spot_time, StrictEntryValidator::range(0, 20));
}

void SpotProgramNodeView::exclusiveComponentsHandle()
{
    m_functionGroup = new QButtonGroup(this);
    m_functionGroup->addButton(m_ui->pbn_params, 1);
    m_functionGroup->addButton(m_ui->pbn_moveL, 0);
    m_motionGroup = new QButtonGroup(this);
    m_motionGroup->addButton(m_ui->rdo_speed, 2);
    m_blendGroup = new QButtonGroup(this);
    m_blendGroup->addButton(m_ui->rdo_stop, 0);
    m_blendGroup->addButton(m_ui->rdo_blend, 2);
    connect(m_functionGroup, &QButtonGroup::idClicked, this, [this](int id) { slotUpdateStackedWidgetSelect(id); });
    connect(m_motionGroup, &QButtonGroup::idClicked, this, [this](int id) { slotUpdateMotionType(id); });
    connect(m_blendGroup, &QButtonGroup::idClicked, this, [this](int id) { slotUpdateBlendType(id); });
}

void SpotProgramNodeView::styleHandle()
{
    m_ui->frm_function_type->setStyleSheet(kTabFrame);
    for (QWidget* edit : {m_ui->le_artsen_spot_current, m_ui->le_artsen_spot_voltage, m_ui->le_artsen_spot_time,
             m_ui->le_laser_peak_power, m_ui->le_laser_scanning_frequency, m_ui->le_laser_spot_time})
        edit->setStyleSheet(kSpotParameterEdit);
    m_ui->pbn_moveL->setStyleSheet(kTabButton);
    m_ui->pbn_params->setStyleSheet(kTabButton);
    m_ui->lbl_node_title->setStyleSheet(kTitle);
    m_ui->lbl_description->setStyleSheet(kDescription);
    m_ui->pbn_rename->setStyleSheet(kRename);
    for (QWidget* button : {m_ui->pbn_edit_point, m_ui->pbn_add_spot, m_ui->pbn_add_new_node})
        button->setStyleSheet(kActionButton);
    for (QWidget* button : {m_ui->pbn_moveL_to_point, m_ui->pbn_moveJ_to_point})
        button->setStyleSheet(kMoveToButton);
    for (QWidget* frame : {m_ui->frm_set_blend_radius, m_ui->frm_set__speed, m_ui->frm_add_point})
        frame->setStyleSheet(kRowFrame);
    for (QWidget* frame : {m_ui->frm_speed, m_ui->frm_blend_radius, m_ui->frm_acceleration})
        frame->setStyleSheet(kFieldFrame);
    for (QWidget* edit : {m_ui->le_speed, m_ui->le_acceleration, m_ui->le_blend_radius})
        edit->setStyleSheet(kFieldEdit);
    for (QWidget* label :
        {m_ui->lbl_speed_unit, m_ui->lbl_blend_radius, m_ui->lbl_acceleration, m_ui->lbl_acceleration_unit})
        label->setStyleSheet(kFieldLabel);

    m_ui->wd_render_thumbnail->installEventFilter(this);
    const int side = qMin(m_ui->wd_render_thumbnail->width(), m_ui->wd_render_thumbnail->height());
    m_ui->lbl_render_thumbnail->setFixedSize(side, side);
    m_ui->lbl_warning->hide();
    m_ui->cmb_waypoints->setView(new QListView(m_ui->cmb_waypoints));
}

bool SpotProgramNodeView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_built && watched == m_ui->wd_render_thumbnail && event->type() == QEvent::Resize) {
        const int side = qMin(m_ui->wd_render_thumbnail->width(), m_ui->wd_render_thumbnail->height());
        if (m_ui->lbl_render_thumbnail->height() != side)
            m_ui->lbl_render_thumbnail->setFixedSize(side, side);
    }
    return QWidget::eventFilter(watched, event);
}

void SpotProgramNodeView::openView()
{
    auto* node = contribution();
    if (!m_built || !node)
        return;
    updateBlendType(node->blendType);
    updateMotionTime(node->motionTime);
    updateMotionType(node->motionType);
    updateBlendRadius(node->blendRadius);
    updateNodeReachable(node->nodeReachable);
    updateCartesianSpeed(node->cartesianSpeed);
    updateStackedWidgetSelect(node->stackedWidgetSelect);
    updateCartesianAcceleration(node->cartesianAcceleration);
    updateCmbWaypointsItem(node->getTitle(), node->getExistSpotName());
    // The box shows the node's own choice: a screen still checked from the
    // last spot point would claim standard values for one that uses its own.
    const bool standard = node->chkSpotStandardParamClicked;
    {
        const QSignalBlocker blocker(m_ui->chk_spot_standard_param);
        m_ui->chk_spot_standard_param->setChecked(standard);
    }
    m_ui->wd_artsen350->setEnabled(!standard);
    m_ui->wd_laser->setEnabled(!standard);
    updateInterfaceParameters();
    const auto install = node->getInstall();
    if (install)
        updateSpotParamsWidget(install->weldTypeIndex);
}

void SpotProgramNodeView::updateBlendType(const std::string& type)
{
    if (!m_built)
        return;
    const QSignalBlocker stop(m_ui->rdo_stop);
    const QSignalBlocker blend(m_ui->rdo_blend);
    const bool stopHere = type == "NO_BLEND";
    m_ui->rdo_stop->setChecked(stopHere);
    m_ui->rdo_blend->setChecked(!stopHere);
    m_ui->frm_blend_radius->setEnabled(!stopHere);
}

void SpotProgramNodeView::updateMotionTime(const double&)
{
    // The move's time is not shown.
}

void SpotProgramNodeView::updateMotionType(const std::string& type)
{
    if (!m_built)
        return;
    const QSignalBlocker speed(m_ui->rdo_speed);
    const bool timed = type == "TIME_MOTION";
    if (!timed)
        m_ui->rdo_speed->setChecked(true);
    m_ui->frm_speed->setEnabled(!timed);
    m_ui->frm_acceleration->setEnabled(!timed);
}

void SpotProgramNodeView::updateBlendRadius(const double& radius)
{
    if (!m_built)
        return;
    const MoveFieldUnits units(unitType());
    showNumber(m_ui->le_blend_radius, units.toShown(Quantity::Length, radius));
    m_ui->lbl_blend_radius->setText(units.unitLabel(Quantity::Length));
}

void SpotProgramNodeView::updateNodeReachable(const bool& reachable)
{
    if (!m_built)
        return;
    m_ui->pbn_moveJ_to_point->setEnabled(reachable);
    m_ui->pbn_moveL_to_point->setEnabled(reachable);
}

void SpotProgramNodeView::updateCartesianSpeed(const double& speed)
{
    if (!m_built)
        return;
    const QSignalBlocker radio(m_ui->rdo_speed);
    const MoveFieldUnits units(unitType());
    m_ui->rdo_speed->setText(QObject::tr("Tool speed:"));
    showNumber(m_ui->le_speed, units.toShown(Quantity::ToolSpeed, speed));
    m_ui->lbl_acceleration->setText(QObject::tr("Tool acceleration:"));
    m_ui->lbl_speed_unit->setText(units.unitLabel(Quantity::ToolSpeed));
}

void SpotProgramNodeView::updateStackedWidgetSelect(const int& index)
{
    if (!m_built)
        return;
    m_ui->stk_function->setCurrentIndex(index);
    const QSignalBlocker params(m_ui->pbn_params);
    const QSignalBlocker point(m_ui->pbn_moveL);
    if (index == 1)
        m_ui->pbn_params->setChecked(true);
    else
        m_ui->pbn_moveL->setChecked(true);
}

void SpotProgramNodeView::updateCartesianAcceleration(const double& acceleration)
{
    if (!m_built)
        return;
    const MoveFieldUnits units(unitType());
    showNumber(m_ui->le_acceleration, units.toShown(Quantity::ToolAcceleration, acceleration));
    m_ui->lbl_acceleration_unit->setText(units.unitLabel(Quantity::ToolAcceleration));
}

void SpotProgramNodeView::updateCmbWaypointsItem(const std::string& title, const QList<QString>& names)
{
    if (!m_built)
        return;
    const QSignalBlocker combo(m_ui->cmb_waypoints);
    m_ui->cmb_waypoints->clear();
    for (const QString& name : names)
        m_ui->cmb_waypoints->addItem(name);
    m_ui->cmb_waypoints->setCurrentText(QString::fromStdString(title));
}

void SpotProgramNodeView::updateInterfaceParameters()
{
    auto* node = contribution();
    if (!m_built || !node)
        return;
    const auto install = node->getInstall();
    if (!install) {
        qWarning() << "{weld} no welding installation: the spot values are not shown";
        return;
    }
    const int type = install->weldTypeIndex;
    if (type != ARC_WELDING && type != LASER_WELDING)
        return;
    // What the spot will use: the project's standard values or the node's own.
    const SpotProgramNodeContribution::SpotValues values
        = node->spotValues(static_cast<SpotProgramNodeContribution::WelderType>(type));
    if (type == ARC_WELDING) {
        showNumber(m_ui->le_artsen_spot_current, values.first);
        showNumber(m_ui->le_artsen_spot_voltage, values.second);
        showNumber(m_ui->le_artsen_spot_time, values.time);
    } else {
        showNumber(m_ui->le_laser_peak_power, values.first);
        showNumber(m_ui->le_laser_scanning_frequency, values.second);
        showNumber(m_ui->le_laser_spot_time, values.time);
    }
}

void SpotProgramNodeView::updateSpotParamsWidget(int weldType)
{
    if (!m_built || (weldType != ARC_WELDING && weldType != LASER_WELDING))
        return;
    m_ui->stk_spot_welder_type->setCurrentIndex(weldType);
}

void SpotProgramNodeView::updatePixmap(QPixmap* picture)
{
    // The node may be constructed before the host has built the screen.
    if (!m_built)
        return;
    RobotThumbnail::show(m_ui->wd_render_thumbnail, m_ui->lbl_render_thumbnail, picture, false);
}

void SpotProgramNodeView::slotUpdateStackedWidgetSelect(const int& id)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setPushButtonStackedWidgetSelect(id);
    m_ui->stk_function->setCurrentIndex(id);
}

void SpotProgramNodeView::slotUpdateMotionType(const int& id)
{
    auto* node = contribution();
    if (!node || (id != 0 && id != 2))
        return;
    node->setRadioButtonMotionType(id == 0 ? WaypointNode::TIME_MOTION : WaypointNode::TOOL_MOTION);
    m_ui->frm_speed->setEnabled(id == 2);
    m_ui->frm_acceleration->setEnabled(id == 2);
}

void SpotProgramNodeView::slotUpdateBlendType(const int& id)
{
    auto* node = contribution();
    if (!node || (id != 0 && id != 2))
        return;
    node->setRadioButtonBlendType(id == 0 ? WaypointNode::NO_BLEND : WaypointNode::WAYPOINT_BLEND);
    m_ui->frm_blend_radius->setEnabled(id == 2);
}

void SpotProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setSpeed(MoveFieldUnits(unitType()).toStored(Quantity::ToolSpeed, text.toDouble()));
}

void SpotProgramNodeView::on_le_acceleration_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setAcceleration(MoveFieldUnits(unitType()).toStored(Quantity::ToolAcceleration, text.toDouble()));
}

void SpotProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setBlendRadius(MoveFieldUnits(unitType()).toStored(Quantity::Length, text.toDouble()));
}

void SpotProgramNodeView::on_le_artsen_spot_current_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setSpotCurrent(ARC_WELDING, text.toDouble());
}

void SpotProgramNodeView::on_le_artsen_spot_voltage_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setSpotVoltage(ARC_WELDING, text.toDouble());
}

void SpotProgramNodeView::on_le_artsen_spot_time_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setSpotTime(ARC_WELDING, text.toDouble());
}

void SpotProgramNodeView::on_le_laser_peak_power_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setSpotPeakPower(LASER_WELDING, text.toDouble());
}

void SpotProgramNodeView::on_le_laser_scanning_frequency_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setSpotScanningFrequency(LASER_WELDING, text.toDouble());
}

void SpotProgramNodeView::on_le_laser_spot_time_textChanged(const QString& text)
{
    if (auto* node = contribution())
        node->setSpotTime(LASER_WELDING, text.toDouble());
}

void SpotProgramNodeView::on_chk_spot_standard_param_clicked(bool checked)
{
    auto* node = contribution();
    if (!node)
        return;
    // A view setting of the screen, not an edit of the program: no undo step.
    node->chkSpotStandardParamClicked = checked;
    m_ui->wd_artsen350->setEnabled(!checked);
    m_ui->wd_laser->setEnabled(!checked);
    updateInterfaceParameters();
}

void SpotProgramNodeView::on_pbn_edit_point_clicked()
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

void SpotProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    auto* node = contribution();
    const auto ui = m_api ? m_api->getUserInterfaceApi() : nullptr;
    const auto interaction = ui ? ui->getUserInteraction() : nullptr;
    if (!node || !interaction)
        return;
    const std::vector<double> joints = node->getRunningJointAngle();
    if (joints.empty()) {
        qWarning() << "{weld} no joint angles for the spot point: the robot is not moved";
        return;
    }
    interaction->requestUserToMoveJoint(joints, [](bool, int) {});
}

void SpotProgramNodeView::on_pbn_moveL_to_point_clicked()
{
    auto* node = contribution();
    const auto ui = m_api ? m_api->getUserInterfaceApi() : nullptr;
    const auto interaction = ui ? ui->getUserInteraction() : nullptr;
    if (!node || !interaction)
        return;
    const std::vector<double> pose = node->getRunningPose();
    if (pose.empty()) {
        qWarning() << "{weld} no target pose for the spot point: the robot is not moved";
        return;
    }
    interaction->requestUserToMoveLine(pose, [](bool, int) {});
}

void SpotProgramNodeView::on_pbn_add_spot_clicked()
{
    if (auto* node = contribution())
        node->addSpotProgramNode();
}

void SpotProgramNodeView::on_pbn_add_new_node_clicked()
{
    if (auto* node = contribution())
        node->addTransitionProgramNode();
}
