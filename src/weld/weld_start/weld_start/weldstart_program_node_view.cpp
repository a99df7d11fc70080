/*
 * Shows a weld start on the shared point screen and carries the user's changes to the node. The
 * base class is served through three hooks: setupForm() builds the widgets, declareFields() hands
 * over accessors for the point fields, and styleForm() dresses the form and groups the page
 * buttons. On opening, the base refreshes first, then the update methods copy the arc switch,
 * page, track type and process row from the node. In the other direction, the slots call the
 * node's setters or pass the edit to the base. Where a refresh sets a list's index itself, it
 * mutes the list's signal, so that loading a value is not taken for an edit.
 */
#include "weld_start/weld_start/weldstart_program_node_view.h"

#include <QButtonGroup>
#include <QEvent>
#include <QListView>
#include <QPixmap>
#include <QSignalBlocker>

#include "installation/weld_installation_node.h"
#include "program_common/node_screen_styles.h"
#include "program_common/process_row_list.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

#include "ui_weldstart_program_node_view.h"

using namespace tesk::velk_scope;
using Kind = ScreenFieldTable::Kind;
namespace styles = node_screen_styles;

// Only the form object is allocated here; its widgets do not exist until setupForm() has run,
// which is why methods that can be called earlier ask isBuilt() first.
WeldStartProgramNodeView::WeldStartProgramNodeView(std::shared_ptr<ViewApiProvider> api, QWidget* parent)
    : PointScreen(std::move(api), parent)
    , m_ui(std::make_unique<Ui_WeldStartProgramNodeView>())
{ }

// Defined here because the header only forward declares the form class, and unique_ptr needs the
// complete type to delete it.
WeldStartProgramNodeView::~WeldStartProgramNodeView() = default;

WeldStartProgramNodeContribution* WeldStartProgramNodeView::contribution() const
{
    // Null when no node is shown, and also when the shown node is of another kind.
    return dynamic_cast<WeldStartProgramNodeContribution*>(shownNode());
}

void WeldStartProgramNodeView::setupForm()
{
    // Besides creating the widgets, setupUi() connects the slots named on_, widget, signal by
    // name. Renaming a widget in the form or a slot here breaks that connection without a compile
    // error.
    m_ui->setupUi(this);
}

PointScreenFields WeldStartProgramNodeView::declareFields()
{
    // The move fields show the tool values of a linear approach and the
    // joint values of a joint approach. An edit goes to the move the entry
    // keys choose, which a stored program may have differ from the one
    // shown, and is converted as that move's value.
    PointScreenFields f;
    // The accessors look the node up at each call instead of keeping a pointer, so they follow a
    // change of the shown node. Those below use contribution() without a null test and need a
    // shown node, which this one reports.
    f.nodeShown = [this] { return contribution() != nullptr; };
    // Follows the entry keys, while the getters follow movel_is_select. With movel_is_select set
    // but only pbn_movej_select chosen, the speed field shows weldstart_movel_speed and an edit is
    // stored as a MOVE_J speed.
    const auto storesLinear = [this] { return bool(contribution()->pbn_movel_select); };
    f.numbers
        .add({"le_speed", "lbl_speed_unit", Kind::Speed, 0, 0,
            [this] {
                auto* node = contribution();
                return node->movel_is_select ? node->weldstart_movel_speed : node->weldstart_movej_speed;
            },
            [this](double value) { storeMoveValue(value, true); }})
        .add({"le_acceleration", "lbl_acceleration_unit", Kind::Acceleration, 0, 0,
            [this] {
                auto* node = contribution();
                return node->movel_is_select ? node->weldstart_movel_acc : node->weldstart_movej_acc;
            },
            [this](double value) { storeMoveValue(value, false); }})
        .storeAs("le_speed", storesLinear)
        .storeAs("le_acceleration", storesLinear);
    f.isLinear = [this] { return bool(contribution()->movel_is_select); };
    f.chooseMoveType
        = [this](bool linear) { contribution()->setPbnMoveType(linear ? MoveNode::MOVE_L : MoveNode::MOVE_J, true); };
    f.ownSpeed = [this] { return bool(contribution()->rdo_movel_speed_is_clicked); };
    f.chooseOwnSpeed = [this] { contribution()->setRdoSpeedSelect(MoveNode::MOVE_L, true); };
    f.taughtPoint = [this] {
        auto* node = contribution();
        return PointScreenFields::TaughtPoint{node->weldstart_is_define, node->weldstart_joints, node->weldstart_pose};
    };
    f.teach = [this](const std::vector<double>& pose, const std::vector<double>& joints,
                  const std::vector<double>& tcpOffset) { contribution()->setPose(pose, joints, tcpOffset); };
    // The weld start is moved to with MoveJ only.
    f.canMoveTo = [this](bool linear) { return !linear && contribution()->pbn_movej_to_point_enable; };
    f.runningJoints = [this] { return contribution()->getRunningJointAngle(); };
    f.siblingTitles = [this] { return weldStartTitles(); };
    f.rename = [this](const std::string& name) { contribution()->setShowName(name); };
    return f;
}

void WeldStartProgramNodeView::storeMoveValue(double value, bool speed)
{
    auto* node = contribution();
    if (!node->pbn_movel_select && !node->pbn_movej_select)
        return;
    // The linear key wins if both are set, in agreement with storesLinear, which decides how the
    // typed value is converted. The two must change together.
    const auto type = node->pbn_movel_select ? MoveNode::MOVE_L : MoveNode::MOVE_J;
    if (speed)
        node->setSpeed(type, value);
    else
        node->setAcc(type, value);
}

QStringList WeldStartProgramNodeView::weldStartTitles() const
{
    QStringList titles;
    // A weld start is recognised by this translated word in its title, not by its type: a title
    // without the word is left out of the list. The shown node's own title is not filtered out.
    const std::string kind = QObject::tr("Weldstart").toStdString();
    const auto pattern = contribution()->getWeldPatternTree();
    if (!pattern)
        return titles;
    for (const auto& child : pattern->getChildren()) {
        auto programNode = child->getProgramNode();
        auto childContribution = programNode ? programNode->getProgramNodeContribution() : nullptr;
        if (!childContribution)
            continue;
        const std::string title = childContribution->getTitle();
        if (title.find(kind) != std::string::npos)
            titles << QString::fromStdString(title);
    }
    return titles;
}

void WeldStartProgramNodeView::styleForm()
{
    // The track picture has no layout of its own to follow: eventFilter() watches its container
    // and copies each new size to the label.
    m_ui->wd_track->installEventFilter(this);
    m_ui->lbl_track->setFixedSize(m_ui->wd_track->size());
    // The move button and the weld-track button choose the page.
    m_pageGroup = new QButtonGroup(this);
    // Exclusive, so checking one page button unchecks the other; updateFrmMoveTypeSelect() relies
    // on this and only ever checks.
    m_pageGroup->setExclusive(true);
    m_pageGroup->addButton(m_ui->pbn_moveL, 0);
    m_pageGroup->addButton(m_ui->pbn_weld_track, 1);
    m_ui->pbn_weld_track->setStyleSheet(styles::kToggleButton);
    for (auto* button : {m_ui->pbn_add_track, m_ui->pbn_add_linear, m_ui->pbn_add_circular})
        button->setStyleSheet(styles::kFilledButton);
    for (auto* label : {m_ui->lbl_weld_start_node_description, m_ui->lbl_weld_track_description})
        label->setStyleSheet(styles::kDescription);
    m_ui->cmb_craft_id->setStyleSheet("QComboBox{border: none; border-radius: 14px;}");
    m_ui->lbl_row_warning->setStyleSheet(styles::kProblem);
    m_ui->lbl_row_warning->hide();
    {
        // The first item added to an empty list becomes current and signals it. Unmuted, that
        // would reach on_cmb_track_type_currentIndexChanged() and store type 0 in a shown node.
        const QSignalBlocker blocker(m_ui->cmb_track_type);
        m_ui->cmb_track_type->addItem(QObject::tr("Linear"));
        m_ui->cmb_track_type->addItem(QObject::tr("Circular"));
    }
    m_ui->cmb_track_type->setView(new QListView(m_ui->cmb_track_type));
    hideMoveTypeButtons({m_ui->pbn_moveJ, m_ui->pbn_moveL, m_ui->pbn_weld_track});
}

void WeldStartProgramNodeView::openView()
{
    PointScreen::openView();
    auto* node = contribution();
    // The widgets are touched only after this test; without a built form the updates below would
    // use widgets that do not exist.
    if (!isBuilt() || !node)
        return;
    updateChkWhethereToArc();
    updateFrmMoveTypeSelect();
    updateCmbWeldTrackSelect();
    // Needed as a call of its own: updateCmbWeldTrackSelect() mutes the list, so the slot that
    // otherwise changes the picture does not run.
    updateTrackImage(static_cast<short>(int(node->cmb_weld_track)));
    updateCmbCraftId();
}

bool WeldStartProgramNodeView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_ui->wd_track) {
        // The picture was scaled to the label's former size, so it is drawn again after the label
        // has taken the new one. The event is still passed on to the base.
        m_ui->lbl_track->setFixedSize(m_ui->wd_track->size());
        if (auto* node = contribution())
            updateTrackImage(static_cast<short>(int(node->cmb_weld_track)));
    }
    return PointScreen::eventFilter(watched, event);
}

unsigned int WeldStartProgramNodeView::getCraftSelectId() const
{
    if (!isBuilt())
        return 0;
    bool ok = false;
    // Works on the displayed text: "7" gives 7, while "No", an empty text or a negative number
    // fails to convert and gives 0. A result of 0 therefore does not tell row 0 from no row.
    const unsigned int id = m_ui->cmb_craft_id->currentText().toUInt(&ok);
    return ok ? id : 0;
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
    // The linear move page goes before the track page. With neither flag set, the page and the
    // checked button stay as they were. setChecked() does not emit clicked(), so the click slots
    // do not write back to the node.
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
    // The order matches the track type numbers used by the switch in on_pbn_add_track_clicked(). A
    // number outside 0 to 2, such as -1 for no selection, leaves the button's text alone.
    static const char* const kinds[] = {"Linear", "Circular", "Spot"};
    if (trackType >= 0 && trackType < 3)
        m_ui->pbn_add_track->setText("+" + QObject::tr(kinds[trackType]));
}
void WeldStartProgramNodeView::updateCmbWeldTrackSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    // Without the blocker, showing the stored type would run the slot and store it again through
    // setCmbWeldTrackSelect(). As the slot is muted, the button's text is set by hand below.
    const QSignalBlocker b1(m_ui->cmb_track_type), b2(m_ui->pbn_add_track);
    const int trackType = node->cmb_weld_track;
    m_ui->cmb_track_type->setCurrentIndex(trackType);
    setTrackButtonText(trackType);
}
void WeldStartProgramNodeView::updateCmbCraftId()
{
    auto* node = contribution();
    if (!node)
        return;
    const auto install = node->getInstall();
    // Without an installation there are no row ids to offer, and the list is filled from an empty
    // set.
    const std::vector<int> ids = install ? install->processRowIds() : std::vector<int>();
    ProcessRowList::fill(*m_ui->cmb_craft_id, tr("No"), ids, node->parameterID);
    // A row the table does not hold is none of the list's items: the list
    // shows no item rather than "No", which the node does not strike with,
    // and every item, "No" too, can then be chosen.
    if (node->waitsForRow()) {
        // Unmuted, clearing the selection would run the slot and overwrite the node's row with
        // what rowAt() returns for index -1.
        const QSignalBlocker blocker(m_ui->cmb_craft_id);
        m_ui->cmb_craft_id->setCurrentIndex(-1);
    }
    updateRowWarning();
}
void WeldStartProgramNodeView::updateRowWarning()
{
    auto* node = contribution();
    const auto install = node ? node->getInstall() : nullptr;
    if (!install || !node->waitsForRow()) {
        m_ui->lbl_row_warning->hide();
        return;
    }
    const int row = node->parameterID;
    const QString table = int(install->weldTypeIndex) == 1 ? tr("laser") : tr("arc");
    QString text;
    // The order of the cases matters: kAwaitingRow is dealt with before the test for ids below 0,
    // so it gets its own wording whatever its sign. For a missing row in arc welding with default
    // row 3, row 3 is reported as the installation's default and row 5 by the last, general text.
    if (row == WeldStartProgramNodeContribution::kAwaitingRow && int(install->defaultId) == ProcessRowList::kNoRow)
        text = tr("This weld start waits for a process row: the installation marks no default row. Choose a row "
                  "here, or \"No\" to run the seam without an arc; the program does not run until then.");
    else if (row == WeldStartProgramNodeContribution::kAwaitingRow)
        text = tr("This weld start waits for a process row: none has been chosen here since it was made, when the "
                  "installation marked no default row it could take. Choose a row here, or \"No\" to run the seam "
                  "without an arc; the program does not run until then.");
    else if (row < 0)
        text = tr("This weld start waits for a process row: row %1 has an id below 0, which no node can use. Choose "
                  "a row here; the program does not run until then.")
                   .arg(row);
    else if (row == int(install->defaultId))
        text = tr("This weld start waits for a process row: row %1, the installation's default row, is not in the %2 "
                  "table. Choose a row here; the program does not run until then.")
                   .arg(row)
                   .arg(table);
    else
        text = tr("This weld start waits for a process row: row %1 is not in the %2 table. Choose a row here; the "
                  "program does not run until then.")
                   .arg(row)
                   .arg(table);
    m_ui->lbl_row_warning->setText(text);
    m_ui->lbl_row_warning->show();
}
void WeldStartProgramNodeView::updateTrackImage(const short& trackType)
{
    // Type 1 has the circular picture; any other value, also 2 or -1, shows the straight one.
    const QString path = trackType == 1 ? QStringLiteral(":/icons/circular_normal_jiachang.png")
                                        : QStringLiteral(":/icons/Line_normal_jiachang.png");
    const QPixmap picture(path);
    // Scaling to an empty size would lose the picture, so it is set unscaled until the label has a
    // size; the next resize of the container draws it again.
    if (picture.isNull() || m_ui->lbl_track->width() <= 0 || m_ui->lbl_track->height() <= 0) {
        m_ui->lbl_track->setPixmap(picture);
        return;
    }
    // The proportions are kept: a 400 by 200 picture in a 200 by 200 label becomes 200 by 100.
    m_ui->lbl_track->setPixmap(picture.scaled(m_ui->lbl_track->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
// --- slots ---------------------------------------------------------------------------

void WeldStartProgramNodeView::on_rdo_own_clicked()
{
    ownSpeedChosen();
}

void WeldStartProgramNodeView::on_pbn_moveL_clicked()
{
    m_ui->stk_config_type->setCurrentWidget(m_ui->wd_move);
    moveTypeChosen(true);
}

void WeldStartProgramNodeView::on_pbn_moveJ_clicked()
{
    // Both move types share this page. The joint button is not part of m_pageGroup, so clicking it
    // does not uncheck the group's buttons.
    m_ui->stk_config_type->setCurrentWidget(m_ui->wd_move);
    moveTypeChosen(false);
}

void WeldStartProgramNodeView::on_pbn_edit_point_clicked()
{
    teachPoint();
}

void WeldStartProgramNodeView::on_pbn_moveJ_to_point_clicked()
{
    moveJToPoint();
}

void WeldStartProgramNodeView::on_le_speed_textChanged(const QString& text)
{
    // The key must equal the name given in declareFields(). textChanged() also fires for a
    // setText() from code unless signals are blocked, not just for typing.
    fieldEdited(QStringLiteral("le_speed"), text);
}

void WeldStartProgramNodeView::on_le_acceleration_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_acceleration"), text);
}

void WeldStartProgramNodeView::on_pbn_add_track_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    // Reads the list, not the node; with no item selected (-1) nothing is added.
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
void WeldStartProgramNodeView::on_pbn_weld_track_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    m_ui->stk_config_type->setCurrentWidget(m_ui->wd_weld_track);
    node->setPbnWeldTrackClicked(true);
}
void WeldStartProgramNodeView::on_chk_whethere_to_arc_clicked(bool checked)
{
    // Bound to clicked(), which setChecked() does not emit, so updateChkWhethereToArc() does not
    // come back here as an edit.
    if (auto* node = contribution())
        node->setWhethereToArc(checked);
}
void WeldStartProgramNodeView::on_cmb_track_type_currentIndexChanged(int index)
{
    auto* node = contribution();
    if (!node)
        return;
    // Filling and refreshing the list are muted in styleForm() and updateCmbWeldTrackSelect(), so
    // an index from those does not arrive here. The button and the picture are updated from the
    // new index directly, without a full refresh.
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
void WeldStartProgramNodeView::on_cmb_craft_id_currentIndexChanged(const QString&)
{
    if (auto* node = contribution()) {
        // The row is looked up by position rather than parsed from the text, so "No" gets its own
        // value instead of the 0 that getCraftSelectId() returns. It is stored first because the
        // warning reads parameterID from the node.
        node->setParameterID(ProcessRowList::rowAt(*m_ui->cmb_craft_id, m_ui->cmb_craft_id->currentIndex()));
        updateRowWarning();
    }
}
