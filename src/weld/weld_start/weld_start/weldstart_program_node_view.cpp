#include "weld_start/weld_start/weldstart_program_node_view.h"

#include "installation/weld_installation_node.h"
#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "ui_weldstart_program_node_view.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"
#include "program_common/node_screen_placement.h"

#include <velk_scope/system_api.h>
#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QListView>
#include <QPixmap>
#include <QSignalBlocker>

using namespace tesk::velk_scope;
using Quantity = MoveFieldUnits::Quantity;

namespace {

QString qobjectText(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

// The move fields show the tool values of a linear approach and the joint
// values of a joint approach; nothing when neither is chosen.
enum class ShownMove { Linear, Joint, None };

ShownMove shownMove(WeldStartProgramNodeContribution* node)
{
    if (node->movel_is_select)
        return ShownMove::Linear;
    return node->movej_is_select ? ShownMove::Joint : ShownMove::None;
}

} // namespace

WeldStartProgramNodeView::WeldStartProgramNodeView(std::shared_ptr<ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_WeldStartProgramNodeView>())
    , m_api(std::move(api))
{ }

WeldStartProgramNodeView::~WeldStartProgramNodeView() = default;

void WeldStartProgramNodeView::buildUi(
    long parent, std::shared_ptr<ContributionProvider<ProgramNodeContribution>> provider)
{
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(parent, this);
    ui->setupUi(this);
    keyboardHandle();
    areaOfSetButtonGroup();
    styleHandle();
}

WeldStartProgramNodeContribution* WeldStartProgramNodeView::contribution() const
{
    ProgramNodeContribution* current = m_provider ? m_provider->get() : nullptr;
    return dynamic_cast<WeldStartProgramNodeContribution*>(current);
}

int WeldStartProgramNodeView::unitType() const
{
    auto system = m_api ? m_api->getSystemApi() : nullptr;
    return system ? system->getUnitType() : 0;
}

void WeldStartProgramNodeView::openView()
{
    auto* node = contribution();
    if (!node)
        return;
    updatePixmap();
    updateMoveData();
    updateMoveDataUnit();
    updateMovetoEnabled();
    updateRdoTimeSelect();
    updateRdoSpeedSelect();
    updateCmbWaypointItem();
    updateChkWhethereToArc();
    updateFrmMoveTypeSelect();
    updateCmbWeldTrackSelect();
    updateTrackImage(static_cast<short>(int(node->cmb_weld_track)));
    updateCmbCraftId();
}

bool WeldStartProgramNodeView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == ui->wd_render_thumbnail) {
            const int side = qMin(ui->wd_render_thumbnail->width(), ui->wd_render_thumbnail->height());
            if (ui->lbl_render_thumbnail->height() != side)
                ui->lbl_render_thumbnail->setFixedSize(side, side);
        } else if (watched == ui->wd_track) {
            ui->lbl_track->setFixedSize(ui->wd_track->size());
            if (auto* node = contribution())
                updateTrackImage(static_cast<short>(int(node->cmb_weld_track)));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- refreshes -------------------------------------------------------------------

void WeldStartProgramNodeView::updateMoveData()
{
    auto* node = contribution();
    if (!node)
        return;
    const ShownMove move = shownMove(node);
    if (move == ShownMove::None)
        return;
    const bool linear = move == ShownMove::Linear;
    const MoveFieldUnits units(unitType());
    const QSignalBlocker b1(ui->rdo_own), b2(ui->le_speed), b3(ui->le_acceleration), b4(ui->lbl_acceleration);
    ui->rdo_own->setText(qobjectText(linear ? "Tool speed:" : "Joint speed:"));
    ui->lbl_acceleration->setText(qobjectText(linear ? "Tool acceleration:" : "Joint acceleration:"));
    const double speed = linear ? double(node->weldstart_movel_speed) : double(node->weldstart_movej_speed);
    const double acc = linear ? double(node->weldstart_movel_acc) : double(node->weldstart_movej_acc);
    ui->le_speed->setText(MoveFieldUnits::format(units.toShown(MoveFieldUnits::speedOf(linear), speed)));
    ui->le_acceleration->setText(MoveFieldUnits::format(units.toShown(MoveFieldUnits::accelerationOf(linear), acc)));
}

void WeldStartProgramNodeView::updateMoveDataUnit()
{
    auto* node = contribution();
    if (!node)
        return;
    const ShownMove move = shownMove(node);
    if (move == ShownMove::None)
        return;
    const bool linear = move == ShownMove::Linear;
    const MoveFieldUnits units(unitType());
    ui->lbl_speed_unit->setText(units.unitLabel(MoveFieldUnits::speedOf(linear)));
    ui->lbl_acceleration_unit->setText(units.unitLabel(MoveFieldUnits::accelerationOf(linear)));
}

void WeldStartProgramNodeView::updateMovetoEnabled()
{
    if (auto* node = contribution())
        ui->pbn_moveJ_to_point->setEnabled(node->pbn_movej_to_point_enable);
}

void WeldStartProgramNodeView::updateRdoTimeSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(ui->rdo_own);
    ui->rdo_own->setChecked(node->rdo_movel_speed_is_clicked);
}

void WeldStartProgramNodeView::updateRdoSpeedSelect()
{
    const bool on = ui->rdo_own->isChecked();
    ui->frm_speed->setEnabled(on);
    ui->frm_joint_acceleration->setEnabled(on);
}

void WeldStartProgramNodeView::updateChkWhethereToArc()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(ui->chk_whethere_to_arc);
    ui->chk_whethere_to_arc->setChecked(node->chk_whethere_to_arc);
}

void WeldStartProgramNodeView::updateFrmMoveTypeSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    if (node->pbn_movel_select) {
        ui->stk_config_type->setCurrentWidget(ui->wd_move);
        ui->pbn_moveL->setChecked(true);
    } else if (node->pbn_weld_track_select) {
        ui->stk_config_type->setCurrentWidget(ui->wd_weld_track);
        ui->pbn_weld_track->setChecked(true);
    }
}

void WeldStartProgramNodeView::setTrackButtonText(int trackType)
{
    static const char* const kinds[] = {"Linear", "Circular", "Spot"};
    if (trackType >= 0 && trackType < 3)
        ui->pbn_add_track->setText("+" + qobjectText(kinds[trackType]));
}

void WeldStartProgramNodeView::updateCmbWeldTrackSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker b1(ui->cmb_track_type), b2(ui->pbn_add_track);
    const int trackType = node->cmb_weld_track;
    ui->cmb_track_type->setCurrentIndex(trackType);
    setTrackButtonText(trackType);
}

void WeldStartProgramNodeView::updateCmbWaypointItem()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(ui->cmb_waypoints);
    ui->cmb_waypoints->clear();
    const std::string kind = qobjectText("Weldstart").toStdString();
    if (auto pattern = node->getWeldPatternTree()) {
        for (const auto& child : pattern->getChildren()) {
            auto programNode = child->getProgramNode();
            auto childContribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
            if (!childContribution)
                continue;
            const std::string title = childContribution->getTitle();
            if (title.find(kind) != std::string::npos)
                ui->cmb_waypoints->addItem(QString::fromStdString(title));
        }
    }
    ui->cmb_waypoints->setCurrentText(QString::fromStdString(node->getTitle()));
}

void WeldStartProgramNodeView::updateCmbCraftId()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(ui->cmb_craft_id);
    ui->cmb_craft_id->clear();
    ui->cmb_craft_id->addItem(tr("No"));
    const int chosen = node->parameterID;
    if (auto install = node->getInstall()) {
        const std::vector<int> ids = install->processParameterId;
        for (int id : ids) {
            ui->cmb_craft_id->addItem(QString::number(id));
            if (id == chosen)
                ui->cmb_craft_id->setCurrentIndex(ui->cmb_craft_id->count() - 1);
        }
    }
}

void WeldStartProgramNodeView::updateTrackImage(const short& trackType)
{
    const QString path = trackType == 1 ? QStringLiteral(":/icons/circular_normal_jiachang.png")
                                        : QStringLiteral(":/icons/Line_normal_jiachang.png");
    const QPixmap picture(path);
    if (picture.isNull() || ui->lbl_track->width() <= 0 || ui->lbl_track->height() <= 0) {
        ui->lbl_track->setPixmap(picture);
        return;
    }
    ui->lbl_track->setPixmap(picture.scaled(ui->lbl_track->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void WeldStartProgramNodeView::updatePixmap()
{
    auto* node = contribution();
    if (!node) {
        updatePixmap(nullptr);
        return;
    }
    const int side = qMin(ui->wd_render_thumbnail->width(), ui->wd_render_thumbnail->height());
    ui->wd_render_thumbnail->setFixedSize(side, side);
    QPixmap* thumb = nullptr;
    if (node->weldstart_is_define && m_api && m_api->getUserInterfaceApi()) {
        if (auto interaction = m_api->getUserInterfaceApi()->getUserInteraction())
            thumb = interaction->getRobotThumb(node->weldstart_joints, node->weldstart_pose);
    }
    updatePixmap(thumb);
}

void WeldStartProgramNodeView::updatePixmap(QPixmap* pixmap)
{
    if (!ui->wd_render_thumbnail)
        return;
    const bool none = !pixmap || pixmap->isNull();
    ui->wd_render_thumbnail->setStyleSheet(none ? "QWidget{border: 0px;}" : "QWidget{border: 1px solid gray;}");
    const QPixmap shown = none ? QPixmap(QStringLiteral(":/icons/robot_missing.png")) : *pixmap;
    const QSize room(qMax(1, ui->lbl_render_thumbnail->width() - 2), qMax(1, ui->lbl_render_thumbnail->height() - 2));
    ui->lbl_render_thumbnail->setPixmap(
        shown.isNull() ? shown : shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

unsigned int WeldStartProgramNodeView::getCraftSelectId() const
{
    bool ok = false;
    const unsigned int id = ui->cmb_craft_id->currentText().toUInt(&ok);
    return ok ? id : 0;
}

// --- slots ---------------------------------------------------------------------------

void WeldStartProgramNodeView::on_rdo_own_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    node->setRdoSpeedSelect(MoveNode::MOVE_L, true);
    ui->frm_speed->setEnabled(true);
    ui->frm_joint_acceleration->setEnabled(true);
}

void WeldStartProgramNodeView::on_pbn_moveL_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    ui->stk_config_type->setCurrentWidget(ui->wd_move);
    node->setPbnMoveType(MoveNode::MOVE_L, true);
    updateMoveData();
    updateMoveDataUnit();
}

void WeldStartProgramNodeView::on_pbn_moveJ_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    node->setPbnMoveType(MoveNode::MOVE_J, true);
    ui->stk_config_type->setCurrentWidget(ui->wd_move);
    updateMoveData();
    updateMoveDataUnit();
}

void WeldStartProgramNodeView::on_pbn_add_track_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    switch (ui->cmb_track_type->currentIndex()) {
    case 0:
        node->addLinear();
        break;
    case 1:
        node->addCircular();
        break;
    case 2:
        node->addSpotPoint();
        break;
    default:
        break;
    }
}

void WeldStartProgramNodeView::on_pbn_edit_point_clicked()
{
    if (!contribution() || !m_api || !m_api->getUserInterfaceApi())
        return;
    auto interaction = m_api->getUserInterfaceApi()->getUserInteraction();
    if (!interaction)
        return;
    interaction->getUserDefinedRobotPosition(
        [this, interaction](bool confirmed, const std::vector<double>& pose, const std::vector<double>& joints,
            const std::vector<double>& tcpOffset) {
            auto* node = contribution();
            if (!confirmed || !node)
                return;
            ui->pbn_moveJ_to_point->setEnabled(true);
            node->setPose(pose, joints, tcpOffset);
            updatePixmap(interaction->getRobotThumb(joints, pose));
        });
}

void WeldStartProgramNodeView::on_pbn_weld_track_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    ui->stk_config_type->setCurrentWidget(ui->wd_weld_track);
    node->setPbnWeldTrackClicked(true);
}

void WeldStartProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    auto* node = contribution();
    if (!node || !m_api || !m_api->getUserInterfaceApi())
        return;
    auto interaction = m_api->getUserInterfaceApi()->getUserInteraction();
    const std::vector<double> joints = node->getRunningJointAngle();
    // Without a weld program root there is no target to move to.
    if (!interaction || joints.empty())
        return;
    interaction->requestUserToMoveJoint(joints, [](bool, int) {});
}

void WeldStartProgramNodeView::on_chk_whethere_to_arc_clicked(bool checked)
{
    if (auto* node = contribution())
        node->setWhethereToArc(checked);
}

void WeldStartProgramNodeView::storeMoveValue(const QString& text, bool speed)
{
    auto* node = contribution();
    if (!node)
        return;
    bool linear = true;
    if (node->pbn_movel_select)
        linear = true;
    else if (node->pbn_movej_select)
        linear = false;
    else
        return;
    const MoveFieldUnits units(unitType());
    const double shown = text.toDouble();
    const Quantity quantity = speed ? MoveFieldUnits::speedOf(linear) : MoveFieldUnits::accelerationOf(linear);
    const double stored = units.toStored(quantity, shown);
    const auto type = linear ? MoveNode::MOVE_L : MoveNode::MOVE_J;
    if (speed)
        node->setSpeed(type, stored);
    else
        node->setAcc(type, stored);
}

void WeldStartProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    storeMoveValue(text, true);
}

void WeldStartProgramNodeView::on_le_acceleration_textChanged(const QString& text)
{
    storeMoveValue(text, false);
}

void WeldStartProgramNodeView::on_cmb_track_type_currentIndexChanged(int index)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setCmbWeldTrackSelect(index);
    setTrackButtonText(index);
    updateTrackImage(static_cast<short>(index));
}

void WeldStartProgramNodeView::on_pbn_add_linear_clicked()
{
    if (auto* node = contribution())
        node->addLinear();
}

void WeldStartProgramNodeView::on_pbn_add_circular_clicked()
{
    if (auto* node = contribution())
        node->addCircular();
}

void WeldStartProgramNodeView::on_cmb_craft_id_currentIndexChanged(const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    bool ok = false;
    const int id = text.toInt(&ok, 10);
    node->setParameterID(ok && id > 0 ? id : -1);
}

// --- set-up ------------------------------------------------------------------------------

void WeldStartProgramNodeView::keyboardHandle()
{
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_api);
    if (!m_keyboards->isValid())
        return;
    const auto showsLinear = [this] {
        auto* node = contribution();
        return !node || node->movel_is_select;
    };
    m_keyboards->registerSpeed(ui->le_speed, showsLinear);
    m_keyboards->registerAcceleration(ui->le_acceleration, showsLinear);
    m_keyboards->registerName(
        ui->pbn_icon, [this] { return ui->cmb_waypoints->currentText().toStdString(); },
        [this](std::string name) {
            ui->cmb_waypoints->setCurrentText(QString::fromStdString(name));
            if (auto* node = contribution())
                node->setShowName(name);
            updateCmbWaypointItem();
        },
        15);
}

void WeldStartProgramNodeView::areaOfSetButtonGroup()
{
    m_moveTypeGroup = new QButtonGroup(this);
    m_moveTypeGroup->setExclusive(true);
    m_moveTypeGroup->addButton(ui->pbn_moveL, 0);
    m_moveTypeGroup->addButton(ui->pbn_weld_track, 1);
    // rdo_own alone in an exclusive group: a click cannot uncheck it.
    m_speedChoiceGroup = new QButtonGroup(this);
    m_speedChoiceGroup->setExclusive(true);
    m_speedChoiceGroup->addButton(ui->rdo_own, 0);
}

void WeldStartProgramNodeView::styleHandle()
{
    ui->wd_render_thumbnail->installEventFilter(this);
    ui->wd_track->installEventFilter(this);
    const int side = qMin(ui->wd_render_thumbnail->width(), ui->wd_render_thumbnail->height());
    ui->lbl_render_thumbnail->setFixedSize(side, side);
    ui->lbl_track->setFixedSize(ui->wd_track->size());

    const QString font = QStringLiteral("font-family: \"PingFang SC\";");
    ui->frm_move_type_select->setStyleSheet("QFrame#frm_move_type_select{background-color: white;"
                                            " border: 1px solid rgba(84,87,92,0.4); border-radius: 15px;}");
    const QString moveTypeButton
        = "QPushButton{background-color: white; border: none; border-radius: 13px; min-width: 88px; color: black;"
          " font-size: 12px; font-weight: 500;"
        + font
        + "}"
          "QPushButton:checked{background-color: #54575C; color: white;}";
    for (auto* button : {ui->pbn_moveJ, ui->pbn_moveL, ui->pbn_weld_track})
        button->setStyleSheet(moveTypeButton);
    ui->lbl_node_title->setStyleSheet(
        ui->lbl_node_title->styleSheet() + "\nfont-weight: bold; font-size: 17px; color: #333333;");
    ui->lbl_add_newnode_title->setStyleSheet(ui->lbl_add_newnode_title->styleSheet() + "\ncolor: #333333;");
    ui->pbn_icon->setStyleSheet("QPushButton{border: none; background: transparent; font-size: 13px; font-weight: 500;"
                                " color: #FF7400;"
        + font + "}");
    const QString filled
        = "QPushButton{background-color: #FF7400; border: none; border-radius: 15px; color: white; font-size: 12px;"
          " font-weight: 600;"
        + font
        + "}"
          "QPushButton:hover, QPushButton:pressed{background-color: #FF963E;}"
          "QPushButton:disabled{background-color: rgba(255,116,0,102);}";
    for (auto* button : {ui->pbn_add_track, ui->pbn_edit_point, ui->pbn_add_linear, ui->pbn_add_circular})
        button->setStyleSheet(filled);
    ui->pbn_moveJ_to_point->setStyleSheet(
        "QPushButton{background-color: white; border: 1px solid #FF7400; color: #FF7400; font-size: 12px;"
        " font-weight: 500; border-radius: 15px;"
        + font
        + "}"
          "QPushButton:hover, QPushButton:pressed{background-color: rgba(255,116,0,202); border: none; color: white;}"
          "QPushButton:disabled{border: 1px solid rgba(255,116,0,102); color: rgba(255,116,0,102);}");
    // Selected by name: labels are frames too and must not take the panels' look.
    for (auto* frame : {ui->frm_set_speed, ui->frm_set_blend_radius})
        frame->setStyleSheet(
            QStringLiteral("QFrame#%1{background-color: #F4F4F4; border-radius: 5px;}").arg(frame->objectName()));
    for (auto* frame : {ui->frm_speed, ui->frm_joint_acceleration, ui->frm_blend_radius})
        frame->setStyleSheet(QStringLiteral("QFrame#%1{background-color: white; border: 1px solid #B8B9BB;"
                                            " border-radius: 15px; padding: 0px 4px;}")
                                 .arg(frame->objectName()));
    for (auto* label : {ui->lbl_speed_unit, ui->lbl_acceleration, ui->lbl_acceleration_unit})
        label->setStyleSheet("QLabel{border: none; color: #333333;}");
    for (auto* edit : {ui->le_speed, ui->le_acceleration})
        edit->setStyleSheet("QLineEdit{border: none; border-radius: 15px;}");
    for (auto* label : {ui->lbl_weld_start_node_description, ui->lbl_weld_track_description})
        label->setStyleSheet("QLabel{font-size: 13px; font-weight: 500; color: #333333;" + font + "}");
    ui->cmb_craft_id->setStyleSheet("QComboBox{border: none; border-radius: 14px;}");

    ui->cmb_waypoints->setView(new QListView(ui->cmb_waypoints));
    {
        const QSignalBlocker blocker(ui->cmb_track_type);
        ui->cmb_track_type->addItem(qobjectText("Linear"));
        ui->cmb_track_type->addItem(qobjectText("Circular"));
    }
    ui->cmb_track_type->setView(new QListView(ui->cmb_track_type));

    ui->pbn_moveJ->hide();
    ui->pbn_moveL->hide();
    ui->pbn_weld_track->hide();
    ui->lbl_warning->hide();
}
