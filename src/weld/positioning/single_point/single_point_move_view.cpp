#include "positioning/single_point/single_point_move_view.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <velk_scope/system_api.h>
#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include "positioning/single_point/single_point_move_contribution.h"
#include "program_common/move_field_keyboards.h"
#include "program_common/move_field_units.h"
#include "program_common/node_screen_placement.h"

using tesk::velk_scope::MoveNode;
using Quantity = MoveFieldUnits::Quantity;

namespace {

QString trObject(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

std::shared_ptr<tesk::velk_scope::UserInteraction> interactionOf(
    const std::shared_ptr<tesk::velk_scope::ViewApiProvider>& api)
{
    const auto ui = api ? api->getUserInterfaceApi() : nullptr;
    return ui ? ui->getUserInteraction() : nullptr;
}

} // namespace

SinglePointMoveView::SinglePointMoveView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , m_api(std::move(api))
{ }

SinglePointMoveView::~SinglePointMoveView() = default;

void SinglePointMoveView::buildUi(long parent,
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
{
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(parent, this);
    m_widgets = setupForm();
    m_built = true;
    keyboardHandle();
    areaOfSetButtonGroup();
    styleHandle();
}

SinglePointMoveContribution* SinglePointMoveView::contribution() const
{
    return m_provider ? dynamic_cast<SinglePointMoveContribution*>(m_provider->get()) : nullptr;
}

MoveNode::ConfigType SinglePointMoveView::currentMoveType() const
{
    const auto* node = contribution();
    return node && !node->isMoveJ() && node->isMoveL() ? MoveNode::MOVE_L : MoveNode::MOVE_J;
}

bool SinglePointMoveView::hasMoveType() const
{
    const auto* node = contribution();
    return node && (node->isMoveJ() || node->isMoveL());
}

MoveFieldUnits SinglePointMoveView::units() const
{
    const auto system = m_api ? m_api->getSystemApi() : nullptr;
    return MoveFieldUnits(system ? static_cast<int>(system->getUnitType()) : 0);
}

// --- set-up ------------------------------------------------------------------

void SinglePointMoveView::keyboardHandle()
{
    m_keyboards = std::make_unique<MoveFieldKeyboards>(m_api);
    const auto isLinear = [this]() {
        const auto* node = contribution();
        return node && node->isMoveL();
    };
    m_keyboards->registerSpeed(m_widgets.speed, isLinear);
    m_keyboards->registerAcceleration(m_widgets.acceleration, isLinear);
    if (m_widgets.blendRadius)
        m_keyboards->registerLength(m_widgets.blendRadius, 0.5, 1000, 0.01968503937007874, 39);
    QPointer<SinglePointMoveView> self(this);
    m_keyboards->registerName(
        m_widgets.rename,
        [self]() { return self ? self->m_widgets.waypoints->currentText().toStdString() : std::string(); },
        [self](std::string name) {
            if (!self)
                return;
            self->m_widgets.waypoints->setCurrentText(QString::fromStdString(name));
            if (auto* node = self->contribution())
                node->setShowName(name);
            self->updateCmbWaypointsItem();
        });
}

void SinglePointMoveView::areaOfSetButtonGroup()
{
    m_moveTypeGroup = new QButtonGroup(this);
    m_moveTypeGroup->addButton(m_widgets.moveJ, 0);
    m_moveTypeGroup->addButton(m_widgets.moveL, 1);
    m_speedGroup = new QButtonGroup(this);
    m_speedGroup->addButton(m_widgets.own, 0);
    if (m_widgets.stop && m_widgets.blend) {
        m_stopBlendGroup = new QButtonGroup(this);
        m_stopBlendGroup->addButton(m_widgets.stop, 0);
        m_stopBlendGroup->addButton(m_widgets.blend, 1);
    }
}

int SinglePointMoveView::thumbnailSide() const
{
    return std::min(m_widgets.renderThumbnail->width(), m_widgets.renderThumbnail->height());
}

void SinglePointMoveView::styleHandle()
{
    m_widgets.renderThumbnail->installEventFilter(this);
    const int side = thumbnailSide();
    m_widgets.renderThumbnailLabel->setFixedSize(side, side);
    m_widgets.waypoints->setView(new QListView(m_widgets.waypoints));
    m_widgets.warning->hide();
    styleForm();
}

// --- refresh -------------------------------------------------------------------

void SinglePointMoveView::openView()
{
    if (!m_built)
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

void SinglePointMoveView::updateUiSelect()
{
    const auto* node = contribution();
    if (!m_built || !node)
        return;
    const QSignalBlocker blockJ(m_widgets.moveJ);
    const QSignalBlocker blockL(m_widgets.moveL);
    if (node->isMoveJ())
        m_widgets.moveJ->setChecked(true);
    else if (node->isMoveL())
        m_widgets.moveL->setChecked(true);
    updateMovetoEnabled();
}

void SinglePointMoveView::updateMovetoEnabled()
{
    const auto* node = contribution();
    if (!m_built || !node)
        return;
    m_widgets.moveLToPoint->setEnabled(node->moveLToPointEnabled());
    m_widgets.moveJToPoint->setEnabled(node->moveJToPointEnabled());
}

void SinglePointMoveView::updateMoveData()
{
    const auto* node = contribution();
    if (!m_built || !node)
        return;
    const QSignalBlocker blockSpeed(m_widgets.speed);
    const QSignalBlocker blockAcceleration(m_widgets.acceleration);
    const MoveFieldUnits shown = units();
    const bool linear = node->isMoveL();
    const MoveNode::ConfigType type = linear ? MoveNode::MOVE_L : MoveNode::MOVE_J;
    const QString speedCaption = trObject(linear ? "Tool speed:" : "Joint speed:");
    m_widgets.own->setText(speedCaption);
    if (m_widgets.jointSpeedCaption)
        m_widgets.jointSpeedCaption->setText(speedCaption);
    m_widgets.accelerationCaption->setText(trObject(linear ? "Tool acceleration:" : "Joint acceleration:"));
    m_widgets.speed->setText(MoveFieldUnits::format(shown.toShown(MoveFieldUnits::speedOf(linear), node->speed(type))));
    m_widgets.acceleration->setText(
        MoveFieldUnits::format(shown.toShown(MoveFieldUnits::accelerationOf(linear), node->acceleration(type))));
    if (m_widgets.blendRadius) {
        const QSignalBlocker blockBlend(m_widgets.blendRadius);
        m_widgets.blendRadius->setText(MoveFieldUnits::format(shown.toShown(Quantity::Length, node->blend(type))));
    }
}

void SinglePointMoveView::updateMoveDataUnit()
{
    const auto* node = contribution();
    if (!m_built || !node)
        return;
    const MoveFieldUnits shown = units();
    if (m_widgets.blendUnit)
        m_widgets.blendUnit->setText(shown.unitLabel(Quantity::Length));
    const bool linear = node->isMoveL();
    m_widgets.speedUnit->setText(shown.unitLabel(MoveFieldUnits::speedOf(linear)));
    m_widgets.accelerationUnit->setText(shown.unitLabel(MoveFieldUnits::accelerationOf(linear)));
}

void SinglePointMoveView::updateRdoStopSelect()
{
    const auto* node = contribution();
    if (!m_built || !node || !m_widgets.stop)
        return;
    const QSignalBlocker block(m_widgets.stop);
    m_widgets.stop->setChecked(node->stopSelected(currentMoveType()));
}

void SinglePointMoveView::updateRdoBlendSelect()
{
    const auto* node = contribution();
    if (!m_built || !node || !m_widgets.blend)
        return;
    const QSignalBlocker block(m_widgets.blend);
    m_widgets.blend->setChecked(node->blendSelected(currentMoveType()));
    m_widgets.blendFrame->setEnabled(m_widgets.blend->isChecked());
}

void SinglePointMoveView::updateRdoSpeedSelect()
{
    const auto* node = contribution();
    if (!m_built || !node)
        return;
    const QSignalBlocker block(m_widgets.own);
    m_widgets.own->setChecked(node->speedSelected(currentMoveType()));
    m_widgets.speedFrame->setEnabled(m_widgets.own->isChecked());
    m_widgets.accelerationFrame->setEnabled(m_widgets.own->isChecked());
}

void SinglePointMoveView::updateCmbWaypointsItem()
{
    auto* node = contribution();
    if (!m_built || !node)
        return;
    const QSignalBlocker block(m_widgets.waypoints);
    m_widgets.waypoints->clear();
    m_widgets.waypoints->addItems(node->siblingTitlesOfKind());
    m_widgets.waypoints->setCurrentText(QString::fromStdString(node->getTitle()));
}

// --- robot picture ----------------------------------------------------------------

void SinglePointMoveView::updatePixmap()
{
    auto* node = contribution();
    if (!m_built || !node)
        return;
    const int side = thumbnailSide();
    m_widgets.renderThumbnail->setFixedSize(side, side);
    QPixmap* picture = nullptr;
    const auto interaction = interactionOf(m_api);
    if (node->isDefined() && interaction)
        picture = interaction->getRobotThumb(node->joints(), node->pose());
    updatePixmap(picture);
}

void SinglePointMoveView::updatePixmap(QPixmap* picture)
{
    if (!m_built)
        return;
    const bool missing = !picture || picture->isNull();
    m_widgets.renderThumbnail->setStyleSheet(
        missing ? QStringLiteral("QWidget{border: 0px;}") : QStringLiteral("QWidget{border: 1px solid gray;}"));
    m_shownPicture = missing ? QPixmap(QStringLiteral(":/icons/robot_missing.png")) : *picture;
    showScaledPicture();
}

void SinglePointMoveView::showScaledPicture()
{
    const QSize target(m_widgets.renderThumbnailLabel->width() - 2, m_widgets.renderThumbnailLabel->height() - 2);
    if (m_shownPicture.isNull() || target.width() <= 0 || target.height() <= 0)
        m_widgets.renderThumbnailLabel->setPixmap(m_shownPicture);
    else
        m_widgets.renderThumbnailLabel->setPixmap(
            m_shownPicture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool SinglePointMoveView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_built && watched == m_widgets.renderThumbnail && event->type() == QEvent::Resize) {
        const int side = thumbnailSide();
        if (m_widgets.renderThumbnailLabel->height() != side) {
            m_widgets.renderThumbnailLabel->setFixedSize(side, side);
            showScaledPicture(); // the picture follows the new square
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- slots -------------------------------------------------------------------

void SinglePointMoveView::chooseMoveType(MoveNode::ConfigType type)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setPbnMoveType(type, true);
    // Everything that depends on the move type follows at once, the
    // stop/blend radios included.
    updateMoveData();
    updateUiSelect();
    updateMoveDataUnit();
    updateRdoStopSelect();
    updateRdoBlendSelect();
    updateRdoSpeedSelect();
}

void SinglePointMoveView::on_pbn_moveJ_clicked()
{
    chooseMoveType(MoveNode::MOVE_J);
}

void SinglePointMoveView::on_pbn_moveL_clicked()
{
    chooseMoveType(MoveNode::MOVE_L);
}

void SinglePointMoveView::on_rdo_own_clicked()
{
    if (auto* node = contribution(); node && hasMoveType())
        node->setRdoSpeedSelect(currentMoveType(), true);
    m_widgets.speedFrame->setEnabled(true);
    m_widgets.accelerationFrame->setEnabled(true);
}

void SinglePointMoveView::stopChosen()
{
    if (auto* node = contribution(); node && hasMoveType())
        node->setRdoStop(currentMoveType(), true);
    if (m_widgets.blendFrame)
        m_widgets.blendFrame->setEnabled(false);
}

void SinglePointMoveView::blendChosen()
{
    if (auto* node = contribution(); node && hasMoveType())
        node->setRdoBlend(currentMoveType(), true);
    if (m_widgets.blendFrame)
        m_widgets.blendFrame->setEnabled(true);
}

void SinglePointMoveView::on_le_speed_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node || !hasMoveType())
        return;
    const bool linear = node->isMoveL();
    node->setSpeed(currentMoveType(), units().toStored(MoveFieldUnits::speedOf(linear), text.toDouble()));
}

void SinglePointMoveView::on_le_acceleration_textChanged(const QString& text)
{
    auto* node = contribution();
    if (!node || !hasMoveType())
        return;
    const bool linear = node->isMoveL();
    node->setAcc(currentMoveType(), units().toStored(MoveFieldUnits::accelerationOf(linear), text.toDouble()));
}

void SinglePointMoveView::blendRadiusEdited(const QString& text)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setBlend(
        node->isMoveJ() ? MoveNode::MOVE_J : MoveNode::MOVE_L, units().toStored(Quantity::Length, text.toDouble()));
}

void SinglePointMoveView::on_pbn_edit_point_clicked()
{
    const auto interaction = interactionOf(m_api);
    if (!contribution() || !interaction)
        return;
    QPointer<SinglePointMoveView> self(this);
    const std::weak_ptr<tesk::velk_scope::UserInteraction> weakInteraction = interaction;
    interaction->getUserDefinedRobotPosition([self, weakInteraction](bool ok, std::vector<double> pose,
                                                 std::vector<double> joints, std::vector<double> tcpOffset) {
        if (!ok || !self)
            return;
        auto* node = self->contribution();
        if (!node)
            return;
        self->m_widgets.moveLToPoint->setEnabled(true);
        self->m_widgets.moveJToPoint->setEnabled(true);
        node->setPose(pose, joints, tcpOffset);
        const auto interaction = weakInteraction.lock();
        self->updatePixmap(interaction ? interaction->getRobotThumb(joints, pose) : nullptr);
    });
}

void SinglePointMoveView::on_pbn_moveJ_to_point_clicked()
{
    auto* node = contribution();
    const auto interaction = interactionOf(m_api);
    if (!node || !interaction)
        return;
    const std::vector<double> joints = node->getRunningJointAngle();
    if (joints.empty())
        return; // logged by the node: the robot is not sent anywhere
    interaction->requestUserToMoveJoint(joints, [](bool, int) {});
}

void SinglePointMoveView::on_pbn_moveL_to_point_clicked()
{
    auto* node = contribution();
    const auto interaction = interactionOf(m_api);
    if (!node || !interaction)
        return;
    const std::vector<double> pose = node->getRunningPose();
    if (pose.empty())
        return;
    interaction->requestUserToMoveLine(pose, [](bool, int) {});
}
