/*
 * Carries values between the form's widgets and the weld-parameters node. buildForm prepares
 * pages, ranges and keyboards; openView then copies the node's state into the widgets, and the
 * slots send changes back through the node's setters. Fields are filled in two ways: with signals
 * blocked, which only shows a value, or live, which also passes a changed text to the node. The
 * installation supplies both the weld type, which picks the arc or laser pages, and the standard
 * values shown in place of the node's own.
 */
#include "weld_start/weld_parameters/weld_parameters_program_node_view.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QSignalBlocker>
#include <optional>

#include "foundation/double_range_validator.h"
#include "foundation/integer_range_validator.h"
#include "installation/weld_installation_node.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

#include "ui_weld_parameters_program_node_view.h"

using namespace tesk::velk_scope;

namespace {

// Keeps six significant digits, so 12.345678 appears as "12.3457". When a field is filled live,
// this shortened text is what its slot parses and passes to the node.
QString shown(double value)
{
    return QString::number(value, 'g', 6);
}

// Sets a field's text, with its signals blocked when asked; a live field
// stores a changed text through its slot.
void fill(QLineEdit* field, const QString& text, bool blockSignals)
{
    // The optional lets the blocker be made inside the condition and still live until the function
    // returns, so that it covers setText.
    std::optional<QSignalBlocker> blocker;
    if (blockSignals)
        blocker.emplace(field);
    field->setText(text);
}

// One keyboard a field, limited to the field's range; an accepted entry
// becomes the field's text (and goes on to the node through its slot).
template <typename Validator, typename Bound>
void registerRangeKeyboards(const std::shared_ptr<KeyboardManager>& keyboards,
    const QMap<QLineEdit*, std::pair<Bound, Bound>>& ranges,
    void (KeyboardManager::*registerKeyboard)(
        QWidget*, KeyboardManager::TextGetter, std::shared_ptr<InputValidator>, KeyboardManager::TextSetter))
{
    // Without a keyboard manager the fields get no keyboard, and the rest of the form still works.
    if (!keyboards)
        return;
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        QLineEdit* field = it.key();
        // Copied out of the map and captured by value, because the callers' map is a by-value
        // parameter that is gone once registration ends, while the validator keeps asking for its
        // bounds.
        const typename Validator::Bounds bounds{it.value().first, it.value().second};
        auto validator = std::make_shared<Validator>([bounds]() { return bounds; });
        ((*keyboards).*registerKeyboard)(
            field, [field] { return field->text().toStdString(); }, validator,
            [field](std::string text) { field->setText(QString::fromStdString(text)); });
    }
}

} // namespace

WeldParametersProgramNodeView::WeldParametersProgramNodeView(std::shared_ptr<ViewApiProvider> api, QWidget* parent)
    : NodeScreen(std::move(api), parent)
{ }

// Defined here, where the form type is complete; the header only forward-declares it.
WeldParametersProgramNodeView::~WeldParametersProgramNodeView() = default;

// The order matters: lineEditKeyboardInit fetches the keyboard manager and fills both range maps,
// and the two calls after it read them. Run earlier, they would register nothing.
void WeldParametersProgramNodeView::buildForm()
{
    init();
    areaOfSetButtonGroup();
    allLeManagerInit();
    lineEditKeyboardInit();
    setDoubleLineEditKeyboard(m_doubleRanges);
    setIntLineEditKeyboard(m_intRanges);
    styleHandle();
}

int WeldParametersProgramNodeView::weldType() const
{
    auto* node = contribution();
    auto install = node ? node->getInstall() : nullptr;
    // The -1 matches neither page type, so the callers that test for 0 and 1 leave the visible
    // page as it is.
    return install ? int(install->weldTypeIndex) : -1;
}

// The fields of both arc pages. The laser's four are left out because they are enabled and
// disabled through their page widgets.
QList<QLineEdit*> WeldParametersProgramNodeView::arcFields() const
{
    return {m_ui->le_on_current_para, m_ui->le_on_voltage_para, m_ui->le_on_repea_times_para,
        m_ui->le_on_prepare_time_para, m_ui->le_on_front_gas_supply_time_para, m_ui->le_off_current,
        m_ui->le_off_voltage, m_ui->le_off_wait_next_arc_time, m_ui->le_off_burn_back_time_para,
        m_ui->le_off_lag_gas_supply_time_para};
}

// Puts the form in its starting state, standard values in use and the arc-on page in front,
// without touching a node.
void WeldParametersProgramNodeView::init()
{
    {
        // With the radio button's signal blocked its toggle handler does not run, so the fields
        // have to be disabled by hand here, to agree with the checked state.
        const QSignalBlocker b1(m_ui->pbn_arc_on_param), b2(m_ui->rdo_use_standard_param);
        m_ui->rdo_use_standard_param->setChecked(true);
        for (auto* field : arcFields())
            field->setEnabled(false);
        m_ui->pbn_arc_on_param->setChecked(true);
        m_ui->stk_param->setCurrentWidget(m_ui->wd_arc_on_param);
    }
    // Disabling a page widget disables the fields inside it, so the laser fields need no loop of
    // their own.
    m_ui->wd_laser_on_param->setEnabled(false);
    m_ui->wd_laser_off_param->setEnabled(false);
    m_ui->chk_arc_on->hide();
    m_ui->chk_arc_off->hide();
}

void WeldParametersProgramNodeView::areaOfSetButtonGroup()
{
    // Exclusive, so that checking one page button unchecks the other; updatePbnParamSelect relies
    // on this and checks just one. The view is the group's parent and deletes it.
    m_pageGroup = new QButtonGroup(this);
    m_pageGroup->setExclusive(true);
    m_pageGroup->addButton(m_ui->pbn_arc_on_param, 0);
    m_pageGroup->addButton(m_ui->pbn_arc_off_param, 1);
}

void WeldParametersProgramNodeView::allLeManagerInit()
{
    m_fields = {m_ui->le_on_current_para, m_ui->le_on_voltage_para, m_ui->le_on_repea_times_para,
        m_ui->le_on_prepare_time_para, m_ui->le_on_front_gas_supply_time_para, m_ui->le_peak_power,
        m_ui->le_scanning_frequency, m_ui->le_slow_rise_time, m_ui->le_off_current, m_ui->le_off_voltage,
        m_ui->le_off_wait_next_arc_time, m_ui->le_off_burn_back_time_para, m_ui->le_off_lag_gas_supply_time_para,
        m_ui->le_slow_fall_time};
}

void WeldParametersProgramNodeView::lineEditKeyboardInit()
{
    m_keyboards = m_link.keyboards();
    // Each pair is the lower and upper bound. The keys of the two maps are also what
    // getAllLineEdit returns, so a field left out of both gets no keyboard and is missing from
    // that list too.
    m_doubleRanges = {
        {m_ui->le_on_voltage_para, {0, 50}},
        {m_ui->le_on_prepare_time_para, {0, 100}},
        {m_ui->le_on_front_gas_supply_time_para, {0, 100}},
        {m_ui->le_off_voltage, {0, 50}},
        {m_ui->le_off_lag_gas_supply_time_para, {0, 100}},
        {m_ui->le_off_burn_back_time_para, {0, 100}},
        {m_ui->le_off_wait_next_arc_time, {0, 100}},
        {m_ui->le_peak_power, {0, 10}},
        {m_ui->le_scanning_frequency, {0, 5}},
        {m_ui->le_slow_rise_time, {0, 100}},
        {m_ui->le_slow_fall_time, {0, 100}},
    };
    // Currents in whole amperes: the welder takes no fraction.
    m_intRanges = {{m_ui->le_on_repea_times_para, {1, 10}}, {m_ui->le_on_current_para, {0, 550}},
        {m_ui->le_off_current, {0, 550}}};
}

void WeldParametersProgramNodeView::setDoubleLineEditKeyboard(QMap<QLineEdit*, std::pair<double, double>> ranges)
{
    registerRangeKeyboards<DoubleRangeValidator>(m_keyboards, ranges, &KeyboardManager::registerDoubleKeyboard);
}

void WeldParametersProgramNodeView::setIntLineEditKeyboard(QMap<QLineEdit*, std::pair<int, int>> ranges)
{
    registerRangeKeyboards<IntegerRangeValidator>(m_keyboards, ranges, &KeyboardManager::registerIntegerKeyboard);
}

void WeldParametersProgramNodeView::styleHandle()
{
    m_ui->frm_param_type->setStyleSheet(
        "QFrame{border-radius: 17px;border: 2px solid #FFC785;background-color: #FFFFFF;}");
    const QString button
        = "QPushButton{padding: 0 20px;border-radius: 15px;min-width: 35px;border: none;background-color: #FFFFFF;"
          "color: black;font-size: 12px;font-family: PingFang SC Medium, PingFang SC;font-weight: 500;font-weight: 500;"
          "line-height: 17px;}QPushButton::checked{background-color: #FF8100;color: #FFFFFF;}";
    m_ui->pbn_arc_on_param->setStyleSheet(button);
    m_ui->pbn_arc_off_param->setStyleSheet(button);
}

// The decimal fields come first, then the whole-number ones. Within each group the order follows
// the pointer values that QMap sorts by, not the layout on the screen.
QList<QLineEdit*> WeldParametersProgramNodeView::getAllLineEdit() const
{
    return m_doubleRanges.keys() + m_intRanges.keys();
}

// --- refresh -----------------------------------------------------------------

void WeldParametersProgramNodeView::openView()
{
    if (!contribution())
        return;
    // The fields are filled before the standard-parameters switch is set, because that last step
    // may run the toggle handler, which refills fields live. It then finds the same texts already
    // there, so no textChanged fires and merely opening the screen does not rewrite the values.
    updateOnParam();
    updateOffParam();
    updateStkParamSelect();
    updatePbnParamSelect();
    updateRdoUseStandardParamSelect();
}

// Pairs each field with its two possible values, so that fillPage needs no knowledge of weld
// types. A weld type other than 0 or 1 gives an empty list, and nothing is filled.
std::vector<WeldParametersProgramNodeView::PageField> WeldParametersProgramNodeView::pageFields(bool arcOn) const
{
    auto* node = contribution();
    const auto install = node ? node->getInstall() : nullptr;
    if (!install)
        return {};
    const auto& i = *install;
    const auto& n = *node;
    const int type = i.weldTypeIndex;
    // The repeat count is a short, and brace initialisation refuses an implicit conversion from
    // short to double, hence the explicit casts.
    if (type == 0 && arcOn)
        return {{m_ui->le_on_current_para, i.giveCurrentParam, n.onCurrentPara},
            {m_ui->le_on_voltage_para, i.giveVoltageParam, n.onVoltagePara},
            {m_ui->le_on_repea_times_para, double(short(i.repeatTimesParam)), double(short(n.onRepeatTimesPara))},
            {m_ui->le_on_prepare_time_para, i.prepareTimeParam, n.onPrepareTimePara},
            {m_ui->le_on_front_gas_supply_time_para, i.frontGasSupplyTimeParam, n.onFrontGasSupplyTimePara}};
    // Only the arc-off page is left for type 0 here, since the arc-on case has already returned.
    if (type == 0)
        return {{m_ui->le_off_current, i.offCurrentParam, n.offCurrentPara},
            {m_ui->le_off_voltage, i.offVoltageParam, n.offVoltagePara},
            {m_ui->le_off_lag_gas_supply_time_para, i.lagGasSupplyTimeParam, n.offLagGasSupplyTimePara},
            {m_ui->le_off_burn_back_time_para, i.burnBackTimeParam, n.offBurnBackTimePara},
            {m_ui->le_off_wait_next_arc_time, i.waitNextArcTimeParam, n.offWaitNextArcTimePara}};
    if (type == 1 && arcOn)
        return {{m_ui->le_peak_power, i.peakPowerNumberParam, n.peakPowerNumber},
            {m_ui->le_scanning_frequency, i.scanningFrequencyNumberParam, n.scanningFrequencyNumber},
            {m_ui->le_slow_rise_time, i.slowRiseNumberParam, n.slowRiseNumber}};
    if (type == 1)
        return {{m_ui->le_slow_fall_time, i.slowFallNumberParam, n.slowFallNumber}};
    return {};
}

// Fills the fields from one of the two value columns. With an installation current of 200 and the
// node's own of 180, standard shows "200", otherwise "180".
void WeldParametersProgramNodeView::fillPage(bool arcOn, bool standard, bool blockSignals)
{
    for (const PageField& page : pageFields(arcOn))
        fill(page.field, shown(standard ? page.standard : page.own), blockSignals);
}

void WeldParametersProgramNodeView::updateOnParam()
{
    // Blocked, so the standard values appear in the fields without being handed to the node's
    // setters.
    if (auto* node = contribution())
        fillPage(true, node->rdoUseStandardParamSelect, true);
}

void WeldParametersProgramNodeView::updateOffParam()
{
    if (auto* node = contribution())
        fillPage(false, node->rdoUseStandardParamSelect, true);
}

void WeldParametersProgramNodeView::updateStkParamSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    // init hides both boxes and this class has no slot for them; they only mirror the node's
    // flags.
    m_ui->chk_arc_on->setChecked(node->chkArcOnSelect);
    m_ui->chk_arc_off->setChecked(node->chkArcOffSelect);
}

void WeldParametersProgramNodeView::updatePbnParamSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const int type = weldType();
    if (type != 0 && type != 1)
        return;
    // Only the arc-off flag is consulted, so the arc-on page also opens when neither flag is set.
    // setChecked emits no clicked signal, so the two click slots do not run and opening the screen
    // writes no page choice to the node. For the same reason the stacked page has to be switched
    // here as well.
    const bool offPage = node->pbnArcOffParamSelect;
    (offPage ? m_ui->pbn_arc_off_param : m_ui->pbn_arc_on_param)->setChecked(true);
    if (type == 0)
        m_ui->stk_param->setCurrentWidget(offPage ? m_ui->wd_arc_off_param : m_ui->wd_arc_on_param);
    else
        m_ui->stk_param->setCurrentWidget(offPage ? m_ui->wd_laser_off_param : m_ui->wd_laser_on_param);
}

void WeldParametersProgramNodeView::updateRdoUseStandardParamSelect()
{
    // With the signal live: a changed state runs the toggle handler.
    if (auto* node = contribution())
        m_ui->rdo_use_standard_param->setChecked(node->rdoUseStandardParamSelect);
}

// --- slots --------------------------------------------------------------------------

void WeldParametersProgramNodeView::on_pbn_arc_on_param_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    const int type = weldType();
    if (type == 0)
        m_ui->stk_param->setCurrentWidget(m_ui->wd_arc_on_param);
    else if (type == 1)
        m_ui->stk_param->setCurrentWidget(m_ui->wd_laser_on_param);
    // Both flags are written on each click to keep them opposite; updatePbnParamSelect later reads
    // the arc-off one to reopen the same page.
    node->setPbnArcOnSelect(true);
    node->setPbnArcOffSelect(false);
}

void WeldParametersProgramNodeView::on_pbn_arc_off_param_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    const int type = weldType();
    if (type == 0)
        m_ui->stk_param->setCurrentWidget(m_ui->wd_arc_off_param);
    else if (type == 1)
        m_ui->stk_param->setCurrentWidget(m_ui->wd_laser_off_param);
    node->setPbnArcOffSelect(true);
    node->setPbnArcOnSelect(false);
}

// Runs on a user's click and also when openView changes the button's state.
void WeldParametersProgramNodeView::on_rdo_use_standard_param_toggled(bool checked)
{
    auto* node = contribution();
    if (!node)
        return;
    // The node gets the new state before the fields are refilled, so the setters called by the
    // refill run with the flag already changed. If the current field goes from "180" to the
    // standard "200", its slot calls setArcOnCurrent(200).
    node->setRdoUseStandardParam(checked);
    for (auto* field : arcFields())
        field->setEnabled(!checked);
    m_ui->wd_laser_on_param->setEnabled(!checked);
    m_ui->wd_laser_off_param->setEnabled(!checked);
    // Live fields: a changed text stores the shown value in the node.
    fillPage(true, checked, false);
    if (weldType() == 1)
        fillPage(false, checked, false);
}

#define WELD_PARAMS_TEXT_SLOT(slot, setter)                                                                            \
    void WeldParametersProgramNodeView::slot(const QString& text)                                                      \
    {                                                                                                                  \
        if (auto* node = contribution())                                                                               \
            node->setter(text.toDouble());                                                                             \
    }

// The repeat count is not in this list because its setter takes a short; it has its own slot
// below.
WELD_PARAMS_TEXT_SLOT(on_le_on_current_para_textChanged, setArcOnCurrent)
WELD_PARAMS_TEXT_SLOT(on_le_on_voltage_para_textChanged, setArcOnVoltage)
WELD_PARAMS_TEXT_SLOT(on_le_on_prepare_time_para_textChanged, setArcOnPrepareTime)
WELD_PARAMS_TEXT_SLOT(on_le_on_front_gas_supply_time_para_textChanged, setArcOnFrontGasSupplyTime)
WELD_PARAMS_TEXT_SLOT(on_le_off_current_textChanged, setArcOffCurrent)
WELD_PARAMS_TEXT_SLOT(on_le_off_voltage_textChanged, setArcOffVoltage)
WELD_PARAMS_TEXT_SLOT(on_le_off_lag_gas_supply_time_para_textChanged, setArcOffLagGasSupplyTime)
WELD_PARAMS_TEXT_SLOT(on_le_off_burn_back_time_para_textChanged, setArcOffBurnBackTime)
WELD_PARAMS_TEXT_SLOT(on_le_off_wait_next_arc_time_textChanged, setArcOffWaitNextArconTime)
WELD_PARAMS_TEXT_SLOT(on_le_peak_power_textChanged, setPeakPower)
WELD_PARAMS_TEXT_SLOT(on_le_scanning_frequency_textChanged, setScanningFrequency)
WELD_PARAMS_TEXT_SLOT(on_le_slow_rise_time_textChanged, setSlowRiseTime)
WELD_PARAMS_TEXT_SLOT(on_le_slow_fall_time_textChanged, setSlowFallTime)

#undef WELD_PARAMS_TEXT_SLOT

void WeldParametersProgramNodeView::on_le_on_repea_times_para_textChanged(const QString& text)
{
    // toInt gives 0 for an empty text and for one that is no whole number, such as "2.5".
    if (auto* node = contribution())
        node->setArcOnRepeatTimes(static_cast<short>(text.toInt(nullptr, 10)));
}
