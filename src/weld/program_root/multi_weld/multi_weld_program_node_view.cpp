/*
 * Shows one multi-layer pass and edits it: a start point per bead, the speed between beads and the
 * process row. The values live in the shown node. The callbacks from declareFields let the
 * PointScreen base read and write them, openView and the update methods copy them into the
 * widgets, and the slots send the user's edits back. The list's row and the node's
 * startPositionIndex must agree, because teaching goes by the row while moving goes by the stored
 * index.
 */
#include "program_root/multi_weld/multi_weld_program_node_view.h"

#include <QListView>
#include <QSignalBlocker>

#include "program_common/node_screen_styles.h"
#include "program_common/process_row_list.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"

#include "ui_multi_weld_program_node_view.h"

namespace styles = node_screen_styles;
using Quantity = MoveFieldUnits::Quantity;

MultiWeldProgramNodeView::MultiWeldProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : PointScreen(std::move(api), parent)
    , m_ui(std::make_unique<Ui_MultiWeldProgramNodeView>())
{ }

MultiWeldProgramNodeView::~MultiWeldProgramNodeView() = default;

MultiWeldProgramNodeContribution* MultiWeldProgramNodeView::contribution() const
{
    // A shown node of another type gives null too, so callers test the result before using it.
    return dynamic_cast<MultiWeldProgramNodeContribution*>(shownNode());
}

void MultiWeldProgramNodeView::setupForm()
{
    m_ui->setupUi(this);
}

PointScreenFields MultiWeldProgramNodeView::declareFields()
{
    // The point the screen teaches and moves to is the start of the bead
    // chosen in the list. The pass has no name list and no robot picture.
    PointScreenFields f;
    // The callbacks below use contribution() without a null test, so they count on this answer
    // being asked first.
    f.nodeShown = [this] { return contribution() != nullptr; };
    // The beads are joined at this speed: up to the robot's tool speed.
    f.numbers.add({"le_speed", "lbl_speed_unit", ScreenFieldTable::Kind::Speed, 0, 0,
        [this] { return double(contribution()->transitionSpeed); },
        [this](double speed) { contribution()->setMultiWeldTransitionSpeed(speed); }});
    f.teach = [this](const std::vector<double>& pose, const std::vector<double>& joints,
                  const std::vector<double>& tcpOffset) {
        // The bead is taken from the list's row, counted from 0: "Set the 2 Weld beads start
        // point" is row 1 and teaches bead 1.
        contribution()->setNodePose(
            static_cast<short>(m_ui->cmb_current_layers_weldbead->currentIndex()), pose, joints, tcpOffset);
    };
    // Each of these three looks the bead up afresh, so a newly chosen or newly taught bead counts
    // without the fields being declared again.
    f.canMoveTo = [this](bool) { return chosenBead().defined; };
    f.runningPose = [this] { return chosenBead().pose; };
    f.runningJoints = [this] { return chosenBead().joints; };
    f.teachButton = QStringLiteral("pbn_edit_waypoint");
    f.pictureFrame.clear();
    f.nameList.clear();
    f.renameButton.clear();
    return f;
}

void MultiWeldProgramNodeView::styleForm()
{
    // These two entries last only until openView, which clears the list and adds one entry per
    // layer.
    m_ui->cmb_current_layers_weldbead->addItem(QObject::tr("Set the 1 Weld beads start point"));
    m_ui->cmb_current_layers_weldbead->addItem(QObject::tr("Set the 2 Weld beads start point"));
    m_ui->cmb_current_layers_weldbead->setView(new QListView(m_ui->cmb_current_layers_weldbead));
    styles::setFrameOnly(m_ui->frm_multiweld_transition_speed, styles::kPanel);
    m_ui->cmb_technology->setStyleSheet("QComboBox{border: 0px solid #999999; border-radius: 14px;}");
}

void MultiWeldProgramNodeView::openView()
{
    auto* node = contribution();
    // The widgets exist only once the form is built, so nothing below may run before that.
    if (!isBuilt() || !node)
        return;
    const short layers = node->numberOfLayers;
    // The list is filled before its row is chosen: an index beyond the last entry would select
    // nothing.
    updateCurrentNodeLayers(layers);
    updateCmbCurrentLayersWeldbead(node->startPositionIndex);
    // One arg() call replaces both %1 marks: 3 layers give "Multi-level multi-channel 3 requires 3
    // starting points to be set".
    m_ui->lbl_description->setText(
        QObject::tr("Multi-level multi-channel %1 requires %1 starting points to be set").arg(layers));
    // The speed and the move-to buttons of the chosen bead.
    PointScreen::openView();
    updateRdocraft();
    updateCmbCraftId();
}

void MultiWeldProgramNodeView::updateCurrentNodeLayers(const short& layers)
{
    // Clearing and refilling move the current index. Unblocked, the slot would store -1 and then 0
    // in startPositionIndex, and the user's chosen bead would be lost.
    const QSignalBlocker blocker(m_ui->cmb_current_layers_weldbead);
    m_ui->cmb_current_layers_weldbead->clear();
    // The outer tr looks up the finished text, number included, so a translation of the whole
    // numbered sentence is found; without one the text stays as the inner tr made it.
    for (int i = 1; i <= layers; ++i)
        m_ui->cmb_current_layers_weldbead->addItem(
            QObject::tr(QObject::tr("Set the %1 Weld beads start point").arg(i).toUtf8().constData()));
}

void MultiWeldProgramNodeView::updateCmbCurrentLayersWeldbead(const short& index)
{
    // The index comes from the node, so it need not be written back. The slot that sets the move
    // buttons does not run here either.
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
    // Setting the text would otherwise run the textChanged slot and pass a formatted, possibly
    // rounded speed back as a user's edit.
    const QSignalBlocker blocker(m_ui->le_speed);
    const MoveFieldUnits shown = units();
    m_ui->le_speed->setText(MoveFieldUnits::format(shown.toShown(Quantity::ToolSpeed, speed)));
    m_ui->lbl_speed_unit->setText(shown.unitLabel(Quantity::ToolSpeed));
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
    // The keys are the row ids that beadValues looks up by parameterID, so the list offers just
    // the rows the script can find.
    std::vector<int> ids;
    for (const auto& row : node->getinstallCraftParam())
        ids.push_back(row.first);
    ProcessRowList::fill(*m_ui->cmb_technology, tr("NO"), ids, node->parameterID);
}

PointScreenFields::TaughtPoint MultiWeldProgramNodeView::chosenBead() const
{
    PointScreenFields::TaughtPoint bead;
    auto* node = contribution();
    if (!node)
        return bead;
    const short index = node->startPositionIndex;
    const std::vector<bool> taught = node->allStartPositionEditStatus;
    const auto poses = node->getMultiWeldStartingPose();
    const auto jointLists = node->getMultiWeldStartingJoints();
    const auto at = static_cast<std::size_t>(index);
    // The flags, poses and joints are three separate lists that may differ in length. With 3 flags
    // but only 2 poses, index 2 returns an undefined bead instead of reading past the end.
    if (index < 0 || at >= taught.size() || !taught[at] || at >= poses.size() || at >= jointLists.size())
        return bead;
    bead.defined = true;
    bead.pose = poses[at];
    bead.joints = jointLists[at];
    return bead;
}

// setupUi connects these slots by their names, on_object_signal. Renaming a widget or a slot alone
// still compiles, but the connection is lost.
void MultiWeldProgramNodeView::on_pbn_edit_waypoint_clicked()
{
    teachPoint();
}

void MultiWeldProgramNodeView::on_pbn_moveL_to_point_clicked()
{
    moveLToPoint();
}

void MultiWeldProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    moveJToPoint();
}

void MultiWeldProgramNodeView::on_cmb_current_layers_weldbead_currentIndexChanged(int index)
{
    auto* node = contribution();
    if (!node)
        return;
    // The chosen bead is screen state: written without an undo step.
    node->startPositionIndex = static_cast<short>(index);
    // The move buttons follow the new bead at once; with no row chosen the index is -1 and both
    // are disabled.
    updateAllStartPositionStatus(node->allStartPositionEditStatus, index);
}

void MultiWeldProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    // The key must match the name given in declareFields, whose setter takes the speed to the
    // node.
    fieldEdited(QStringLiteral("le_speed"), text);
}

void MultiWeldProgramNodeView::on_rdo_techology_clicked(bool checked)
{
    if (auto* node = contribution())
        node->setEnableProcessParameters(checked);
}

void MultiWeldProgramNodeView::on_cmb_technology_currentIndexChanged(const QString&)
{
    // "NO" is no row, as the weld start stores it: never the id 0 a real
    // row may have.
    if (auto* node = contribution())
        node->setParameterID(ProcessRowList::rowAt(*m_ui->cmb_technology, m_ui->cmb_technology->currentIndex()));
}
