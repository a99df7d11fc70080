#include "weld_start/weld_parameters/weld_parameters_program_node_view.h"

#include "foundation/double_range_validator.h"
#include "foundation/integer_range_validator.h"
#include "installation/weld_installation_node.h"
#include "ui_weld_parameters_program_node_view.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"
#include "program_common/node_screen_placement.h"

#include <velk_scope/user_interaction.h>
#include <velk_scope/user_interface_api.h>

#include <QButtonGroup>
#include <QLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include <optional>

using namespace tesk::velk_scope;

namespace {

QString shown(double value)
{
    return QString::number(value, 'g', 6);
}

// Sets a field's text, with its signals blocked when asked; a live field
// stores a changed text through its slot.
void fill(QLineEdit* field, const QString& text, bool blockSignals)
{
    std::optional<QSignalBlocker> blocker;
    if (blockSignals)
        blocker.emplace(field);
    field->setText(text);
}

} // namespace

WeldParametersProgramNodeView::WeldParametersProgramNodeView(std::shared_ptr<ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_WeldParametersProgramNodeView>())
    , m_api(std::move(api))
{ }

WeldParametersProgramNodeView::~WeldParametersProgramNodeView() = default;

void WeldParametersProgramNodeView::buildUi(
    long parent, std::shared_ptr<ContributionProvider<ProgramNodeContribution>> provider)
{
    m_provider = std::move(provider);
    NodeScreenPlacement::placeInHost(parent, this);
    ui->setupUi(this);
    init();
    areaOfSetButtonGroup();
    allLeManagerInit();
    lineEditKeyboardInit();
    setDoubleLineEditKeyboard(m_doubleRanges);
    setIntLineEditKeyboard(m_intRanges);
    styleHandle();
}

WeldParametersProgramNodeContribution* WeldParametersProgramNodeView::contribution() const
{
    return dynamic_cast<WeldParametersProgramNodeContribution*>(m_provider ? m_provider->get() : nullptr);
}

int WeldParametersProgramNodeView::weldType() const
{
    auto* node = contribution();
    auto install = node ? node->getInstall() : nullptr;
    return install ? int(install->weldTypeIndex) : -1;
}

QList<QLineEdit*> WeldParametersProgramNodeView::arcFields() const
{
    return {ui->le_on_current_para, ui->le_on_voltage_para, ui->le_on_repea_times_para, ui->le_on_prepare_time_para,
        ui->le_on_front_gas_supply_time_para, ui->le_off_current, ui->le_off_voltage, ui->le_off_wait_next_arc_time,
        ui->le_off_burn_back_time_para, ui->le_off_lag_gas_supply_time_para};
}

void WeldParametersProgramNodeView::init()
{
    {
        const QSignalBlocker b1(ui->pbn_arc_on_param), b2(ui->rdo_use_standard_param);
        ui->rdo_use_standard_param->setChecked(true);
        for (auto* field : arcFields())
            field->setEnabled(false);
        ui->pbn_arc_on_param->setChecked(true);
        ui->stk_param->setCurrentWidget(ui->wd_arc_on_param);
    }
    ui->wd_laser_on_param->setEnabled(false);
    ui->wd_laser_off_param->setEnabled(false);
    ui->chk_arc_on->hide();
    ui->chk_arc_off->hide();
}

void WeldParametersProgramNodeView::areaOfSetButtonGroup()
{
    m_pageGroup = new QButtonGroup(this);
    m_pageGroup->setExclusive(true);
    m_pageGroup->addButton(ui->pbn_arc_on_param, 0);
    m_pageGroup->addButton(ui->pbn_arc_off_param, 1);
}

void WeldParametersProgramNodeView::allLeManagerInit()
{
    m_fields = {ui->le_on_current_para, ui->le_on_voltage_para, ui->le_on_repea_times_para, ui->le_on_prepare_time_para,
        ui->le_on_front_gas_supply_time_para, ui->le_peak_power, ui->le_scanning_frequency, ui->le_slow_rise_time,
        ui->le_off_current, ui->le_off_voltage, ui->le_off_wait_next_arc_time, ui->le_off_burn_back_time_para,
        ui->le_off_lag_gas_supply_time_para, ui->le_slow_fall_time};
}

void WeldParametersProgramNodeView::lineEditKeyboardInit()
{
    auto ui_api = m_api ? m_api->getUserInterfaceApi() : nullptr;
    auto interaction = ui_api ? ui_api->getUserInteraction() : nullptr;
    m_keyboards = interaction ? interaction->getKeyboardManager() : nullptr;
    m_doubleRanges = {
        {ui->le_on_voltage_para, {0, 50}},
        {ui->le_on_prepare_time_para, {0, 100}},
        {ui->le_on_front_gas_supply_time_para, {0, 100}},
        {ui->le_off_voltage, {0, 50}},
        {ui->le_off_lag_gas_supply_time_para, {0, 100}},
        {ui->le_off_burn_back_time_para, {0, 100}},
        {ui->le_off_wait_next_arc_time, {0, 100}},
        {ui->le_peak_power, {0, 10}},
        {ui->le_scanning_frequency, {0, 5}},
        {ui->le_slow_rise_time, {0, 100}},
        {ui->le_slow_fall_time, {0, 100}},
    };
    // Currents in whole amperes: the welder takes no fraction.
    m_intRanges
        = {{ui->le_on_repea_times_para, {1, 10}}, {ui->le_on_current_para, {0, 550}}, {ui->le_off_current, {0, 550}}};
}

void WeldParametersProgramNodeView::setDoubleLineEditKeyboard(QMap<QLineEdit*, std::pair<double, double>> ranges)
{
    if (!m_keyboards)
        return;
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        QLineEdit* field = it.key();
        auto validator = std::make_shared<DoubleRangeValidator>([ranges, field]() {
            const auto range = ranges.value(field, {0.0, 0.0});
            return DoubleRangeValidator::Bounds{range.first, range.second};
        });
        m_keyboards->registerDoubleKeyboard(
            field, [field] { return field->text().toStdString(); }, validator,
            [field](std::string text) { field->setText(QString::fromStdString(text)); });
    }
}

void WeldParametersProgramNodeView::setIntLineEditKeyboard(QMap<QLineEdit*, std::pair<int, int>> ranges)
{
    if (!m_keyboards)
        return;
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        QLineEdit* field = it.key();
        auto validator = std::make_shared<IntegerRangeValidator>([ranges, field]() {
            const auto range = ranges.value(field, {0, 0});
            return IntegerRangeValidator::Bounds{range.first, range.second};
        });
        m_keyboards->registerIntegerKeyboard(
            field, [field] { return field->text().toStdString(); }, validator,
            [field](std::string text) { field->setText(QString::fromStdString(text)); });
    }
}

void WeldParametersProgramNodeView::styleHandle()
{
    ui->frm_param_type->setStyleSheet(
        "QFrame{border-radius: 17px;border: 2px solid #FFC785;background-color: #FFFFFF;}");
    const QString button
        = "QPushButton{padding: 0 20px;border-radius: 15px;min-width: 35px;border: none;background-color: #FFFFFF;"
          "color: black;font-size: 12px;font-family: PingFang SC Medium, PingFang SC;font-weight: 500;font-weight: 500;"
          "line-height: 17px;}QPushButton::checked{background-color: #FF8100;color: #FFFFFF;}";
    ui->pbn_arc_on_param->setStyleSheet(button);
    ui->pbn_arc_off_param->setStyleSheet(button);
}

QList<QLineEdit*> WeldParametersProgramNodeView::getAllLineEdit() const
{
    return m_doubleRanges.keys() + m_intRanges.keys();
}

// --- refresh -----------------------------------------------------------------

void WeldParametersProgramNodeView::openView()
{
    if (!contribution())
        return;
    updateOnParam();
    updateOffParam();
    updateStkParamSelect();
    updatePbnParamSelect();
    updateRdoUseStandardParamSelect();
}

void WeldParametersProgramNodeView::fillOnFields(bool standard, bool blockSignals)
{
    auto* node = contribution();
    auto install = node ? node->getInstall() : nullptr;
    if (!install)
        return;
    const int type = install->weldTypeIndex;
    if (type == 0) {
        fill(ui->le_on_current_para, shown(standard ? double(install->giveCurrentParam) : double(node->onCurrentPara)),
            blockSignals);
        fill(ui->le_on_voltage_para, shown(standard ? double(install->giveVoltageParam) : double(node->onVoltagePara)),
            blockSignals);
        fill(ui->le_on_repea_times_para,
            QString::number(standard ? short(install->repeatTimesParam) : short(node->onRepeatTimesPara)),
            blockSignals);
        fill(ui->le_on_prepare_time_para,
            shown(standard ? double(install->prepareTimeParam) : double(node->onPrepareTimePara)), blockSignals);
        fill(ui->le_on_front_gas_supply_time_para,
            shown(standard ? double(install->frontGasSupplyTimeParam) : double(node->onFrontGasSupplyTimePara)),
            blockSignals);
    } else if (type == 1) {
        fill(ui->le_peak_power, shown(standard ? double(install->peakPowerNumberParam) : double(node->peakPowerNumber)),
            blockSignals);
        fill(ui->le_scanning_frequency,
            shown(standard ? double(install->scanningFrequencyNumberParam) : double(node->scanningFrequencyNumber)),
            blockSignals);
        fill(ui->le_slow_rise_time,
            shown(standard ? double(install->slowRiseNumberParam) : double(node->slowRiseNumber)), blockSignals);
    }
}

void WeldParametersProgramNodeView::fillLaserFall(bool standard, bool blockSignals)
{
    auto* node = contribution();
    auto install = node ? node->getInstall() : nullptr;
    if (!install)
        return;
    fill(ui->le_slow_fall_time, shown(standard ? double(install->slowFallNumberParam) : double(node->slowFallNumber)),
        blockSignals);
}

void WeldParametersProgramNodeView::fillOffFields(bool standard, bool blockSignals)
{
    auto* node = contribution();
    auto install = node ? node->getInstall() : nullptr;
    if (!install)
        return;
    const int type = install->weldTypeIndex;
    if (type == 0) {
        fill(ui->le_off_current, shown(standard ? double(install->offCurrentParam) : double(node->offCurrentPara)),
            blockSignals);
        fill(ui->le_off_voltage, shown(standard ? double(install->offVoltageParam) : double(node->offVoltagePara)),
            blockSignals);
        fill(ui->le_off_lag_gas_supply_time_para,
            shown(standard ? double(install->lagGasSupplyTimeParam) : double(node->offLagGasSupplyTimePara)),
            blockSignals);
        fill(ui->le_off_burn_back_time_para,
            shown(standard ? double(install->burnBackTimeParam) : double(node->offBurnBackTimePara)), blockSignals);
        fill(ui->le_off_wait_next_arc_time,
            shown(standard ? double(install->waitNextArcTimeParam) : double(node->offWaitNextArcTimePara)),
            blockSignals);
    } else if (type == 1) {
        fillLaserFall(standard, blockSignals);
    }
}

void WeldParametersProgramNodeView::updateOnParam()
{
    if (auto* node = contribution())
        fillOnFields(node->rdoUseStandardParamSelect, true);
}

void WeldParametersProgramNodeView::updateOffParam()
{
    if (auto* node = contribution())
        fillOffFields(node->rdoUseStandardParamSelect, true);
}

void WeldParametersProgramNodeView::updateStkParamSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    ui->chk_arc_on->setChecked(node->chkArcOnSelect);
    ui->chk_arc_off->setChecked(node->chkArcOffSelect);
}

void WeldParametersProgramNodeView::updatePbnParamSelect()
{
    auto* node = contribution();
    if (!node)
        return;
    const int type = weldType();
    if (type != 0 && type != 1)
        return;
    const bool offPage = node->pbnArcOffParamSelect;
    (offPage ? ui->pbn_arc_off_param : ui->pbn_arc_on_param)->setChecked(true);
    if (type == 0)
        ui->stk_param->setCurrentWidget(offPage ? ui->wd_arc_off_param : ui->wd_arc_on_param);
    else
        ui->stk_param->setCurrentWidget(offPage ? ui->wd_laser_off_param : ui->wd_laser_on_param);
}

void WeldParametersProgramNodeView::updateRdoUseStandardParamSelect()
{
    // With the signal live: a changed state runs the toggle handler.
    if (auto* node = contribution())
        ui->rdo_use_standard_param->setChecked(node->rdoUseStandardParamSelect);
}

// --- slots --------------------------------------------------------------------------

void WeldParametersProgramNodeView::on_pbn_arc_on_param_clicked()
{
    auto* node = contribution();
    if (!node)
        return;
    const int type = weldType();
    if (type == 0)
        ui->stk_param->setCurrentWidget(ui->wd_arc_on_param);
    else if (type == 1)
        ui->stk_param->setCurrentWidget(ui->wd_laser_on_param);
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
        ui->stk_param->setCurrentWidget(ui->wd_arc_off_param);
    else if (type == 1)
        ui->stk_param->setCurrentWidget(ui->wd_laser_off_param);
    node->setPbnArcOffSelect(true);
    node->setPbnArcOnSelect(false);
}

void WeldParametersProgramNodeView::on_rdo_use_standard_param_toggled(bool checked)
{
    auto* node = contribution();
    if (!node)
        return;
    node->setRdoUseStandardParam(checked);
    for (auto* field : arcFields())
        field->setEnabled(!checked);
    ui->wd_laser_on_param->setEnabled(!checked);
    ui->wd_laser_off_param->setEnabled(!checked);
    // Live fields: a changed text stores the shown value in the node.
    fillOnFields(checked, false);
    if (weldType() == 1)
        fillLaserFall(checked, false);
}

#define WELD_PARAMS_TEXT_SLOT(slot, setter)                                                                            \
    void WeldParametersProgramNodeView::slot(const QString& text)                                                      \
    {                                                                                                                  \
        if (auto* node = contribution())                                                                               \
            node->setter(text.toDouble());                                                                             \
    }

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
    if (auto* node = contribution())
        node->setArcOnRepeatTimes(static_cast<short>(text.toInt(nullptr, 10)));
}
