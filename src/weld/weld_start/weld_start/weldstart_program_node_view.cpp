#include "weld_start/weld_start/weldstart_program_node_view.h"

#include "installation/weld_installation_node.h"
#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "ui_weldstart_program_node_view.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

#include <QButtonGroup>
#include <QEvent>
#include <QListView>
#include <QPixmap>
#include <QSignalBlocker>

using namespace tesk::velk_scope;
using Quantity = MoveFieldUnits::Quantity;

WeldStartProgramNodeView::WeldStartProgramNodeView(std::shared_ptr<ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

WeldStartProgramNodeView::~WeldStartProgramNodeView() = default;

void WeldStartProgramNodeView::buildForm()
{
    keyboardHandle();
    areaOfSetButtonGroup();
    styleHandle();
}

std::optional<bool> WeldStartProgramNodeView::shownMoveIsLinear() const
{
    auto* node = contribution();
    if (!node || !(node->movel_is_select || node->movej_is_select))
        return std::nullopt;
    return bool(node->movel_is_select);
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
        if (watched == m_ui->wd_render_thumbnail) {
            const int side = qMin(m_ui->wd_render_thumbnail->width(), m_ui->wd_render_thumbnail->height());
            if (m_ui->lbl_render_thumbnail->height() != side)
                m_ui->lbl_render_thumbnail->setFixedSize(side, side);
        } else if (watched == m_ui->wd_track) {
            m_ui->lbl_track->setFixedSize(m_ui->wd_track->size());
            if (auto* node = contribution())
                updateTrackImage(static_cast<short>(int(node->cmb_weld_track)));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- refreshes -------------------------------------------------------------------

void WeldStartProgramNodeView::updateMoveData()
{
    const auto shownLinear = shownMoveIsLinear();
    if (!shownLinear)
        return;
    auto* node = contribution();
    const bool linear = *shownLinear;
    const MoveFieldUnits units = m_link.units();
    const QSignalBlocker b1(m_ui->rdo_own), b2(m_ui->le_speed), b3(m_ui->le_acceleration), b4(m_ui->lbl_acceleration);
    m_ui->rdo_own->setText(QObject::tr(linear ? "Tool speed:" : "Joint speed:"));
    m_ui->lbl_acceleration->setText(QObject::tr(linear ? "Tool acceleration:" : "Joint acceleration:"));
    const double speed = linear ? double(node->weldstart_movel_speed) : double(node->weldstart_movej_speed);
    const double acc = linear ? double(node->weldstart_movel_acc) : double(node->weldstart_movej_acc);
    m_ui->le_speed->setText(MoveFieldUnits::format(units.toShown(MoveFieldUnits::speedOf(linear), speed)));
    m_ui->le_acceleration->setText(MoveFieldUnits::format(units.toShown(MoveFieldUnits::accelerationOf(linear), acc)));
}

void WeldStartProgramNodeView::updateMoveDataUnit()
{
    const auto linear = shownMoveIsLinear();
    if (!linear)
        return;
    const MoveFieldUnits units = m_link.units();
    m_ui->lbl_speed_unit->setText(units.unitLabel(MoveFieldUnits::speedOf(*linear)));
    m_ui->lbl_acceleration_unit->setText(units.unitLabel(MoveFieldUnits::accelerationOf(*linear)));
}

void WeldStartProgramNodeView::updateMovetoEnabled()
{
    if (auto* node = contribution())
        m_ui->pbn_moveJ_to_point->setEnabled(node->pbn_movej_to_point_enable);
}

void WeldStartProgramNodeView::updateRdoTimeSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->rdo_own);
    m_ui->rdo_own->setChecked(node->rdo_movel_speed_is_clicked);
}

void WeldStartProgramNodeView::updateRdoSpeedSelect()
{
    const bool on = m_ui->rdo_own->isChecked();
    m_ui->frm_speed->setEnabled(on);
    m_ui->frm_joint_acceleration->setEnabled(on);
}

void WeldStartProgramNodeView::updateChkWhethereToArc()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->chk_whethere_to_arc);
    m_ui->chk_whethere_to_arc->setChecked(node->chk_whethere_to_arc);
}

void WeldStartProgramNodeView::updateFrmMoveTypeSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    if (node->pbn_movel_select) {
        m_ui->stk_config_type->setCurrentWidget(m_ui->wd_move);
        m_ui->pbn_moveL->setChecked(true);
    } else if (node->pbn_weld_track_select) {
        m_ui->stk_config_type->setCurrentWidget(m_ui->wd_weld_track);
        m_ui->pbn_weld_track->setChecked(true);
    }
}

void WeldStartProgramNodeView::setTrackButtonText(int trackType)
{
    static const char* const kinds[] = {"Linear", "Circular", "Spot"};
    if (trackType >= 0 && trackType < 3)
        m_ui->pbn_add_track->setText("+" + QObject::tr(kinds[trackType]));
}

void WeldStartProgramNodeView::updateCmbWeldTrackSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker b1(m_ui->cmb_track_type), b2(m_ui->pbn_add_track);
    const int trackType = node->cmb_weld_track;
    m_ui->cmb_track_type->setCurrentIndex(trackType);
    setTrackButtonText(trackType);
}

void WeldStartProgramNodeView::updateCmbWaypointItem()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->cmb_waypoints);
    m_ui->cmb_waypoints->clear();
    const std::string kind = QObject::tr("Weldstart").toStdString();
    if (auto pattern = node->getWeldPatternTree()) {
        for (const auto& child : pattern->getChildren()) {
            auto programNode = child->getProgramNode();
            auto childContribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
            if (!childContribution)
                continue;
            const std::string title = childContribution->getTitle();
            if (title.find(kind) != std::string::npos)
                m_ui->cmb_waypoints->addItem(QString::fromStdString(title));
        }
    }
    m_ui->cmb_waypoints->setCurrentText(QString::fromStdString(node->getTitle()));
}

void WeldStartProgramNodeView::updateCmbCraftId()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->cmb_craft_id);
    m_ui->cmb_craft_id->clear();
    m_ui->cmb_craft_id->addItem(tr("No"));
    const int chosen = node->parameterID;
    if (auto install = node->getInstall()) {
        const std::vector<int> ids = install->processParameterId;
        for (int id : ids) {
            m_ui->cmb_craft_id->addItem(QString::number(id));
            if (id == chosen)
                m_ui->cmb_craft_id->setCurrentIndex(m_ui->cmb_craft_id->count() - 1);
        }
    }
}

void WeldStartProgramNodeView::updateTrackImage(const short& trackType)
{
    const QString path = trackType == 1 ? QStringLiteral(":/icons/circular_normal_jiachang.png")
                                        : QStringLiteral(":/icons/Line_normal_jiachang.png");
    const QPixmap picture(path);
    if (picture.isNull() || m_ui->lbl_track->width() <= 0 || m_ui->lbl_track->height() <= 0) {
        m_ui->lbl_track->setPixmap(picture);
        return;
    }
    m_ui->lbl_track->setPixmap(picture.scaled(m_ui->lbl_track->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void WeldStartProgramNodeView::updatePixmap()
{
    auto* node = contribution();
    if (!node) {
        updatePixmap(nullptr);
        return;
    }
    const int side = qMin(m_ui->wd_render_thumbnail->width(), m_ui->wd_render_thumbnail->height());
    m_ui->wd_render_thumbnail->setFixedSize(side, side);
    updatePixmap(
        node->weldstart_is_define ? m_link.robotPicture(node->weldstart_joints, node->weldstart_pose) : nullptr);
}

void WeldStartProgramNodeView::updatePixmap(QPixmap* pixmap)
{
    if (!m_ui->wd_render_thumbnail)
        return;
    const bool none = !pixmap || pixmap->isNull();
    m_ui->wd_render_thumbnail->setStyleSheet(none ? "QWidget{border: 0px;}" : "QWidget{border: 1px solid gray;}");
    const QPixmap shown = none ? QPixmap(QStringLiteral(":/icons/robot_missing.png")) : *pixmap;
    const QSize room(
        qMax(1, m_ui->lbl_render_thumbnail->width() - 2), qMax(1, m_ui->lbl_render_thumbnail->height() - 2));
    m_ui->lbl_render_thumbnail->setPixmap(
        shown.isNull() ? shown : shown.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

unsigned int WeldStartProgramNodeView::getCraftSelectId() const
{
    bool ok = false;
    const unsigned int id = m_ui->cmb_craft_id->currentText().toUInt(&ok);
    return ok ? id : 0;
}

// --- slots ---------------------------------------------------------------------------

void WeldStartProgramNodeView::on_rdo_own_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    node->setRdoSpeedSelect(MoveNode::MOVE_L, true);
    m_ui->frm_speed->setEnabled(true);
    m_ui->frm_joint_acceleration->setEnabled(true);
}

void WeldStartProgramNodeView::on_pbn_moveL_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    m_ui->stk_config_type->setCurrentWidget(m_ui->wd_move);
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
    m_ui->stk_config_type->setCurrentWidget(m_ui->wd_move);
    updateMoveData();
    updateMoveDataUnit();
}

void WeldStartProgramNodeView::on_pbn_add_track_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    switch (m_ui->cmb_track_type->currentIndex()) {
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
    m_link.teach(this, [this](const NodeScreenLink::TaughtPosition& taught) {
        auto* node = contribution();
        if (!node)
            return;
        m_ui->pbn_moveJ_to_point->setEnabled(true);
        node->setPose(taught.pose, taught.joints, taught.tcpOffset);
        updatePixmap(m_link.robotPicture(taught.joints, taught.pose));
    });
}

void WeldStartProgramNodeView::on_pbn_weld_track_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    m_ui->stk_config_type->setCurrentWidget(m_ui->wd_weld_track);
    node->setPbnWeldTrackClicked(true);
}

void WeldStartProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    // Without a weld program root there is no target to move to.
    if (auto* node = contribution())
        m_link.moveJointTo(node->getRunningJointAngle());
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
    const MoveFieldUnits units = m_link.units();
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
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_link.api());
    if (!m_keyboards->isValid())
        return;
    const auto showsLinear = [this] {
        auto* node = contribution();
        return !node || node->movel_is_select;
    };
    m_keyboards->registerSpeed(m_ui->le_speed, showsLinear);
    m_keyboards->registerAcceleration(m_ui->le_acceleration, showsLinear);
    m_keyboards->registerName(
        m_ui->pbn_icon, [this] { return m_ui->cmb_waypoints->currentText().toStdString(); },
        [this](std::string name) {
            m_ui->cmb_waypoints->setCurrentText(QString::fromStdString(name));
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
    m_moveTypeGroup->addButton(m_ui->pbn_moveL, 0);
    m_moveTypeGroup->addButton(m_ui->pbn_weld_track, 1);
    // rdo_own alone in an exclusive group: a click cannot uncheck it.
    m_speedChoiceGroup = new QButtonGroup(this);
    m_speedChoiceGroup->setExclusive(true);
    m_speedChoiceGroup->addButton(m_ui->rdo_own, 0);
}

void WeldStartProgramNodeView::styleHandle()
{
    m_ui->wd_render_thumbnail->installEventFilter(this);
    m_ui->wd_track->installEventFilter(this);
    const int side = qMin(m_ui->wd_render_thumbnail->width(), m_ui->wd_render_thumbnail->height());
    m_ui->lbl_render_thumbnail->setFixedSize(side, side);
    m_ui->lbl_track->setFixedSize(m_ui->wd_track->size());

    const QString font = QStringLiteral("font-family: \"PingFang SC\";");
    m_ui->frm_move_type_select->setStyleSheet("QFrame#frm_move_type_select{background-color: white;"
                                              " border: 1px solid rgba(84,87,92,0.4); border-radius: 15px;}");
    const QString moveTypeButton
        = "QPushButton{background-color: white; border: none; border-radius: 13px; min-width: 88px; color: black;"
          " font-size: 12px; font-weight: 500;"
        + font
        + "}"
          "QPushButton:checked{background-color: #54575C; color: white;}";
    for (auto* button : {m_ui->pbn_moveJ, m_ui->pbn_moveL, m_ui->pbn_weld_track})
        button->setStyleSheet(moveTypeButton);
    m_ui->lbl_node_title->setStyleSheet(
        m_ui->lbl_node_title->styleSheet() + "\nfont-weight: bold; font-size: 17px; color: #333333;");
    m_ui->lbl_add_newnode_title->setStyleSheet(m_ui->lbl_add_newnode_title->styleSheet() + "\ncolor: #333333;");
    m_ui->pbn_icon->setStyleSheet(
        "QPushButton{border: none; background: transparent; font-size: 13px; font-weight: 500;"
        " color: #FF7400;"
        + font + "}");
    const QString filled
        = "QPushButton{background-color: #FF7400; border: none; border-radius: 15px; color: white; font-size: 12px;"
          " font-weight: 600;"
        + font
        + "}"
          "QPushButton:hover, QPushButton:pressed{background-color: #FF963E;}"
          "QPushButton:disabled{background-color: rgba(255,116,0,102);}";
    for (auto* button : {m_ui->pbn_add_track, m_ui->pbn_edit_point, m_ui->pbn_add_linear, m_ui->pbn_add_circular})
        button->setStyleSheet(filled);
    m_ui->pbn_moveJ_to_point->setStyleSheet(
        "QPushButton{background-color: white; border: 1px solid #FF7400; color: #FF7400; font-size: 12px;"
        " font-weight: 500; border-radius: 15px;"
        + font
        + "}"
          "QPushButton:hover, QPushButton:pressed{background-color: rgba(255,116,0,202); border: none; color: white;}"
          "QPushButton:disabled{border: 1px solid rgba(255,116,0,102); color: rgba(255,116,0,102);}");
    // Selected by name: labels are frames too and must not take the panels' look.
    for (auto* frame : {m_ui->frm_set_speed, m_ui->frm_set_blend_radius})
        frame->setStyleSheet(
            QStringLiteral("QFrame#%1{background-color: #F4F4F4; border-radius: 5px;}").arg(frame->objectName()));
    for (auto* frame : {m_ui->frm_speed, m_ui->frm_joint_acceleration, m_ui->frm_blend_radius})
        frame->setStyleSheet(QStringLiteral("QFrame#%1{background-color: white; border: 1px solid #B8B9BB;"
                                            " border-radius: 15px; padding: 0px 4px;}")
                                 .arg(frame->objectName()));
    for (auto* label : {m_ui->lbl_speed_unit, m_ui->lbl_acceleration, m_ui->lbl_acceleration_unit})
        label->setStyleSheet("QLabel{border: none; color: #333333;}");
    for (auto* edit : {m_ui->le_speed, m_ui->le_acceleration})
        edit->setStyleSheet("QLineEdit{border: none; border-radius: 15px;}");
    for (auto* label : {m_ui->lbl_weld_start_node_description, m_ui->lbl_weld_track_description})
        label->setStyleSheet("QLabel{font-size: 13px; font-weight: 500; color: #333333;" + font + "}");
    m_ui->cmb_craft_id->setStyleSheet("QComboBox{border: none; border-radius: 14px;}");

    m_ui->cmb_waypoints->setView(new QListView(m_ui->cmb_waypoints));
    {
        const QSignalBlocker blocker(m_ui->cmb_track_type);
        m_ui->cmb_track_type->addItem(QObject::tr("Linear"));
        m_ui->cmb_track_type->addItem(QObject::tr("Circular"));
    }
    m_ui->cmb_track_type->setView(new QListView(m_ui->cmb_track_type));

    m_ui->pbn_moveJ->hide();
    m_ui->pbn_moveL->hide();
    m_ui->pbn_weld_track->hide();
    m_ui->lbl_warning->hide();
}
