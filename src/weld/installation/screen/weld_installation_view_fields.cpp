// Installation screen: keyboards, arc and laser parameter fields, manual
// welder tests and their read-back display.

#include <QDebug>
#include <QLabel>
#include <QSignalBlocker>
#include <cmath>

#include "foundation/double_range_validator.h"
#include "foundation/shown_text.h"
#include "foundation/weld_common_datatype.h"
#include "installation/screen/weld_installation_node_view.h"
#include "installation/weld_installation_node.h"
#include "program_common/node_screen_link.h"
#include "program_common/strict_entry_validator.h"

#include "ui_weld_installation_node_view.h"

using weld_common_datatype::welder::WelderType;

namespace {

// Qt's general format with six significant digits: "0.5", "180".
QString shown(double value)
{
    // The precision limits the display only: 0.1234567 shows as "0.123457", and trailing zeros are
    // dropped. Reading such text back into the node would therefore store the rounded number.
    return QString::number(value, 'g', 6);
}

// Shows a value coming from the program without running the field's textChanged slot. Without the
// blocker a refresh would look like an operator's entry: the rounded text would be written back to
// the node, and for the manual test fields the value would be sent to the welder again.
void refill(QLineEdit* field, const QString& text)
{
    const QSignalBlocker blocker(field);
    field->setText(text);
}

// Text that is no number, such as an emptied field or a lone "-", yields 0, so the slots that use
// this store 0 rather than keep the previous value.
double realOf(const QString& text)
{
    return text.toDouble();
}

// The limits are captured by value because the validator asks for them through the callback, after
// this call has returned.
std::shared_ptr<tesk::velk_scope::InputValidator> realRange(double min, double max)
{
    return std::make_shared<tesk::velk_scope::DoubleRangeValidator>([min, max]() { return std::make_pair(min, max); });
}

} // namespace

// Ties one field to a keyboard limited to min..max. The range is held by the keyboard's validator
// alone; the textChanged slots store whatever number the field holds. Pass positive as false for a
// range that reaches below zero.
void WeldInstallationNodeView::registerRealKeyboard(QLineEdit* field, double min, double max, bool positive)
{
    if (!m_keyboards)
        return;
    // Signals stay live here, unlike in refill: setText fires the field's textChanged slot, and
    // that is how an accepted entry reaches the node. The callback keeps the bare pointer, so the
    // field must still exist when the keyboard hands over its text.
    auto accept = [field](std::string text) { field->setText(QString::fromStdString(text)); };
    if (positive)
        m_keyboards->registerPositiveDoubleKeyboard(field, {}, realRange(min, max), accept);
    else
        m_keyboards->registerIntegerKeyboard(field, {}, realRange(min, max), accept);
}

void WeldInstallationNodeView::keyboardHandle()
{
    // The member must be set before the registrations below, since registerRealKeyboard reads it
    // and does nothing while it is null.
    m_keyboards = NodeScreenLink(m_api).keyboards();
    if (!m_keyboards)
        return;

    // The arc currents the scripts send are whole amperes: the welder takes no
    // fraction. (The manual test current is cut to whole amperes as it is sent.)
    const auto wholeAmperes = [this](QLineEdit* field, double max) {
        m_keyboards->registerPositiveDoubleKeyboard(field, {}, StrictEntryValidator::wholeAmperes(0, max),
            [field](std::string text) { field->setText(QString::fromStdString(text)); });
    };
    // This field takes fractions, unlike the two arc current parameters, because its slot drops
    // the fraction itself before sending over Modbus.
    registerRealKeyboard(m_ui->le_manual_give_current, 0, 550);
    // The voltage may be negative on some machines, so it takes the signed integer keyboard.
    registerRealKeyboard(m_ui->le_manual_give_voltage, -55, 55, false);
    registerRealKeyboard(m_ui->le_power, 0, 10);
    registerRealKeyboard(m_ui->le_frequency, 0, 5);
    wholeAmperes(m_ui->le_current_para, 350);
    registerRealKeyboard(m_ui->le_voltage_para, 0, 50);
    registerRealKeyboard(m_ui->le_repea_times_para, 0, 10);
    registerRealKeyboard(m_ui->le_prepare_time_para, 0, 10);
    registerRealKeyboard(m_ui->le_front_gas_supply_time_para, 0, 10);
    wholeAmperes(m_ui->le_off_current, 350);
    registerRealKeyboard(m_ui->le_off_voltage, 0, 50);
    registerRealKeyboard(m_ui->le_lag_gas_supply_time_para, 0, 10);
    registerRealKeyboard(m_ui->le_burn_back_time_para, 0, 10);
    registerRealKeyboard(m_ui->le_wait_next_arc_time, 0, 10);

    QComboBox* machines = m_ui->cmb_list_of_arc_welding_machines;
    // The current name is read through the callback when the keyboard asks for it, so it follows
    // the machine selected at that moment, not the one selected at registration.
    m_keyboards->registerStringKeyboard(
        m_ui->pbn_rename_2, [machines]() { return machines->currentText().toStdString(); }, nullptr,
        [this](std::string name) { renameSelectedWeldingMachine(name); });
}

// ------------------------------------------------ the welder weld_agent drives

// Only where the welder is driven through weld_agent (arc welding over
// Modbus TCP): through the controller's I/O the refusal changes nothing. It
// stays for as long as weld_agent drives no welder, until it takes a machine
// picked here or the installation is opened again (a new weld_agent). The
// welder another client of weld_agent gave it is said as a run through
// weld_agent is refused for it.
void WeldInstallationNodeView::updateWelderVendorStatus()
{
    // Called on weld_agent's answer, also for a view whose screen the host
    // never built or has torn down.
    if (!m_ui)
        return;
    // Type index 0 is arc welding and communication index 0 is the controller's I/O. For laser
    // welding or I/O this is false, every branch below is skipped and the label is hidden, even if
    // m_welderProblem still holds text.
    const bool throughWeldAgent
        = m_node && int(m_node->weldTypeIndex) == 0 && short(m_node->communicationTypeIndex) != 0;
    // Three outcomes: no value means nothing was refused, an empty string means no machine is
    // selected, and any other string is the name of the refused machine.
    const std::optional<std::string> refused = throughWeldAgent ? m_node->machineWithoutWelder() : std::nullopt;
    // Short enough to stand beside the selector without the screen scrolling.
    const QString remedy = tr("Pick a machine it knows, or open the installation again.");
    // A refusal takes precedence over m_welderProblem, so one message shows at a time. The name
    // and the remedy go into a single arg call, which keeps a "%2" inside a machine name from
    // being taken for a placeholder.
    QString text;
    if (refused && refused->empty())
        text = tr("No welding machine is selected: weld_agent drives no welder and does not carry out welder "
                  "commands. %1")
                   .arg(remedy);
    else if (refused)
        text = tr("weld_agent refused the welder \"%1\" and drives none: it does not carry out welder commands. %2")
                   .arg(ShownText::qText(*refused), remedy);
    else if (throughWeldAgent && !m_welderProblem.empty())
        text = tr("%1. Until then the manual tests are refused.").arg(QString::fromStdString(m_welderProblem));
    QLabel* status = m_ui->lbl_welder_vendor_status;
    status->setText(text);
    status->setVisible(!text.isEmpty());
}

void WeldInstallationNodeView::followWelderSelection()
{
    // What weld_agent told before the selection is not told of it.
    ++m_welderSelections;
    // The remembered problem belongs to the previous machine, so it has to be emptied before the
    // label is refreshed below.
    m_welderProblem.clear();
    handReadBackWhatItNeeds();
    updateWelderVendorStatus();
}

// Takes an answer only if welderSelections still equals the view's counter. If the answer carries
// 4 and a selection has since raised the counter to 5, it speaks of the earlier machine and is
// dropped.
void WeldInstallationNodeView::showWelderTold(quint64 welderSelections, const QString& protocol, const QString& driven)
{
    if (!m_node || welderSelections != m_welderSelections)
        return;
    m_welderProblem = m_node->welderProblem(protocol.toStdString(), driven.toStdString());
    updateWelderVendorStatus();
}

// Asks the node afresh instead of trusting the last remembered problem, and refreshes the label on
// the way, so a refused test also shows its reason. An empty problem means the test may go ahead;
// without a node it is refused.
bool WeldInstallationNodeView::manualTestRefused()
{
    if (!m_node)
        return true;
    m_welderProblem = m_node->welderProblemNow();
    updateWelderVendorStatus();
    if (m_welderProblem.empty())
        return false;
    qWarning().noquote() << "{weld} manual test refused:" << QString::fromStdString(m_welderProblem);
    return true;
}

// ------------------------------------------------------------ manual tests

// A switch-off is never refused: only a test whose switch-on was refused
// sends nothing when it is let go.
void WeldInstallationNodeView::manualArcOperation(short deviceCode, short ioCode, bool on)
{
    // The two codes name the same operation on different paths: ioCode goes to the controller's
    // I/O, deviceCode to the welder over Modbus and into the set of refused tests.
    if (!m_node)
        return;
    if (short(m_node->communicationTypeIndex) == 0) {
        m_node->manualOperationWeld(WelderType::ARC_WELDING, ioCode, on);
        return;
    }
    // The check for on comes first, so a switch-off never asks whether the test is allowed.
    if (on && manualTestRefused()) {
        m_refusedManualTests.insert(deviceCode);
        return;
    }
    // The erase must run for both directions. Gas pressed and refused leaves 2 in the set; its
    // release erases 2 and returns without sending. If that release never came, the next accepted
    // press clears the leftover entry and is sent, so its own release is not swallowed.
    if (m_refusedManualTests.erase(deviceCode) && !on)
        return;
    m_node->modbusWeldingMachineCommunication(deviceCode, on);
}

// Ends whatever manual test is running, through one call to the node instead of one switch-off per
// button.
void WeldInstallationNodeView::releaseManualOperations()
{
    // Without a node the form has not been built and nothing was switched on.
    if (!m_node)
        return;
    // Once the set is empty, an arc button's release that arrives later counts as an ordinary
    // switch-off and is sent.
    m_refusedManualTests.clear();
    for (QPushButton* button :
        {m_ui->pbn_arc_start, m_ui->pbn_gas, m_ui->pbn_wire, m_ui->pbn_snag, m_ui->pbn_emit_light}) {
        // Keeps the button's slots from sending commands of their own while it is lifted.
        const QSignalBlocker blocker(button);
        button->setDown(false);
    }
    m_node->releaseManualOperations();
}

void WeldInstallationNodeView::hideEvent(QHideEvent* event)
{
    // A button that is hidden while held down may not report its release, so leaving the screen
    // ends the tests itself.
    releaseManualOperations();
    QWidget::hideEvent(event);
}

void WeldInstallationNodeView::on_pbn_arc_start_pressed()
{
    manualArcOperation(1, 1, true);
}

void WeldInstallationNodeView::on_pbn_arc_start_released()
{
    // Arc start uses one I/O code for on (1) and another for off (4). The device code stays 1 for
    // both, which lets the release find an entry its refused press left behind.
    manualArcOperation(1, 4, false);
}

void WeldInstallationNodeView::on_pbn_gas_pressed()
{
    manualArcOperation(2, 2, true);
}

void WeldInstallationNodeView::on_pbn_gas_released()
{
    manualArcOperation(2, 2, false);
}

void WeldInstallationNodeView::on_pbn_wire_pressed()
{
    manualArcOperation(3, 3, true);
}

void WeldInstallationNodeView::on_pbn_wire_released()
{
    manualArcOperation(3, 3, false);
}

void WeldInstallationNodeView::on_pbn_snag_pressed()
{
    // The I/O code is 5 while the device code is 4, because I/O code 4 is already the arc
    // switch-off.
    manualArcOperation(4, 5, true);
}

void WeldInstallationNodeView::on_pbn_snag_released()
{
    manualArcOperation(4, 5, false);
}

void WeldInstallationNodeView::on_pbn_emit_light_pressed()
{
    // The laser test goes through manualOperationWeld whatever the communication type, but its
    // switch-on is still subject to the refusal.
    if (m_node && !manualTestRefused())
        m_node->manualOperationWeld(WelderType::LASER_WELDING, 1, true);
}

void WeldInstallationNodeView::on_pbn_emit_light_released()
{
    // No refused press is remembered for the laser, so the switch-off is sent on every release.
    if (m_node)
        m_node->manualOperationWeld(WelderType::LASER_WELDING, 2, false);
}

// Runs on each change of the text, not just on a finished entry, and each change is passed on to
// the welder unless refused.
void WeldInstallationNodeView::on_le_manual_give_current_textChanged(const QString& text)
{
    if (!m_node)
        return;
    const double amperes = realOf(text);
    // Stored before the refusal is checked, so the node keeps the entered value even when nothing
    // is sent.
    m_node->manualCurrent = amperes;
    // I/O gets the full value. Over Modbus the fraction is cut, not rounded: 180.9 is sent as 180.
    if (short(m_node->communicationTypeIndex) == 0)
        m_node->setCurrentToIO(m_node->giveCurrentIoPort, amperes);
    else if (!manualTestRefused())
        m_node->setCurrentToModbus(static_cast<short>(std::trunc(amperes)));
}

// Works like the current's slot, except that the voltage keeps its fraction and sign on both
// paths.
void WeldInstallationNodeView::on_le_manual_give_voltage_textChanged(const QString& text)
{
    if (!m_node)
        return;
    const double volts = realOf(text);
    m_node->manualVoltage = volts;
    if (short(m_node->communicationTypeIndex) == 0)
        m_node->setVoltageToIO(m_node->giveVoltageIoPort, volts);
    else if (!manualTestRefused())
        m_node->setVoltageToModbus(volts);
}

// Shows the node's value without sending it out again, because refill silences the slot above.
void WeldInstallationNodeView::updateManualGiveCurrent(const double& value)
{
    refill(m_ui->le_manual_give_current, shown(value));
}

void WeldInstallationNodeView::updateManualGiveVoltage(const double& value)
{
    refill(m_ui->le_manual_give_voltage, shown(value));
}

// Converts for display or calculation only and sends nothing; without a node the result is 0.
double WeldInstallationNodeView::giveCurrentToIoCurrent(double amperes) const
{
    return m_node ? m_node->getActualCurrentToAnalogCurrent(amperes) : 0.0;
}

double WeldInstallationNodeView::giveVoltageToIoVoltage(double volts) const
{
    return m_node ? m_node->getActualVoltageToAnalogVoltage(volts) : 0.0;
}

// ------------------------------------------------------- parameter fields

void WeldInstallationNodeView::on_le_current_para_textChanged(const QString& text)
{
    if (m_node)
        m_node->giveCurrentParam = realOf(text);
}

void WeldInstallationNodeView::on_le_voltage_para_textChanged(const QString& text)
{
    if (m_node)
        m_node->giveVoltageParam = realOf(text);
}

void WeldInstallationNodeView::on_le_repea_times_para_textChanged(const QString& text)
{
    // The node holds a whole count, so the fraction is cut toward zero: "2.9" is stored as 2.
    if (m_node)
        m_node->repeatTimesParam = static_cast<short>(std::trunc(realOf(text)));
}

void WeldInstallationNodeView::on_le_prepare_time_para_textChanged(const QString& text)
{
    if (m_node)
        m_node->prepareTimeParam = realOf(text);
}

void WeldInstallationNodeView::on_le_front_gas_supply_time_para_textChanged(const QString& text)
{
    if (m_node)
        m_node->frontGasSupplyTimeParam = realOf(text);
}

void WeldInstallationNodeView::on_le_off_current_textChanged(const QString& text)
{
    if (m_node)
        m_node->offCurrentParam = realOf(text);
}

void WeldInstallationNodeView::on_le_off_voltage_textChanged(const QString& text)
{
    if (m_node)
        m_node->offVoltageParam = realOf(text);
}

void WeldInstallationNodeView::on_le_lag_gas_supply_time_para_textChanged(const QString& text)
{
    if (m_node)
        m_node->lagGasSupplyTimeParam = realOf(text);
}

void WeldInstallationNodeView::on_le_burn_back_time_para_textChanged(const QString& text)
{
    if (m_node)
        m_node->burnBackTimeParam = realOf(text);
}

void WeldInstallationNodeView::on_le_wait_next_arc_time_textChanged(const QString& text)
{
    if (m_node)
        m_node->waitNextArcTimeParam = realOf(text);
}

void WeldInstallationNodeView::on_le_peak_power_textChanged(const QString& text)
{
    // Writes the same node value as the le_power field, so whichever of the two changed last
    // decides it.
    if (m_node)
        m_node->peakPowerNumberParam = realOf(text);
}

void WeldInstallationNodeView::on_le_scanning_frequency_textChanged(const QString& text)
{
    // Shares its node value with le_frequency in the same way.
    if (m_node)
        m_node->scanningFrequencyNumberParam = realOf(text);
}

void WeldInstallationNodeView::on_le_slow_rise_textChanged(const QString& text)
{
    if (m_node)
        m_node->slowRiseNumberParam = realOf(text);
}

void WeldInstallationNodeView::on_le_slow_fall_textChanged(const QString& text)
{
    if (m_node)
        m_node->slowFallNumberParam = realOf(text);
}

void WeldInstallationNodeView::on_le_power_textChanged(const QString& text)
{
    if (m_node)
        m_node->peakPowerNumberParam = realOf(text);
}

void WeldInstallationNodeView::on_le_frequency_textChanged(const QString& text)
{
    if (m_node)
        m_node->scanningFrequencyNumberParam = realOf(text);
}

void WeldInstallationNodeView::updateGiveCurrentParam(const double& value)
{
    // The update methods from here on use the form without a check, so it must be built before
    // they are called. They go through refill and therefore leave the node's parameters untouched.
    refill(m_ui->le_current_para, shown(value));
}

void WeldInstallationNodeView::updateGiveVoltageParam(const double& value)
{
    refill(m_ui->le_voltage_para, shown(value));
}

void WeldInstallationNodeView::updateRepeatTimesParam(const short& value)
{
    // A whole number needs no six-digit format and is shown exactly.
    refill(m_ui->le_repea_times_para, QString::number(value));
}

void WeldInstallationNodeView::updateFrontGiveGasTimeParam(const double& value)
{
    refill(m_ui->le_front_gas_supply_time_para, shown(value));
}

void WeldInstallationNodeView::updateArcStartWaitingTime(const double& value)
{
    // The waiting time shown here is the one the field's slot stores as prepareTimeParam.
    refill(m_ui->le_prepare_time_para, shown(value));
}

void WeldInstallationNodeView::updateOffCurrentParam(const double& value)
{
    refill(m_ui->le_off_current, shown(value));
}

void WeldInstallationNodeView::updateOffVoltageParam(const double& value)
{
    refill(m_ui->le_off_voltage, shown(value));
}

void WeldInstallationNodeView::updateLagGasSupplyTime(const double& value)
{
    refill(m_ui->le_lag_gas_supply_time_para, shown(value));
}

void WeldInstallationNodeView::updateWaitNextArcTime(const double& value)
{
    refill(m_ui->le_wait_next_arc_time, shown(value));
}

void WeldInstallationNodeView::updateBurnBackTime(const double& value)
{
    refill(m_ui->le_burn_back_time_para, shown(value));
}

void WeldInstallationNodeView::updatePeakPowerParam(const double& value)
{
    refill(m_ui->le_peak_power, shown(value));
}

void WeldInstallationNodeView::updateScanFrequenceParam(const double& value)
{
    refill(m_ui->le_scanning_frequency, shown(value));
}

void WeldInstallationNodeView::updateSlowRiseParam(const double& value)
{
    refill(m_ui->le_slow_rise, shown(value));
}

void WeldInstallationNodeView::updateSlowFullParam(const double& value)
{
    refill(m_ui->le_slow_fall, shown(value));
}

// Fills the two basic laser fields from the values they share with le_peak_power and
// le_scanning_frequency; those two fields are not refreshed here.
void WeldInstallationNodeView::updateLaserBasicSettings()
{
    if (!m_node)
        return;
    // Both blockers last to the end of the method. Without them the slots would write the
    // six-digit text back, turning a stored 0.1234567 into 0.123457.
    const QSignalBlocker b1(m_ui->le_power);
    const QSignalBlocker b2(m_ui->le_frequency);
    m_ui->le_power->setText(shown(m_node->peakPowerNumberParam));
    m_ui->le_frequency->setText(shown(m_node->scanningFrequencyNumberParam));
}
