#include "program_root/multi_weld/multi_weld_program_node_view.h"

#include "foundation/double_range_validator.h"
#include "installation/weld_installation_node.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"
#include "ui_multi_weld_program_node_view.h"
#include "program_common/node_screen_placement.h"

#include <velk_scope/system_api.h>
#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include <QCoreApplication>
#include <QLayout>
#include <QListView>
#include <QSignalBlocker>

using namespace tesk::velk_scope;

namespace {

QString qobjectText(const char* source)
{
    return QCoreApplication::translate("QObject", source);
}

} // namespace

MultiWeldProgramNodeView::MultiWeldProgramNodeView(std::shared_ptr<ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_MultiWeldProgramNodeView>())
    , m_api(std::move(api))
{ }

MultiWeldProgramNodeView::~MultiWeldProgramNodeView() = default;

void MultiWeldProgramNodeView::buildUi(
    long parent, std::shared_ptr<ContributionProvider<ProgramNodeContribution>> provider)
{
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(parent, this);
    ui->setupUi(this);
    keyboardHandle();
    styleHandle();
}

MultiWeldProgramNodeContribution* MultiWeldProgramNodeView::contribution() const
{
    return dynamic_cast<MultiWeldProgramNodeContribution*>(m_provider ? m_provider->get() : nullptr);
}

int MultiWeldProgramNodeView::unitType() const
{
    auto system = m_api ? m_api->getSystemApi() : nullptr;
    return system ? system->getUnitType() : 0;
}

void MultiWeldProgramNodeView::openView()
{
    auto* node = contribution();
    if (!node)
        return;
    const short layers = node->numberOfLayers;
    updateCurrentNodeLayers(layers);
    updateCmbCurrentLayersWeldbead(node->startPositionIndex);
    ui->lbl_description->setText(
        qobjectText("Multi-level multi-channel %1 requires %1 starting points to be set").arg(layers));
    updateMultiWeldTransitionSpeed(node->transitionSpeed);
    updateAllStartPositionStatus(node->allStartPositionEditStatus, node->startPositionIndex);
    updateRdocraft();
    updateCmbCraftId();
}

void MultiWeldProgramNodeView::updateCurrentNodeLayers(const short& layers)
{
    const QSignalBlocker blocker(ui->cmb_current_layers_weldbead);
    ui->cmb_current_layers_weldbead->clear();
    for (int i = 1; i <= layers; ++i)
        ui->cmb_current_layers_weldbead->addItem(
            qobjectText(qobjectText("Set the %1 Weld beads start point").arg(i).toUtf8().constData()));
}

void MultiWeldProgramNodeView::updateCmbCurrentLayersWeldbead(const short& index)
{
    const QSignalBlocker blocker(ui->cmb_current_layers_weldbead);
    ui->cmb_current_layers_weldbead->setCurrentIndex(index);
}

void MultiWeldProgramNodeView::updateAllStartPositionStatus(const std::vector<bool>& status, const int& index)
{
    // An index outside the list counts as not taught.
    const bool taught
        = index >= 0 && static_cast<std::size_t>(index) < status.size() && status[static_cast<std::size_t>(index)];
    ui->pbn_moveL_to_point->setEnabled(taught);
    ui->pbn_moveJ_to_point->setEnabled(taught);
}

void MultiWeldProgramNodeView::updateMultiWeldTransitionSpeed(const double& speed)
{
    const QSignalBlocker blocker(ui->le_speed);
    const bool inch = unitType() == 1;
    ui->le_speed->setText(QString::number(inch ? speed * 1000.0 / 25.4 : speed * 1000.0, 'g', 6));
    ui->lbl_speed_unit->setText(inch ? QStringLiteral("in/s") : QStringLiteral("mm/s"));
}

void MultiWeldProgramNodeView::updateRdocraft()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(ui->rdo_techology);
    ui->rdo_techology->setChecked(node->enableProcessParameters);
}

void MultiWeldProgramNodeView::updateCmbCraftId()
{
    auto* node = contribution();
    if (!node)
        return;
    const QSignalBlocker blocker(ui->cmb_technology);
    ui->cmb_technology->clear();
    ui->cmb_technology->addItem(tr("NO"));
    const int chosen = node->parameterID;
    for (const auto& [id, row] : node->getinstallCraftParam()) {
        (void)row;
        ui->cmb_technology->addItem(QString::number(id));
        if (id == chosen)
            ui->cmb_technology->setCurrentIndex(ui->cmb_technology->count() - 1);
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
    if (!contribution() || !m_api || !m_api->getUserInterfaceApi())
        return;
    auto interaction = m_api->getUserInterfaceApi()->getUserInteraction();
    if (!interaction)
        return;
    interaction->getUserDefinedRobotPosition([this](bool confirmed, const std::vector<double>& pose,
                                                 const std::vector<double>& joints,
                                                 const std::vector<double>& tcpOffset) {
        auto* node = contribution();
        if (!confirmed || !node)
            return;
        ui->pbn_moveL_to_point->setEnabled(true);
        ui->pbn_moveJ_to_point->setEnabled(true);
        node->setNodePose(static_cast<short>(ui->cmb_current_layers_weldbead->currentIndex()), pose, joints, tcpOffset);
    });
}

void MultiWeldProgramNodeView::on_pbn_moveL_to_point_clicked()
{
    std::vector<double> pose;
    auto interaction
        = m_api && m_api->getUserInterfaceApi() ? m_api->getUserInterfaceApi()->getUserInteraction() : nullptr;
    if (!interaction || !taughtBead(&pose, nullptr))
        return;
    interaction->requestUserToMoveLine(pose, [](bool, int) {});
}

void MultiWeldProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    std::vector<double> joints;
    auto interaction
        = m_api && m_api->getUserInterfaceApi() ? m_api->getUserInterfaceApi()->getUserInteraction() : nullptr;
    if (!interaction || !taughtBead(nullptr, &joints))
        return;
    interaction->requestUserToMoveJoint(joints, [](bool, int) {});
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
    const double value = text.toDouble();
    const int unit = unitType();
    const double speed = unit == 0 ? value / 1000.0 : unit == 1 ? value * 25.4 / 1000.0 : 0.0;
    node->setMultiWeldTransitionSpeed(speed);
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
    auto uiApi = m_api ? m_api->getUserInterfaceApi() : nullptr;
    auto interaction = uiApi ? uiApi->getUserInteraction() : nullptr;
    m_keyboards = interaction ? interaction->getKeyboardManager() : nullptr;
    if (!m_keyboards)
        return;
    const int unit = unitType();
    auto system = m_api->getSystemApi();
    auto validator = std::make_shared<DoubleRangeValidator>([system, unit]() {
        const double max = system ? system->getTcpMaxVelocity() * 1000.0 : 0.0;
        return DoubleRangeValidator::Bounds{0.0, unit == 1 ? max / 25.4 : max};
    });
    m_keyboards->registerPositiveDoubleKeyboard(ui->le_speed, {}, validator, {});
}

void MultiWeldProgramNodeView::styleHandle()
{
    ui->cmb_current_layers_weldbead->addItem(qobjectText("Set the 1 Weld beads start point"));
    ui->cmb_current_layers_weldbead->addItem(qobjectText("Set the 2 Weld beads start point"));
    ui->cmb_current_layers_weldbead->setView(new QListView(ui->cmb_current_layers_weldbead));
    const QString font = QStringLiteral("font-family: \"PingFang SC\";");
    ui->lbl_description->setStyleSheet("QLabel{font-size: 13px; font-weight: 500; color: #333333;" + font + "}");
    ui->lbl_node_title->setStyleSheet("QLabel{font-weight: bold; font-size: 17px; color: #333333;}");
    ui->pbn_edit_waypoint->setStyleSheet(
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
    ui->pbn_moveL_to_point->setStyleSheet(outlined);
    ui->pbn_moveJ_to_point->setStyleSheet(outlined);
    ui->frm_multiweld_transition_speed->setStyleSheet("QFrame#frm_multiweld_transition_speed{background-color: #F4F4F4;"
                                                      " border-radius: 5px;}");
    ui->frm_speed->setStyleSheet("QFrame#frm_speed{background-color: white; padding: 0px 5px; border-radius: 15px;"
                                 " border: 1px solid #B8B9BB;}");
    ui->le_speed->setStyleSheet("QLineEdit{border: none; border-radius: 14px;}");
    ui->lbl_speed_unit->setStyleSheet("QLabel{border: none; border-radius: 13px;}");
    ui->cmb_technology->setStyleSheet("QComboBox{border: 0px solid #999999; border-radius: 14px;}");
}
