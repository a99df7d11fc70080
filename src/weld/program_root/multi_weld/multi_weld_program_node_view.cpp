#include "program_root/multi_weld/multi_weld_program_node_view.h"

#include <QListView>
#include <QSignalBlocker>

#include <velk_scope/system_api.h>

#include "installation/weld_installation_node.h"
#include "program_common/strict_entry_validator.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"

#include "ui_multi_weld_program_node_view.h"

using namespace tesk::velk_scope;
using Quantity = MoveFieldUnits::Quantity;

MultiWeldProgramNodeView::MultiWeldProgramNodeView(std::shared_ptr<ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

MultiWeldProgramNodeView::~MultiWeldProgramNodeView() = default;

void MultiWeldProgramNodeView::buildForm()
{
    keyboardHandle();
    styleHandle();
}

void MultiWeldProgramNodeView::openView()
{
    auto* node = contribution();
    if (!node)
        return;
    const short layers = node->numberOfLayers;
    updateCurrentNodeLayers(layers);
    updateCmbCurrentLayersWeldbead(node->startPositionIndex);
    m_ui->lbl_description->setText(
        QObject::tr("Multi-level multi-channel %1 requires %1 starting points to be set").arg(layers));
    updateMultiWeldTransitionSpeed(node->transitionSpeed);
    updateAllStartPositionStatus(node->allStartPositionEditStatus, node->startPositionIndex);
    updateRdocraft();
    updateCmbCraftId();
}

void MultiWeldProgramNodeView::updateCurrentNodeLayers(const short& layers)
{
    const QSignalBlocker blocker(m_ui->cmb_current_layers_weldbead);
    m_ui->cmb_current_layers_weldbead->clear();
    for (int i = 1; i <= layers; ++i)
        m_ui->cmb_current_layers_weldbead->addItem(
            QObject::tr(QObject::tr("Set the %1 Weld beads start point").arg(i).toUtf8().constData()));
}

void MultiWeldProgramNodeView::updateCmbCurrentLayersWeldbead(const short& index)
{
    const QSignalBlocker blocker(m_ui->cmb_current_layers_weldbead);
    m_ui->cmb_current_layers_weldbead->setCurrentIndex(index);
}

void MultiWeldProgramNodeView::updateAllStartPositionStatus(const std::vector<bool>& status, const int& index)
{
    // An index outside the list counts as not taught.
    const bool taught
        = index >= 0 && static_cast<std::size_t>(index) < status.size() && status[static_cast<std::size_t>(index)];
    m_ui->pbn_moveL_to_point->setEnabled(taught);
    m_ui->pbn_moveJ_to_point->setEnabled(taught);
}

void MultiWeldProgramNodeView::updateMultiWeldTransitionSpeed(const double& speed)
{
    const QSignalBlocker blocker(m_ui->le_speed);
    const MoveFieldUnits units = m_link.units();
    m_ui->le_speed->setText(MoveFieldUnits::format(units.toShown(Quantity::ToolSpeed, speed)));
    m_ui->lbl_speed_unit->setText(units.unitLabel(Quantity::ToolSpeed));
}

void MultiWeldProgramNodeView::updateRdocraft()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->rdo_techology);
    m_ui->rdo_techology->setChecked(node->enableProcessParameters);
}

void MultiWeldProgramNodeView::updateCmbCraftId()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(m_ui->cmb_technology);
    m_ui->cmb_technology->clear();
    m_ui->cmb_technology->addItem(tr("NO"));
    const int chosen = node->parameterID;
    for (const auto& [id, row] : node->getinstallCraftParam()) {
        (void)row;
        m_ui->cmb_technology->addItem(QString::number(id));
        if (id == chosen)
            m_ui->cmb_technology->setCurrentIndex(m_ui->cmb_technology->count() - 1);
    }
}

bool MultiWeldProgramNodeView::taughtBead(std::vector<double>* pose, std::vector<double>* joints) const
{
    auto* node = contribution();
    if (!node)
        return false;
    const short index = node->startPositionIndex;
    const std::vector<bool> taught = node->allStartPositionEditStatus;
    const auto poses = node->getMultiWeldStartingPose();
    const auto jointLists = node->getMultiWeldStartingJoints();
    if (index < 0 || static_cast<std::size_t>(index) >= taught.size() || !taught[static_cast<std::size_t>(index)]
        || static_cast<std::size_t>(index) >= poses.size())
        return false;
    if (pose)
        *pose = poses[static_cast<std::size_t>(index)];
    if (joints)
        *joints = jointLists[static_cast<std::size_t>(index)];
    return true;
}

void MultiWeldProgramNodeView::on_pbn_edit_waypoint_clicked()
{
    m_link.teach(this, [this](const NodeScreenLink::TaughtPosition& taught) {
        auto* node = contribution();
        if (!node)
            return;
        m_ui->pbn_moveL_to_point->setEnabled(true);
        m_ui->pbn_moveJ_to_point->setEnabled(true);
        node->setNodePose(static_cast<short>(m_ui->cmb_current_layers_weldbead->currentIndex()), taught.pose,
            taught.joints, taught.tcpOffset);
    });
}

void MultiWeldProgramNodeView::on_pbn_moveL_to_point_clicked()
{
    std::vector<double> pose;
    if (taughtBead(&pose, nullptr))
        m_link.moveLineTo(pose);
}

void MultiWeldProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    std::vector<double> joints;
    if (taughtBead(nullptr, &joints))
        m_link.moveJointTo(joints);
}

void MultiWeldProgramNodeView::on_cmb_current_layers_weldbead_currentIndexChanged(int index)
{
    auto* node = contribution();
    if (!node)
        return;
    // The chosen bead is screen state: written without an undo step.
    node->startPositionIndex = static_cast<short>(index);
    updateAllStartPositionStatus(node->allStartPositionEditStatus, index);
}

void MultiWeldProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setMultiWeldTransitionSpeed(m_link.units().toStored(Quantity::ToolSpeed, text.toDouble()));
}

void MultiWeldProgramNodeView::on_rdo_techology_clicked(bool checked)
{
    if (auto* node = contribution())
        node->setEnableProcessParameters(checked);
}

void MultiWeldProgramNodeView::on_cmb_technology_currentIndexChanged(const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    const int id = text.toInt();
    if (id >= 0)
        node->setParameterID(id);
}

void MultiWeldProgramNodeView::keyboardHandle()
{
    const auto keyboards = m_link.keyboards();
    if (!keyboards)
        return;
    // The beads are joined at this speed: up to the robot's tool speed, and
    // never 0 (such a move never ends).
    keyboards->registerPositiveDoubleKeyboard(
        m_ui->le_speed, {}, StrictEntryValidator::speed(m_link.system(), m_link.unitType(), [] { return true; }), {});
}

void MultiWeldProgramNodeView::styleHandle()
{
    m_ui->cmb_current_layers_weldbead->addItem(QObject::tr("Set the 1 Weld beads start point"));
    m_ui->cmb_current_layers_weldbead->addItem(QObject::tr("Set the 2 Weld beads start point"));
    m_ui->cmb_current_layers_weldbead->setView(new QListView(m_ui->cmb_current_layers_weldbead));
    const QString font = QStringLiteral("font-family: \"PingFang SC\";");
    m_ui->lbl_description->setStyleSheet("QLabel{font-size: 13px; font-weight: 500; color: #333333;" + font + "}");
    m_ui->lbl_node_title->setStyleSheet("QLabel{font-weight: bold; font-size: 17px; color: #333333;}");
    m_ui->pbn_edit_waypoint->setStyleSheet(
        "QPushButton{background-color: #FF7400; border: none; border-radius: 15px; color: white; font-size: 12px;"
        " font-weight: 600; line-height: 19px;"
        + font
        + "}"
          "QPushButton:hover, QPushButton:pressed{background-color: #FF963E;}"
          "QPushButton:disabled{background-color: rgba(255,116,0, 102);}");
    const QString outlined
        = "QPushButton{background-color: white; border: 1px solid #FF7400; border-radius: 15px; color: #FF7400;"
          " font-size: 12px; font-weight: 500; line-height: 17px;"
        + font
        + "}"
          "QPushButton:hover, QPushButton:pressed{background-color: rgba(255,116,0,202); border: none; color: white;}"
          "QPushButton:disabled{border: 1px solid rgba(255,116,0,102); color: rgba(255,116,0,102);}";
    m_ui->pbn_moveL_to_point->setStyleSheet(outlined);
    m_ui->pbn_moveJ_to_point->setStyleSheet(outlined);
    m_ui->frm_multiweld_transition_speed->setStyleSheet(
        "QFrame#frm_multiweld_transition_speed{background-color: #F4F4F4;"
        " border-radius: 5px;}");
    m_ui->frm_speed->setStyleSheet("QFrame#frm_speed{background-color: white; padding: 0px 5px; border-radius: 15px;"
                                   " border: 1px solid #B8B9BB;}");
    m_ui->le_speed->setStyleSheet("QLineEdit{border: none; border-radius: 14px;}");
    m_ui->lbl_speed_unit->setStyleSheet("QLabel{border: none; border-radius: 13px;}");
    m_ui->cmb_technology->setStyleSheet("QComboBox{border: 0px solid #999999; border-radius: 14px;}");
}
