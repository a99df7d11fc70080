// Installation screen: welder port assignment with its clash marks, and the
// torch-button page with the tool voltage.

#include <QSignalBlocker>
#include <algorithm>
#include <memory>

#include <velk_scope/digital_io_filter.h>

#include "installation/weld_installation_node.h"
#include "installation/screen/weld_installation_node_view.h"

#include "ui_weld_installation_node_view.h"

namespace {

using Group = InstallationPortClashMarker::Group;

// Keeps the port selectors and torch-button settings of the screen in step with the node, in both
// directions. Values from the node are put into the selectors with signals blocked, so they are
// not written back; a choice by the user runs a slot that stores the index and, for ports that can
// clash, checks the group again. Because blocked updates skip that check, the welder groups have a
// separate call that checks them together. The torch-button page is refilled in one pass, which
// also rebuilds the map from tool input names to positions and may send the tool voltage to the
// controller.
const char* const laserClashStyle = "QComboBox{border-color: #FF0000;}";
const char* const laserClearStyle = "QComboBox{border-color:#EDEDED;}";
// Only inputs with one of these default names are offered for the torch buttons; updateToolIoMap
// drops the others.
const QStringList toolInputNames{QStringLiteral("TOOL_IO[0]"), QStringLiteral("TOOL_IO[1]"),
    QStringLiteral("TOOL_IO[2]"), QStringLiteral("TOOL_IO[3]")};

// Moves a selector without running its slot, so nothing is stored in the node and no clash is
// checked. The blocker ends with the function, and later user choices are reported as usual.
void select(QComboBox* selector, int index)
{
    const QSignalBlocker blocker(selector);
    selector->setCurrentIndex(index);
}

} // namespace

// Takes its own copy because it sorts: {3, 1, 3} becomes {1, 3, 3}, and the equal neighbours give
// true. An empty list or a single value gives false.
bool WeldInstallationNodeView::isRepeat(QVector<int> values)
{
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) != values.end();
}

// This and the eleven setters below only show a value that the node already holds. They leave the
// clash marks alone, so updateArtsen350IoPortIsConflict has to follow once the arc ports are set.
void WeldInstallationNodeView::updateArcOnIoPortIndex(const short& index)
{
    select(m_ui->cmb_arc, index);
}
void WeldInstallationNodeView::updateArcSuccessIoPortIndex(const short& index)
{
    select(m_ui->cmb_detection, index);
}
void WeldInstallationNodeView::updateGiveVoltageIoPortIndex(const short& index)
{
    select(m_ui->cmb_voltage, index);
}
void WeldInstallationNodeView::updateGiveCurrentIoPortIndex(const short& index)
{
    select(m_ui->cmb_current, index);
}
void WeldInstallationNodeView::updateFeedVoltageIoPortIndex(const short& index)
{
    select(m_ui->cmb_feed_voltage, index);
}
void WeldInstallationNodeView::updateFeedCurrentIoPortIndex(const short& index)
{
    select(m_ui->cmb_feed_current, index);
}
void WeldInstallationNodeView::updateOpenGasIoPortIndex(const short& index)
{
    select(m_ui->cmb_gas, index);
}
void WeldInstallationNodeView::updateWireIoPortIndex(const short& index)
{
    select(m_ui->cmb_wire, index);
}
void WeldInstallationNodeView::updateSnagIoPortIndex(const short& index)
{
    select(m_ui->cmb_snag, index);
}
// Shown in the selector whose slot stores laserArcStartOutputIoPort.
void WeldInstallationNodeView::updateLightOutletIoPort(const short& index)
{
    select(m_ui->cmb_laser_arc_start, index);
}
// The red frame of the laser pair is not refreshed here, only in the slots of its two selectors.
void WeldInstallationNodeView::updatePeakPowerIoPort(const short& index)
{
    select(m_ui->cmb_peak_power, index);
}
void WeldInstallationNodeView::updateScanFrequencyIoPort(const short& index)
{
    select(m_ui->cmb_scanning_frequency, index);
}

// Type 1 means the laser ports and any other value the arc ports. Frame and button always change
// together, so the ports can be edited exactly when the button is checked.
void WeldInstallationNodeView::updateIsModifyIoPortState(const short& type, const bool& editable)
{
    const QSignalBlocker b1(m_ui->rdo_alter_io);
    // Without this blocker, setChecked would emit toggled and on_rdo_laser_alter_io_toggled would
    // call back into this function.
    const QSignalBlocker b2(m_ui->rdo_laser_alter_io);
    if (type == 1) {
        m_ui->frm_laser_io_port->setEnabled(editable);
        m_ui->rdo_laser_alter_io->setChecked(editable);
    } else {
        m_ui->frm_arc_port->setEnabled(editable);
        m_ui->rdo_alter_io->setChecked(editable);
    }
}

// Ports are compared only within one group, so digital output 2 and analog output 2 do not clash.
// A selector added here also needs a slot that checks its group.
std::vector<QComboBox*> WeldInstallationNodeView::portGroupMembers(Group group) const
{
    switch (group) {
    case Group::DigitalOutputs:
        return {m_ui->cmb_arc, m_ui->cmb_gas, m_ui->cmb_snag, m_ui->cmb_wire};
    case Group::Detection:
        return {m_ui->cmb_detection};
    case Group::AnalogOutputs:
        return {m_ui->cmb_voltage, m_ui->cmb_current};
    case Group::AnalogInputs:
        return {m_ui->cmb_feed_current, m_ui->cmb_feed_voltage};
    }
    // Reached only for a value that no case names; it yields an empty group.
    return {};
}

QList<QComboBox*> WeldInstallationNodeView::getIoPortConflictQcomboBox(std::vector<QComboBox*> group) const
{
    return InstallationPortClashMarker::clashingSelectors(group);
}

// The group is passed beside the list because an empty list alone would not tell which group was
// checked.
void WeldInstallationNodeView::setConflictStyleSheet(Group group, QList<QComboBox*> clashing)
{
    m_clashMarker.mark(group, clashing);
}

// Runs the whole check for one group: collect its selectors, find those that clash, mark them. It
// reads the selectors and not the node, so it also fits after a silent refill.
void WeldInstallationNodeView::checkPortGroup(Group group)
{
    setConflictStyleSheet(group, getIoPortConflictQcomboBox(portGroupMembers(group)));
}

void WeldInstallationNodeView::updateArtsen350IoPortIsConflict()
{
    for (Group group : {Group::DigitalOutputs, Group::Detection, Group::AnalogOutputs, Group::AnalogInputs})
        checkPortGroup(group);
}

void WeldInstallationNodeView::updateLaserIoPortIsConflict()
{
    // The laser pair is checked when one of its selectors changes.
}

// Bound to clicked, so it follows the user's action and not a setChecked from the program.
void WeldInstallationNodeView::on_rdo_alter_io_clicked(bool checked)
{
    if (!m_node)
        return;
    m_node->isModifyIoPort = checked;
    updateIsModifyIoPortState(0, checked);
}

// Bound to toggled, so unlike the arc button it also reacts when the program changes the state,
// unless signals are blocked.
void WeldInstallationNodeView::on_rdo_laser_alter_io_toggled(bool checked)
{
    if (!m_node)
        return;
    m_node->laserIsModefyIoPort = checked;
    updateIsModifyIoPortState(1, checked);
}

void WeldInstallationNodeView::on_cmb_arc_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    // The selector's index itself is stored as the port, without any translation. The other port
    // slots do the same.
    m_node->arcingOutputIoPort = index;
    checkPortGroup(Group::DigitalOutputs);
}

void WeldInstallationNodeView::on_cmb_gas_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->gasOutputIoPort = index;
    checkPortGroup(Group::DigitalOutputs);
}

void WeldInstallationNodeView::on_cmb_wire_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->wireOutputIoPort = index;
    checkPortGroup(Group::DigitalOutputs);
}

void WeldInstallationNodeView::on_cmb_snag_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->snagOutputIoPort = index;
    checkPortGroup(Group::DigitalOutputs);
}

// Detection is alone in its group, so a change here cannot create a clash with another selector.
void WeldInstallationNodeView::on_cmb_detection_currentIndexChanged(int index)
{
    if (m_node)
        m_node->detectionInputIoPort = index;
}

void WeldInstallationNodeView::on_cmb_voltage_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->giveVoltageIoPort = index;
    checkPortGroup(Group::AnalogOutputs);
}

void WeldInstallationNodeView::on_cmb_current_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->giveCurrentIoPort = index;
    checkPortGroup(Group::AnalogOutputs);
}

void WeldInstallationNodeView::on_cmb_feed_voltage_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->feedVoltageIoPort = index;
    checkPortGroup(Group::AnalogInputs);
    // Comes last so that the node already holds the new port when it runs; the feed current slot
    // keeps the same order.
    handReadBackWhatItNeeds();
}

void WeldInstallationNodeView::on_cmb_feed_current_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->feedCurrentIoPort = index;
    checkPortGroup(Group::AnalogInputs);
    handReadBackWhatItNeeds();
}

void WeldInstallationNodeView::on_cmb_laser_arc_start_currentIndexChanged(int index)
{
    if (m_node)
        m_node->laserArcStartOutputIoPort = index;
}

void WeldInstallationNodeView::on_cmb_peak_power_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    // Must be stored before the comparison, which reads both ports from the node.
    m_node->peakPowerIoPort = index;
    const bool clash = int(m_node->peakPowerIoPort) == int(m_node->scanningFrequencyIoPort);
    // Both selectors are styled each time, so resolving the clash from either side clears both.
    // With both on port 1 both turn red; moving one to 0 puts both back to the plain border.
    for (QComboBox* selector : {m_ui->cmb_peak_power, m_ui->cmb_scanning_frequency})
        selector->setStyleSheet(clash ? laserClashStyle : laserClearStyle);
}

void WeldInstallationNodeView::on_cmb_scanning_frequency_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->scanningFrequencyIoPort = index;
    // The same test as in the peak power slot. The two must stay alike, or the marks would depend
    // on which selector moved last.
    const bool clash = int(m_node->peakPowerIoPort) == int(m_node->scanningFrequencyIoPort);
    for (QComboBox* selector : {m_ui->cmb_peak_power, m_ui->cmb_scanning_frequency})
        selector->setStyleSheet(clash ? laserClashStyle : laserClearStyle);
}

// ------------------------------------------------------------ torch buttons

void WeldInstallationNodeView::updateToolIoMap()
{
    // Cleared before the node is tested, so without a node no old names remain.
    m_toolIoMap.clear();
    if (!m_node)
        return;
    const auto toolInputs = m_node->getDigitIos(tesk::velk_scope::DigitalIoFilter(1, true));
    for (std::size_t position = 0; position < toolInputs.size(); ++position) {
        const auto& io = toolInputs[position];
        // An empty entry is skipped but still counts as a position.
        if (!io)
            continue;
        const QString name = QString::fromStdString(io->getDefaultName());
        // The stored number is the place in the returned list, not the number in the name. If the
        // list is a null entry, TOOL_IO[0], some other input and TOOL_IO[1], the map holds 1 for
        // TOOL_IO[0] and 3 for TOOL_IO[1].
        if (toolInputNames.contains(name))
            m_toolIoMap.insert(name, int(position));
    }
}

void WeldInstallationNodeView::updateButtonConfigurationInterface()
{
    // Pairs each selector with its stored value, so the blocking and the filling below walk the
    // same list. Without a node the list is empty and these selectors keep what they show.
    const std::vector<std::pair<QComboBox*, int>> regular = [this]() -> std::vector<std::pair<QComboBox*, int>> {
        if (!m_node)
            return {};
        const WeldInstallationNode& node = *m_node;
        return {{m_ui->cmb_arc_start_command, short(node.arStartCommand)},
            {m_ui->cmb_arc_extinguishing, short(node.arcExtinguishing)},
            {m_ui->cmb_arc_command, short(node.arcCommand)}, {m_ui->cmb_line_command, short(node.lineCommand)},
            {m_ui->cmb_new_welding_process, short(node.newWeldingProcess)},
            {m_ui->cmb_added_successfully, short(node.addedSuccessfully)},
            {m_ui->cmb_one_click_clear, short(node.oneClickClear)}, {m_ui->cmb_run, short(node.run)},
            {m_ui->cmb_arc_control, short(node.arcControl)}, {m_ui->cmb_arc_display, short(node.arcDisplay)}};
    }();

    // The blockers live until the function returns and must be in place before the first index is
    // set; otherwise each slot would write back to the node during the refill.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (const auto& entry : regular)
        blockers.push_back(std::make_unique<QSignalBlocker>(entry.first));
    // These two matter most. Clearing an unblocked selector would report an empty name, which the
    // slot looks up as 0, and the stored tool ports would be lost before they are read further
    // down.
    blockers.push_back(std::make_unique<QSignalBlocker>(m_ui->cmb_tool_add_line));
    blockers.push_back(std::make_unique<QSignalBlocker>(m_ui->cmb_tool_add_arc));

    for (const auto& [selector, value] : regular)
        selector->setCurrentIndex(value);

    m_ui->cmb_tool_add_line->clear();
    m_ui->cmb_tool_add_arc->clear();
    // The map has to be rebuilt before its keys are offered, because the slots look the chosen
    // name up in it.
    updateToolIoMap();
    m_ui->cmb_tool_add_line->addItems(m_toolIoMap.keys());
    m_ui->cmb_tool_add_arc->addItems(m_toolIoMap.keys());

    if (!m_node)
        return;
    // The radio buttons are not blocked on purpose of the layout: their toggled slots enable the
    // frames that belong to the chosen kind of input.
    if (bool(m_node->enableToolIo))
        m_ui->rdo_enable_tool_io->setChecked(true);
    else
        m_ui->rdo_enable_regular_io->setChecked(true);

    const int addLine = m_node->addLineIoPort;
    const int addArc = m_node->addArcIoPort;
    // Only 0 to 3 is accepted. A stored 7 shows entry 0 for the line and entry 1 for the arc, so
    // the two fallbacks differ. The signals are blocked, so the fallback is shown but not stored.
    m_ui->cmb_tool_add_line->setCurrentIndex(addLine >= 0 && addLine < 4 ? addLine : 0);
    m_ui->cmb_tool_add_arc->setCurrentIndex(addArc >= 0 && addArc < 4 ? addArc : 1);

    // After a restart the flange is unpowered while the stored setting says
    // otherwise, so a refill that moves the selector to the stored value
    // sends it to the controller; it stores nothing. A selector already on
    // the stored value sends nothing.
    const short toolVoltage = m_node->toolVoltageOutput;
    QComboBox* voltage = m_ui->cmb_tool_voltage_output;
    if (voltage->currentIndex() != toolVoltage) {
        // The slot would store the value and send it as well. With it silenced, the call below is
        // the only one: a selector on 0 with a stored 2 moves to 2 and sends 2 once.
        const QSignalBlocker blocker(voltage);
        voltage->setCurrentIndex(toolVoltage);
        m_node->setToolVoltageOutput(toolVoltage);
    }
}

// Id 0 selects the regular inputs and any other id the tool inputs.
void WeldInstallationNodeView::slotUpdateButtonIoType(int id)
{
    if (m_node)
        m_node->enableToolIo = (id != 0);
}

// Enables frame_27 for the tool inputs and the other two for the regular ones. The regular
// button's slot applies the opposite rule, so both slots reach the same state whichever runs last.
void WeldInstallationNodeView::on_rdo_enable_tool_io_toggled(bool on)
{
    if (!m_node)
        return;
    m_ui->frame_27->setEnabled(on);
    m_ui->frame_31->setEnabled(!on);
    m_ui->frame_30->setEnabled(!on);
}

void WeldInstallationNodeView::on_rdo_enable_regular_io_toggled(bool on)
{
    if (!m_node)
        return;
    m_ui->frame_27->setEnabled(!on);
    m_ui->frame_31->setEnabled(on);
    m_ui->frame_30->setEnabled(on);
}

// This and the nine slots below store the chosen index as it is. They are silent while
// updateButtonConfigurationInterface refills the page.
void WeldInstallationNodeView::on_cmb_arc_start_command_currentIndexChanged(int index)
{
    if (m_node)
        m_node->arStartCommand = short(index);
}

void WeldInstallationNodeView::on_cmb_arc_extinguishing_currentIndexChanged(int index)
{
    if (m_node)
        m_node->arcExtinguishing = short(index);
}

void WeldInstallationNodeView::on_cmb_arc_command_currentIndexChanged(int index)
{
    if (m_node)
        m_node->arcCommand = short(index);
}

void WeldInstallationNodeView::on_cmb_line_command_currentIndexChanged(int index)
{
    if (m_node)
        m_node->lineCommand = short(index);
}

void WeldInstallationNodeView::on_cmb_new_welding_process_currentIndexChanged(int index)
{
    if (m_node)
        m_node->newWeldingProcess = short(index);
}

void WeldInstallationNodeView::on_cmb_added_successfully_currentIndexChanged(int index)
{
    if (m_node)
        m_node->addedSuccessfully = short(index);
}

void WeldInstallationNodeView::on_cmb_one_click_clear_currentIndexChanged(int index)
{
    if (m_node)
        m_node->oneClickClear = short(index);
}

void WeldInstallationNodeView::on_cmb_run_currentIndexChanged(int index)
{
    if (m_node)
        m_node->run = short(index);
}

void WeldInstallationNodeView::on_cmb_arc_control_currentIndexChanged(int index)
{
    if (m_node)
        m_node->arcControl = short(index);
}

void WeldInstallationNodeView::on_cmb_arc_display_currentIndexChanged(int index)
{
    if (m_node)
        m_node->arcDisplay = short(index);
}

// Takes the name and not the index, because what is stored is the input's position from
// m_toolIoMap. A name missing from the map is stored as 0.
void WeldInstallationNodeView::on_cmb_tool_add_line_currentIndexChanged(const QString& name)
{
    if (m_node)
        m_node->addLineIoPort = m_toolIoMap.value(name, 0);
}

void WeldInstallationNodeView::on_cmb_tool_add_arc_currentIndexChanged(const QString& name)
{
    if (m_node)
        m_node->addArcIoPort = m_toolIoMap.value(name, 0);
}

// A choice by the user is both stored and sent at once, whereas the refill only sends the value
// already stored.
void WeldInstallationNodeView::on_cmb_tool_voltage_output_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    m_node->toolVoltageOutput = short(index);
    m_node->setToolVoltageOutput(short(index));
}

// Goes back to the option page and sets peripheralType to 0, as leaving the force page does. The
// button settings need no saving here, since their slots stored them as they changed.
void WeldInstallationNodeView::on_pbn_io_button_break_clicked()
{
    m_ui->stk_peripheral->setCurrentWidget(m_ui->wd_option_config);
    if (m_node)
        m_node->peripheralType = short(0);
}
