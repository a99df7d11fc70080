/*
 * Fills the linear segment's screen from the shown node and passes the user's choices back to it.
 * The node is the one store of values: openView and the update methods read it into the widgets,
 * while the slots write to it and, for diagram and blend, refresh the widgets afterwards. Teaching
 * and moving to the point reach the node through the callbacks handed to PointScreen in
 * declareFields. The form has to be built by setupForm before anything touches its widgets or the
 * panel.
 */
#include "seam/linear/linear_program_node_view.h"

#include <QButtonGroup>
#include <QPixmap>

#include "program_common/move_field_keyboards.h"
#include "program_common/node_screen_styles.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/seam_segment_panel.h"

#include "ui_linear_program_node_view.h"

namespace styles = node_screen_styles;

LinearProgramNodeView::LinearProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : PointScreen(std::move(api), parent)
    , m_ui(std::make_unique<Ui::LinearProgramNodeView>())
{ }

// Defined here, where the Ui class and SeamSegmentPanel are complete types, as their unique_ptr
// members need for deletion.
LinearProgramNodeView::~LinearProgramNodeView() = default;

LinearProgramNodeContribution* LinearProgramNodeView::contribution() const
{
    // The cast also gives null when the shown node is of another type.
    return dynamic_cast<LinearProgramNodeContribution*>(shownNode());
}

void LinearProgramNodeView::setupForm()
{
    // Creates the widgets the groups below take, and connects the on_<widget>_<signal> slots by
    // object name, so renaming a widget or such a slot breaks its connection without a compile
    // error.
    m_ui->setupUi(this);
    m_panel = std::make_unique<SeamSegmentPanel>(this);
    auto* typeGroup = new QButtonGroup(this);
    // The ids double as the page index of stk_config_type and the configType stored in the node,
    // so the three must stay in step.
    typeGroup->addButton(m_ui->pbn_linear_position, 0);
    typeGroup->addButton(m_ui->pbn_linear_weave, 1);
    typeGroup->addButton(m_ui->pbn_linear_stitch, 2);
    auto* stitchGroup = new QButtonGroup(this);
    stitchGroup->addButton(m_ui->pbn_stitch_off, 0);
    stitchGroup->addButton(m_ui->pbn_stitch_on, 1);
    // idClicked comes from a click, not from setChecked, so checking a button during a refill does
    // not write to the node.
    connect(typeGroup, &QButtonGroup::idClicked, this,
        [this](int id) { slotUpdateConfigTypeWidget(static_cast<short>(id)); });
    m_panel->connectChoices(
        [this](short id) { slotUpdateBlendType(id); }, [this](short id) { slotUpdateDiagramIndex(id); });
}

PointScreenFields LinearProgramNodeView::declareFields()
{
    // The segment's end is reached along the seam only: no move-type or
    // speed choice, no MoveJ. Stop or blend is the seam's own (its radius
    // is stored in millimetres), and so is the picture: the diagram or the
    // robot, chosen on the screen.
    PointScreenFields f;
    f.nodeShown = [this] { return contribution() != nullptr; };
    f.teach = [this](const std::vector<double>& pose, const std::vector<double>& joints,
                  const std::vector<double>& tcpOffset) {
        // A new end point changes the segment's length and direction, so the weave message is read
        // again. Like the other callbacks that use contribution() directly, this one relies on a
        // node being shown.
        contribution()->setPose(pose, joints, tcpOffset);
        updateWeaveProblem();
    };
    f.canMoveTo = [this](bool linear) { return linear && contribution()->endPositionReachable; };
    f.runningPose = [this] { return contribution()->getRunningPose(); };
    f.siblingTitles = [this] { return QStringList(contribution()->getExistLinearName()); };
    f.rename = [this](const std::string& name) { contribution()->setNodeName(name); };
    f.renameButton = QStringLiteral("pbn_rename");
    f.nameList = QStringLiteral("cmb_linear_node");
    f.moveLButton = QStringLiteral("pbn_movel_to_point");
    return f;
}

void LinearProgramNodeView::styleForm()
{
    m_panel->registerRadiusKeyboard(keyboards());
    for (auto* button : {m_ui->pbn_add_linear, m_ui->pbn_add_circular, m_ui->pbn_add_bind_point})
        button->setStyleSheet(styles::kFilledButton);
    styles::setFrameOnly(m_ui->frm_blend_radius, styles::kSlimFieldFrame);
    for (auto* button : {m_ui->pbn_linear_weave, m_ui->pbn_linear_position, m_ui->pbn_linear_stitch})
        button->setStyleSheet(styles::kToggleButton);
    // Has to follow the loop above, which gives this button the ordinary toggle style.
    m_ui->pbn_linear_stitch->setStyleSheet(styles::kToggleButtonGrey);
    m_ui->pbn_linear_stitch->setEnabled(false);
    for (auto* button : {m_ui->pbn_diagram, m_ui->pbn_position})
        button->setStyleSheet(styles::kDiagramButton);
    m_ui->lbl_weave_problem->setStyleSheet(styles::kProblem);
    m_ui->lbl_weave_problem->hide();
    m_ui->pbn_add_bind_point->hide();
}

void LinearProgramNodeView::openView()
{
    auto* node = contribution();
    if (!isBuilt() || !node)
        return;
    PointScreen::openView();
    updateConfigTypeSelect(node->configType);
    updateDiagramIndex(node->diagramIndex);
    updateBlendType(node->blendType);
    updateWeaveProblem();
    hideMoveTypeButtons({m_ui->pbn_linear_position, m_ui->pbn_linear_weave, m_ui->pbn_linear_stitch});
}

void LinearProgramNodeView::updateConfigTypeSelect(const short& type)
{
    // A type without a page, such as -1, leaves the current page standing and checks the position
    // button below.
    if (type >= 0 && type < m_ui->stk_config_type->count())
        m_ui->stk_config_type->setCurrentIndex(type);
    // Type 2 opens its own page but checks the weave button, as type 1 does.
    if (type == 1 || type == 2)
        m_ui->pbn_linear_weave->setChecked(true);
    else
        m_ui->pbn_linear_position->setChecked(true);
}

void LinearProgramNodeView::updateDiagramIndex(const short& index)
{
    m_panel->showDiagramChoice(index);
    updatePixmapHandle();
}

void LinearProgramNodeView::updateBlendType(const short& type)
{
    // The type comes from the caller, the radius from the node.
    if (auto* node = contribution())
        m_panel->showBlend(type, node->blendRadius, units());
}

void LinearProgramNodeView::updateWeaveProblem()
{
    auto* node = contribution();
    const QString problem = node ? node->weaveProblem() : QString();
    m_ui->lbl_weave_problem->setText(problem);
    m_ui->lbl_weave_problem->setVisible(!problem.isEmpty());
}

void LinearProgramNodeView::updatePixmapHandle()
{
    auto* node = contribution();
    if (!node)
        return;
    SeamSegmentPanel::keepPictureSquare(m_ui->wd_render_thumbnail);
    const short index = node->diagramIndex;
    const bool reachable = node->endPositionReachable;
    // Index 0 draws the line diagram, green or red by reachability; 1 draws the robot, or passes
    // null when the end is unreachable. Another index leaves the picture as it was.
    if (index == 0) {
        const QPixmap diagram(reachable ? ":/icons/line_normal_green_2.png" : ":/icons/line_normal_red_2.png");
        updatePixmap(&diagram);
    } else if (index == 1) {
        updatePixmap(reachable ? robotPicture(node->endJoints, node->endPose) : nullptr);
    }
}

void LinearProgramNodeView::slotUpdateConfigTypeWidget(const short& index)
{
    m_ui->stk_config_type->setCurrentIndex(index);
    if (auto* node = contribution())
        node->setConfigType(index);
}

void LinearProgramNodeView::slotUpdateDiagramIndex(const short& index)
{
    auto* node = contribution();
    if (!node)
        return;
    // Stored before the refresh, because updatePixmapHandle reads the index back from the node and
    // would otherwise draw the previous choice.
    node->setDiagramIndex(index);
    updateDiagramIndex(index);
}

void LinearProgramNodeView::slotUpdateBlendType(const short& index)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setBlendType(index);
    updateBlendType(index);
}

void LinearProgramNodeView::on_pbn_add_linear_clicked()
{
    if (auto* node = contribution())
        node->addNewLinear();
}

void LinearProgramNodeView::on_pbn_add_circular_clicked()
{
    if (auto* node = contribution())
        node->addNewCircular();
}

void LinearProgramNodeView::on_pbn_add_bind_point_clicked()
{
    if (auto* node = contribution())
        node->addNewBind();
}

void LinearProgramNodeView::on_pbn_edit_point_clicked()
{
    teachPoint();
}

void LinearProgramNodeView::on_pbn_movel_to_point_clicked()
{
    moveLToPoint();
}

void LinearProgramNodeView::on_le_blend_radius_textChanged(const QString& text)
{
    // Runs at each change of the text, not just when editing ends; the text is in the displayed
    // units and the node takes millimetres.
    if (auto* node = contribution())
        node->setBlendRadius(SeamSegmentPanel::blendRadiusMillimetres(text, units()));
}
