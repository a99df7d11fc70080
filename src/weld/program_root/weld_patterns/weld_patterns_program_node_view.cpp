/*
 * Shows and edits a weld pattern's settings on two pages, one for simple and one for multi-layer
 * welding. buildForm sets up the keyboard, button groups, styles and picture, and must run before
 * openView, which uses the picture and then copies the stored values into the widgets. User input
 * goes the other way, through the slots into the contribution's setters. Speeds are stored in
 * metres per second and converted to the shown unit only here, in both directions.
 */
#include "program_root/weld_patterns/weld_patterns_program_node_view.h"

#include <QButtonGroup>
#include <QSignalBlocker>

#include <velk_scope/system_api.h>

#include "program_common/fitted_picture.h"
#include "program_common/move_field_units.h"
#include "program_common/strict_entry_validator.h"
#include "program_root/weld_patterns/ui_weld_patterns_program_node_view.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"

namespace {

// The literals join into one style sheet without a separator, so a piece that ends inside a value
// must carry its own space.
const char* const kFunctionButtonStyle
    = "QPushButton{ margin: 1px;border-radius: 13px;min-width: 88px;border: none;background-color: #FFFFFF;color: "
      "black;font-size: 12px;font-family: PingFang SC Medium, PingFang SC;font-weight: 500;line-height: "
      "17px;}QPushButton::checked{background-color: #54575C;color: #FFFFFF;}";

} // namespace

WeldPatternsProgramNodeView::WeldPatternsProgramNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

WeldPatternsProgramNodeView::~WeldPatternsProgramNodeView() = default;

void WeldPatternsProgramNodeView::buildForm()
{
    keyboardHandle();
    exclusiveComponentsHandle();
    styleHandle();
    // Hidden but still a member of the button group, so the other two keep their ids 1 and 2.
    m_ui->pbn_introduce->hide();
    // The picture of the pass orders takes the room its frame has, never
    // more: fitted to a wide window once, it would keep the page that wide.
    m_multiPicture = new FittedPicture(m_ui->lbl_multi_image, QStringLiteral(":/icons/multi_weld_normal.png"));
}

// Does nothing without a contribution, so the widgets then keep what they showed before.
void WeldPatternsProgramNodeView::openView()
{
    const auto pattern = contribution();
    if (!pattern)
        return;
    m_multiPicture->fit();
    updateStackedWidgetPatternConfig(pattern->stackedWidgetPatternsConfigIndex);
    updateChkRmoveInitialRunLimitState(pattern->removeInitialRunLimit);
    // The button names the layer it would add: with two passes in the pattern it offers layer 3.
    updatePbnAddMultiWeldTitle(int(pattern->getCurrentAllMultiWeldTreeNode().size()) + 1);
    updateMultiWeldTransitionSpeed(pattern->multiWeldTransitionSpeed);
    updateMultiWeldMotionMethod(short(pattern->multiWeldMotionMethod));
}

// Without a keyboard provider the field gets neither the validator nor the callback that stores
// the speed.
void WeldPatternsProgramNodeView::keyboardHandle()
{
    const auto keyboards = m_link.keyboards();
    if (!keyboards)
        return;
    // The passes move between beads at this speed: up to the robot's tool
    // speed, and never 0 (such a move never ends). An accepted speed is
    // stored, so what the field shows is what the passes get.
    keyboards->registerPositiveDoubleKeyboard(m_ui->le_speed, {},
        StrictEntryValidator::speed(m_link.system(), m_link.unitType(), [] { return true; }),
        [this](std::string text) { storeTransitionSpeed(text); });
}

void WeldPatternsProgramNodeView::storeTransitionSpeed(const std::string& text)
{
    m_ui->le_speed->setText(QString::fromStdString(text));
    const auto pattern = contribution();
    if (!pattern)
        return;
    bool ok = false;
    const double shown = QString::fromStdString(text).toDouble(&ok);
    if (!ok)
        return;
    pattern->setMultiWeldTransitionSpeed(m_link.units().toStored(MoveFieldUnits::Quantity::ToolSpeed, shown));
    // Shows the stored attribute again instead of the typed text, which also brings the slider to
    // the new speed.
    updateMultiWeldTransitionSpeed(pattern->multiWeldTransitionSpeed);
}

// The ids are more than positions in a group: idClicked hands them to the slots, which store them
// in the model. Renumbering a button would change what already stored programs mean.
void WeldPatternsProgramNodeView::exclusiveComponentsHandle()
{
    m_functionButtons = new QButtonGroup(this);
    m_functionButtons->addButton(m_ui->pbn_introduce, 0);
    m_functionButtons->addButton(m_ui->pbn_multi_welding, 1);
    m_functionButtons->addButton(m_ui->pbn_params_select, 2);
    m_functionButtons->setExclusive(true);
    // idClicked comes from a click and not from setChecked, so filling the screen in openView does
    // not store anything through it.
    connect(m_functionButtons, &QButtonGroup::idClicked, this,
        &WeldPatternsProgramNodeView::slotUpdateCurrentNodeConfigWidgetIndex);

    // These ids are stored as the motion method, whose key allows only 0 and 1.
    m_orderButtons = new QButtonGroup(this);
    m_orderButtons->addButton(m_ui->rdo_multiweld_fixorder, 0);
    m_orderButtons->addButton(m_ui->rdo_multiweld_alternatelyorder, 1);
    m_orderButtons->setExclusive(true);
    connect(m_orderButtons, &QButtonGroup::idClicked, this, &WeldPatternsProgramNodeView::slotUpdateMultiWeldMethod);
}

void WeldPatternsProgramNodeView::styleHandle()
{
    m_ui->frm_function_type->setStyleSheet(
        "QFrame{ border-radius: 15px;border: 1px solid rgba(84,87,92,0.4);background-color: #FFFFFF;}");
    // The casts give the braced list one element type, whatever button classes the form uses.
    for (QWidget* button : {static_cast<QWidget*>(m_ui->pbn_introduce), static_cast<QWidget*>(m_ui->pbn_params_select),
             static_cast<QWidget*>(m_ui->pbn_multi_welding)})
        button->setStyleSheet(kFunctionButtonStyle);
    m_ui->pbn_add_multi_weld->setStyleSheet(
        "QPushButton{background: #FF7400;border: none;border-radius: 15px;font-size: 12px;font-family: "
        "PingFangSC-Semibold, PingFang SC;font-weight: 600;color: #FFFFFF;line-height: "
        "19px;}QPushButton::hover,pressed{background: #FF963E;}QPushButton::disabled{background: rgba(255,116,0, "
        "102);}");
    const char* panel = "QFrame{background-color:#F4F4F4;border-radius: 5px;}";
    m_ui->frm_multiweld_pattern->setStyleSheet(panel);
    m_ui->frm_multiweld_transition_speed->setStyleSheet(panel);
    m_ui->frm_speed->setStyleSheet(
        "QFrame{background-color:#FFFFFF;padding: 3 5px;border-radius:15px;border:1px solid;border-color:#B8B9BB;}");
    m_ui->le_speed->setStyleSheet("QLineEdit{border:none;border-radius:15px;}");
    m_ui->lbl_speed_unit->setStyleSheet("QLabel{border:none;border-radius:13px;}");
    m_ui->lbl_multi_welding->setStyleSheet(
        "QLabel{font-size: 13px;font-family: PingFangSC-Medium, PingFang SC;font-weight: 500;color: #333333;}");
}

// Without a contribution the page does not change either, so the screen never shows a choice that
// was not handed on.
void WeldPatternsProgramNodeView::slotUpdateCurrentNodeConfigWidgetIndex(const int& index)
{
    const auto pattern = contribution();
    if (!pattern)
        return;
    pattern->setStackedWidgetPatternsConfigIndex(index);
    showConfigPage(index);
}

void WeldPatternsProgramNodeView::showConfigPage(int index)
{
    // A stack is as tall as its tallest page: simple welding's empty page
    // would leave the screen as tall as the multi-layer settings, all blank.
    QStackedWidget* pages = m_ui->stk_pattern_config;
    // Any index other than 1 leads to the simple page, so the default 2 and the hidden button's 0
    // both end there.
    QWidget* shown = index == 1 ? m_ui->wd_multi_welding : m_ui->wd_ordinary_welding;
    for (int page = 0; page < pages->count(); ++page) {
        // An ignored size hint no longer counts towards the height of the stack. The shown page
        // has to be set back to Preferred each time, as an earlier call may have set it to
        // Ignored.
        const auto policy = pages->widget(page) == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pages->widget(page)->setSizePolicy(policy, policy);
    }
    pages->setCurrentWidget(shown);
}

// Both buttons are blocked because checking one in an exclusive group unchecks the other, and each
// would report its change.
void WeldPatternsProgramNodeView::updateStackedWidgetPatternConfig(int index)
{
    showConfigPage(index);
    const QSignalBlocker multi(m_ui->pbn_multi_welding);
    const QSignalBlocker simple(m_ui->pbn_params_select);
    (index == 1 ? m_ui->pbn_multi_welding : m_ui->pbn_params_select)->setChecked(true);
}

// Unlike the page slot, this one updates the buttons first, so they follow the click even when
// there is no contribution to store it in.
void WeldPatternsProgramNodeView::slotUpdateMultiWeldMethod(const int& index)
{
    updateMultiWeldMotionMethod(index);
    if (const auto pattern = contribution())
        pattern->setMultiWeldMotionMethod(short(index));
}

// Only 1 selects the alternating order; any other value falls back to the fixed order.
void WeldPatternsProgramNodeView::updateMultiWeldMotionMethod(int method)
{
    const QSignalBlocker fixed(m_ui->rdo_multiweld_fixorder);
    const QSignalBlocker alternate(m_ui->rdo_multiweld_alternatelyorder);
    (method == 1 ? m_ui->rdo_multiweld_alternatelyorder : m_ui->rdo_multiweld_fixorder)->setChecked(true);
}

// Translations of this text must keep the %1, or the layer number is lost.
void WeldPatternsProgramNodeView::updatePbnAddMultiWeldTitle(int layer)
{
    m_ui->pbn_add_multi_weld->setText(tr("Add layer %1 multi-level multichanneling").arg(layer));
}

// Needs no signal blocker: the value is stored by the clicked handler, and setChecked does not
// emit clicked.
void WeldPatternsProgramNodeView::updateChkRmoveInitialRunLimitState(bool checked)
{
    m_ui->chk_remove_initial_run_limit->setChecked(checked);
}

// The blockers keep the slider and the field from reporting these writes as user input.
void WeldPatternsProgramNodeView::updateMultiWeldTransitionSpeed(double metresPerSecond)
{
    const QSignalBlocker slider(m_ui->sld_speed);
    const QSignalBlocker field(m_ui->le_speed);
    const auto system = m_link.system();
    // Without a system the maximum is 0, so the slider cannot rise above 0, while the field still
    // shows the stored speed.
    const double maximum = system ? system->getTcpMaxVelocity() : 0.0;
    const MoveFieldUnits units = m_link.units();
    const auto speed = MoveFieldUnits::Quantity::ToolSpeed;
    const double shown = units.toShown(speed, metresPerSecond);
    m_ui->le_speed->setText(MoveFieldUnits::format(shown));
    m_ui->lbl_speed_unit->setText(units.unitLabel(speed));
    // The maximum has to be set before the value, because a slider cuts its value to the range it
    // has at that moment. The slider takes whole numbers only: a shown speed of 12.7 puts it at
    // 12, and the field keeps the fraction.
    m_ui->sld_speed->setMaximum(int(units.toShown(speed, maximum)));
    m_ui->sld_speed->setValue(int(shown));
}

// The name follows Qt's automatic connection pattern of object name and signal, so renaming the
// button in the form would leave this slot without its click.
void WeldPatternsProgramNodeView::on_pbn_add_multi_weld_clicked()
{
    const auto pattern = contribution();
    if (!pattern)
        return;
    // Suppresses the weld start's existing segments before the pass is added. The two calls are
    // recorded under separate step names.
    pattern->setCurrentChildrenIsSuppress(true);
    pattern->addMultiWelProgramNode();
}

void WeldPatternsProgramNodeView::on_chk_remove_initial_run_limit_clicked(bool checked)
{
    const auto pattern = contribution();
    if (!pattern)
        return;
    pattern->setRemoveInitialRunLimit(checked);
    // The flag runs opposite to the box: ticking it lifts the suppression from the weld start's
    // segments, and clearing it suppresses them again.
    pattern->setCurrentChildrenIsSuppress(!checked);
}
