/*
 * Shows a weld installation node on screen: stored settings fill the form, picks go back to the
 * node, and the welder's measured current and voltage are displayed. buildUi makes the form, binds
 * the node and starts the read-back thread with reading paused; openView refills the form and
 * turns reading on, and closeView turns it off. On each timer tick the worker runs in its own
 * thread on a snapshot of the node's settings; its queued answers fill the fields and bring it a
 * fresh snapshot. Setters that show stored values block widget signals, so that a refill is not
 * taken for a pick.
 */
#include "installation/screen/weld_installation_node_view.h"

#include <QButtonGroup>
#include <QLayout>
#include <QListView>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "foundation/cuttable_weld_agent_connection.h"
#include "foundation/device_rpc_client.h"
#include "installation/device_service/installation_read_back_worker.h"
#include "installation/weld_installation_node.h"
#include "installation/welding_configuration_file.h"
#include "program_common/node_screen_placement.h"
#include "widgets/weldabout.h"

#include "ui_weld_installation_node_view.h"

namespace {

constexpr int readBackIntervalMs = 100;
constexpr quint16 commandPort = 29999;

// Gives 16 names in port order, so that a selector's index is bank * 8 + bit: with the prefix
// "DO", index 0 is DO_00, index 7 is DO_07 and index 11 is DO_13.
QStringList digitalPortNames(const QString& prefix)
{
    QStringList names;
    for (int bank = 0; bank < 2; ++bank)
        for (int bit = 0; bit < 8; ++bit)
            names << QStringLiteral("%1_%2%3").arg(prefix).arg(bank).arg(bit);
    return names;
}

} // namespace

WeldInstallationNodeView::WeldInstallationNodeView(
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : QWidget(parent)
    , m_api(std::move(api))
{
    // Made without a parent, because Qt does not move an object that has one to another thread;
    // stopReadBack therefore has to dispose of the timer and the thread.
    m_readBackTimer = new QTimer;
    m_readBackThread = new QThread;
    m_readBackTimer->moveToThread(m_readBackThread);

    m_configuredMaxima = WeldInstallationNode::parsingConfigurationFiles();

    m_commandSocket = new QTcpSocket(this);
    // Returns at once and connects in the background, so nothing here waits for the other side;
    // setUpTheOperationOfTheRoboticArm looks at the socket's state before it writes.
    m_commandSocket->connectToHost(
        QStringLiteral("127.0.0.1"), commandPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

WeldInstallationNodeView::~WeldInstallationNodeView()
{
    // Both calls come first, while the form and the node still exist. Once stopReadBack returns,
    // the worker's thread has ended and nothing measures for this screen any more.
    releaseManualOperations();
    stopReadBack();
    // The widgets go with the QWidget base, after this object's members; no
    // signal of theirs may reach a slot of this half-destroyed screen.
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
    // Frees only the structure of pointers that setupUi filled. The widgets themselves are
    // children of this screen and are deleted by the QWidget base.
    delete m_ui;
    m_ui = nullptr;
    delete m_commandSocket;
    m_commandSocket = nullptr;
    // This group was made without a parent, so it is deleted by hand; the group of the I/O type
    // buttons has this screen as its parent and goes with it.
    delete m_configButtonGroup;
    m_configButtonGroup = nullptr;
    m_node.reset();
    m_api.reset();
}

void WeldInstallationNodeView::buildUi(
    long parent, std::shared_ptr<tesk::velk_scope::InstallationNodeContribution> contribution)
{
    NodeScreenPlacement::placeInHost(parent, this);

    // Only now: a host may make the view without ever showing it, and
    // whatever reaches it then (weld_agent's answer to a vendor selection,
    // the node's refill) finds no form and leaves it alone.
    m_ui = new Ui_WeldInstallationNodeView;
    m_ui->setupUi(this);
    // The cast gives null for a contribution of another type. The form is then still built, and
    // the slots that would change the node return early.
    m_node = std::dynamic_pointer_cast<WeldInstallationNode>(contribution);

    hideButton();
    // Needs the node bound above, since the first snapshot for the worker is built from it.
    startReadBack();

    m_about = new WeldAbout(this);
    m_about->hide();

    keyboardHandle();
    updateRangeCurve();
    comboBoxItemsInit();
    exclusiveComponentsHandle();
    styleHandle();
    initializePeripheralInterface();
    initializeCraftParam();

    const QPixmap aboutPicture(QStringLiteral(":/icons/about_normal.png"));
    m_ui->pbn_about->setIcon(QIcon(aboutPicture));
    m_ui->pbn_about->setIconSize(aboutPicture.size());

    if (m_node)
        m_craftParams = m_node->analyzeProcessParameters();

    initializeVoltageTable();
    initializeCurrentTable();
    // The rows go in at 0 and 1, so they stand above whatever rows the initialisation may have
    // made.
    for (QTableWidget* table : {m_ui->tbw_voltage_fitting, m_ui->tbw_current_fitting}) {
        table->insertRow(0);
        table->insertRow(1);
    }
    initializeWeldingProcessMatchingTable();
    disabledVoltageAndCurrentConfigurationArea(false);

    m_ui->pbn_err_clear->setText(tr("Fault Reset"));
    updateWelderVendorStatus();
}

void WeldInstallationNodeView::hideButton()
{
    m_ui->pbn_emit_light->setEnabled(true);
    m_ui->lbl_water_cooler->hide();
    m_ui->lbl_welder_status->hide();
    m_ui->pbn_water_cooler->hide();
    m_ui->pbn_welder_status->hide();
}

void WeldInstallationNodeView::startReadBack()
{
    // The readers reach weld_agent on a connection of the screen's own and
    // hold nothing of the node or the screen. Each waits for weld_agent's
    // answer: one given up and asked again would leave a request behind in
    // weld_agent each tick. The screen that goes cuts the one under way.
    const std::shared_ptr<CuttableWeldAgentConnection> own = WeldDeviceRpcClient::ownConnection();
    // Each reader holds a share of the connection, which therefore lives as long as the worker
    // keeps the readers and does not end with this function.
    auto deviceCurrent = [own] { return WeldDeviceRpcClient::Instance().getCurrent(*own); };
    auto deviceVoltage = [own] { return WeldDeviceRpcClient::Instance().getVoltage(*own); };
    auto drivesWelder = [own] { return !WeldDeviceRpcClient::Instance().getVendorName(*own).empty(); };
    auto drivenWelder = [own]() -> std::optional<InstallationReadBackWorker::Welder> {
        const auto told = WeldDeviceRpcClient::Instance().drivenWelder(*own);
        if (!told)
            return std::nullopt;
        return InstallationReadBackWorker::Welder{
            QString::fromStdString(told->protocol), QString::fromStdString(told->driven)};
    };
    m_readBackWorker = new InstallationReadBackWorker(
        deviceCurrent, deviceVoltage, drivesWelder, drivenWelder, [own] { own->cut(); });
    // Until the host shows the screen.
    m_readBackWorker->setReading(false);
    // From here on the slots that the timer triggers run in the read-back thread. The worker has
    // no parent, which the move requires.
    m_readBackWorker->moveToThread(m_readBackThread);
    // Handed over before the thread starts, so that the first tick already finds a snapshot.
    handReadBackWhatItNeeds();

    connect(m_readBackTimer, &QTimer::timeout, m_readBackWorker, &InstallationReadBackWorker::onTimeout);
    // A QTimer can only be started from the thread it lives in. The started signal is emitted in
    // the new thread, so the timer starts there and not in the screen's thread.
    connect(m_readBackThread, &QThread::started, m_readBackTimer, QOverload<>::of(&QTimer::start));
    // The three answers are queued because their slots touch widgets, which only the GUI thread
    // may do.
    connect(m_readBackWorker, &InstallationReadBackWorker::valuesRead, this, &WeldInstallationNodeView::showReadBack,
        Qt::QueuedConnection);
    connect(m_readBackWorker, &InstallationReadBackWorker::nothingMeasured, this,
        &WeldInstallationNodeView::showNoReadBack, Qt::QueuedConnection);
    connect(m_readBackWorker, &InstallationReadBackWorker::welderTold, this, &WeldInstallationNodeView::showWelderTold,
        Qt::QueuedConnection);
    m_readBackTimer->setInterval(readBackIntervalMs);
    m_readBackThread->start(QThread::InheritPriority);
}

void WeldInstallationNodeView::stopReadBack()
{
    // A null thread means that the read-back has already been stopped, so a second call does
    // nothing.
    if (!m_readBackThread)
        return;
    // A tick in flight would wait on a weld_agent that hangs for its answer
    // time: its question is cut, so the thread ends at once and is joined.
    // A thread left running would meet the end of the process (the client
    // it calls through, the libraries it runs in) still calling.
    if (m_readBackWorker) {
        // Has to come before the wait below: quit takes effect only when the slot under way has
        // returned, so without the cut the screen would stand still for as long as the question
        // lasts.
        m_readBackWorker->cancel();
        disconnect(m_readBackWorker, nullptr, this, nullptr);
    }
    if (m_readBackThread->isRunning()) {
        // Timer and worker go with the thread's end, in their own thread.
        m_readBackTimer->deleteLater();
        if (m_readBackWorker)
            m_readBackWorker->deleteLater();
        // The deletions were posted before this, and Qt carries them out as the thread finishes.
        // The timer is thus destroyed in its own thread, as an active QTimer has to be.
        m_readBackThread->quit();
        m_readBackThread->wait();
    } else {
        // Without a running thread no event loop would carry out a deleteLater, and no other
        // thread can be using the two objects, so they are deleted directly.
        delete m_readBackTimer;
        delete m_readBackWorker;
    }
    delete m_readBackThread;
    // The null pointers are what showReadBack, closeView and the others test, so a late call finds
    // that there is no worker and returns.
    m_readBackThread = nullptr;
    m_readBackTimer = nullptr;
    m_readBackWorker = nullptr;
}

// Gathers in the screen's thread what the worker needs from the node, so that the worker need not
// reach into the node from its own thread. Without a node only the welder selections are filled in
// and the rest keeps its defaults.
void WeldInstallationNodeView::handReadBackWhatItNeeds()
{
    if (!m_readBackWorker)
        return;
    InstallationReadBackWorker::Snapshot snapshot;
    snapshot.welderSelections = m_welderSelections;
    if (m_node) {
        // Any value but 0 counts as device mode, a stored 2 as well as 1. The feed settings are
        // added only for the I/O form.
        snapshot.deviceMode = short(m_node->communicationTypeIndex) != 0;
        if (!snapshot.deviceMode) {
            snapshot.feedCurrent = m_node->getFeedCurrent();
            snapshot.feedVoltage = m_node->getFeedVoltage();
        }
    }
    m_readBackWorker->setSnapshot(snapshot);
}

// Runs in the screen's thread for a queued answer. One that was already posted can still arrive
// after stopReadBack has disconnected the worker, hence the test for a null worker.
void WeldInstallationNodeView::showReadBack(double current, double voltage)
{
    // A reading that comes once the screen is out of sight is not shown.
    if (!m_ui || !m_readBackWorker || !m_readBackWorker->reading())
        return;
    // Two decimals in fixed notation: 183.456 is shown as 183.46 and 20 as 20.00.
    m_ui->le_actual_current->setText(QString::number(current, 'f', 2));
    m_ui->le_actual_valtage->setText(QString::number(voltage, 'f', 2));
    // Renewed after every answer shown, so that a setting changed on the node reaches the worker
    // without the code that changed it having to tell it.
    handReadBackWhatItNeeds();
}

void WeldInstallationNodeView::showNoReadBack()
{
    if (!m_ui || !m_readBackWorker || !m_readBackWorker->reading())
        return;
    // Empty rather than a number: the labels beside still name the fields.
    m_ui->le_actual_current->clear();
    m_ui->le_actual_valtage->clear();
    handReadBackWhatItNeeds();
}

void WeldInstallationNodeView::comboBoxItemsInit()
{
    const QStringList outputs = digitalPortNames(QStringLiteral("DO"));
    const QStringList inputs = digitalPortNames(QStringLiteral("DI"));
    const QStringList analogOutputs{QStringLiteral("VO0"), QStringLiteral("VO1")};
    const QStringList analogInputs{QStringLiteral("VI0"), QStringLiteral("VI1")};

    // The order of the items carries meaning, because the index is what gets stored: entry 0 of
    // the weld type is arc and 1 is laser, and entry 0 of the communication is the I/O. Inserting
    // or reordering entries would change what existing installations mean.
    const std::vector<std::pair<std::vector<QComboBox*>, QStringList>> fixedItems{
        {{m_ui->cmb_weld_type}, {tr("Arc welding"), tr("Laser Welding")}},
        {{m_ui->cmb_weld_communication}, {QStringLiteral("IO"), QStringLiteral("Modbus TCP")}},
        {{m_ui->cmb_working_mode}, {tr("DC unification"), tr("Separate mode")}},
        {{m_ui->cmb_current, m_ui->cmb_voltage, m_ui->cmb_peak_power, m_ui->cmb_scanning_frequency}, analogOutputs},
        {{m_ui->cmb_feed_current, m_ui->cmb_feed_voltage}, analogInputs},
        {{m_ui->cmb_arc, m_ui->cmb_gas, m_ui->cmb_wire, m_ui->cmb_snag, m_ui->cmb_laser_arc_start,
             m_ui->cmb_arc_display, m_ui->cmb_added_successfully},
            outputs},
        {{m_ui->cmb_detection, m_ui->cmb_new_welding_process, m_ui->cmb_line_command, m_ui->cmb_arc_command,
             m_ui->cmb_arc_extinguishing, m_ui->cmb_arc_start_command, m_ui->cmb_one_click_clear, m_ui->cmb_run,
             m_ui->cmb_arc_control},
            inputs},
        {{m_ui->cmb_tool_voltage_output}, {QStringLiteral("0V"), QStringLiteral("12V"), QStringLiteral("24V")}},
    };
    for (const auto& [selectors, items] : fixedItems) {
        for (QComboBox* selector : selectors) {
            // The first item added to an empty selector moves its index from -1 to 0 and signals
            // it. The node is already bound by then, so an unblocked signal would store 0 over the
            // setting the installation holds.
            const QSignalBlocker blocker(selector);
            selector->addItems(items);
        }
    }
}

void WeldInstallationNodeView::allComboBoxItemsStyleInit()
{
    const std::vector<QComboBox*> selectors{m_ui->cmb_arc, m_ui->cmb_gas, m_ui->cmb_snag, m_ui->cmb_wire,
        m_ui->cmb_payload, m_ui->cmb_voltage, m_ui->cmb_detection, m_ui->cmb_weld_type, m_ui->cmb_peak_power,
        m_ui->cmb_feed_current, m_ui->cmb_feed_voltage, m_ui->cmb_flow_control, m_ui->cmb_tool_add_arc,
        m_ui->cmb_tool_add_line, m_ui->cmb_laser_arc_start, m_ui->cmb_peripheral_type, m_ui->cmb_scanning_frequency,
        m_ui->cmb_weld_communication, m_ui->cmb_tool_voltage_output, m_ui->cmb_weld_machine_type,
        m_ui->cmb_working_mode, m_ui->cmb_added_successfully, m_ui->cmb_new_welding_process, m_ui->cmb_line_command,
        m_ui->cmb_arc_command, m_ui->cmb_arc_extinguishing, m_ui->cmb_arc_start_command, m_ui->cmb_one_click_clear,
        m_ui->cmb_run, m_ui->cmb_arc_control, m_ui->cmb_arc_display};
    // A plain list view lets the style sheets size the pop-up rows for touch.
    for (QComboBox* selector : selectors)
        selector->setView(new QListView(selector));
}

void WeldInstallationNodeView::exclusiveComponentsHandle()
{
    m_configButtonGroup = new QButtonGroup;
    m_configButtonGroup->setExclusive(true);
    // The ids double as page indexes of stk_config_type, since slotUpdateConfigType passes them on
    // unchanged. They run 0, 1, 3, so page 2 has no button in this group.
    m_configButtonGroup->addButton(m_ui->pbn_communication_config, 0);
    m_configButtonGroup->addButton(m_ui->pbn_process_config, 1);
    m_configButtonGroup->addButton(m_ui->pbn_force_config, 3);
    // idClicked is emitted for a click and not for setChecked, so updateConfigType can check a
    // button without this slot being called.
    connect(m_configButtonGroup, &QButtonGroup::idClicked, this, &WeldInstallationNodeView::slotUpdateConfigType);

    m_ioTypeButtonGroup = new QButtonGroup(this);
    m_ioTypeButtonGroup->setExclusive(true);
    m_ioTypeButtonGroup->addButton(m_ui->rdo_enable_regular_io, 0);
    m_ioTypeButtonGroup->addButton(m_ui->rdo_enable_tool_io, 1);
    connect(m_ioTypeButtonGroup, &QButtonGroup::idClicked, this, &WeldInstallationNodeView::slotUpdateButtonIoType);
}

void WeldInstallationNodeView::on_pbn_about_clicked()
{
    m_about->show();
    // The three numbers are joined with dots, giving ": 1.0.8" where the text is not translated.
    m_about->updateData(tr(": %1.%2.%3").arg(1, 0, 10).arg(0, 0, 10).arg(8, 0, 10).toStdString());
}

void WeldInstallationNodeView::setUpTheOperationOfTheRoboticArm(bool isSteady)
{
    if (m_commandSocket->state() == QAbstractSocket::ConnectedState) {
        m_commandSocket->write(QString(isSteady ? QStringLiteral("play") : QStringLiteral("stop")).toUtf8());
        return;
    }
    // Not connected: this word is lost; reconnect so that the next press gets through.
    m_commandSocket->abort();
    // The abort above puts the socket back to unconnected first, because QAbstractSocket does not
    // accept a new connectToHost while an earlier attempt is still pending. The attempt goes on in
    // the background after this returns.
    m_commandSocket->connectToHost(
        QStringLiteral("127.0.0.1"), commandPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

std::map<int, WeldInstallationNodeView::CraftParam> WeldInstallationNodeView::getCraftParam() const
{
    // Read anew from the node on each call and not taken from m_craftParams, which buildUi filled;
    // the map is empty when no node is bound.
    return m_node ? m_node->analyzeProcessParameters() : std::map<int, CraftParam>{};
}

// ------------------------------------------------------------ page switching

void WeldInstallationNodeView::updateWelderType(const short& type)
{
    // Without the blocker, showing the stored type would count as a pick: the slot would store it,
    // check the default row and call openView again from within openView.
    const QSignalBlocker b1(m_ui->cmb_weld_type);
    const QSignalBlocker b2(m_ui->wd_base_function);
    const QSignalBlocker b3(m_ui->stk_process_welder_config);
    const QSignalBlocker b4(m_ui->stk_communication_welder_type);
    m_ui->cmb_weld_type->setCurrentIndex(type);
    m_ui->wd_base_function->setCurrentIndex(type);
    // This stack goes to page 2 whatever the type is, while the other two follow the type.
    m_ui->stk_process_welder_config->setCurrentIndex(2);
    m_ui->stk_communication_welder_type->setCurrentIndex(type);
}

void WeldInstallationNodeView::updateConfigType(const short& page)
{
    const QSignalBlocker b1(m_ui->stk_config_type);
    const QSignalBlocker b2(m_ui->pbn_communication_config);
    const QSignalBlocker b3(m_ui->pbn_process_config);
    const QSignalBlocker b4(m_ui->pbn_force_config);
    m_ui->stk_config_type->setCurrentIndex(page);
    if (page == 0) {
        m_ui->pbn_communication_config->setChecked(true);
    } else if (page == 1) {
        m_ui->pbn_process_config->setChecked(true);
    } else if (page == 3) {
        // Page 3 has sub-pages chosen by the peripheral type. A type without a case here, such as
        // 1, leaves the sub-page that is already showing; without a node, type 0 is assumed.
        const short peripheral = m_node ? short(m_node->peripheralType) : 0;
        QWidget* subPage = nullptr;
        switch (peripheral) {
        case 0:
            subPage = m_ui->wd_option_config;
            break;
        case 2:
            subPage = m_ui->wd_force_config;
            break;
        case 3:
            subPage = m_ui->wd_button_selection;
            break;
        case 4:
            subPage = m_ui->wd_weld_curve_adaptation;
            break;
        default:
            break;
        }
        if (subPage)
            m_ui->stk_peripheral->setCurrentWidget(subPage);
        m_ui->pbn_force_config->setChecked(true);
    }
}

void WeldInstallationNodeView::updateCommunicationType(const short& type)
{
    // The blocker also protects the stored key: for a stored 2 the selector moves to 1, and its
    // slot would write that 1 over the 2.
    const QSignalBlocker b1(m_ui->cmb_weld_communication);
    const QSignalBlocker b2(m_ui->stk_artsen350plus_com_type);
    // Every value but 0 drives the welder through weld_agent (files hold 2
    // too): the selector shows "Modbus TCP" for it and the key stays as
    // stored until another entry is picked.
    const int shown = type == 0 ? 0 : 1;
    m_ui->cmb_weld_communication->setCurrentIndex(shown);
    m_ui->stk_artsen350plus_com_type->setCurrentIndex(shown);
}

void WeldInstallationNodeView::updateWorkingMode()
{
    // The working mode is offered only for machine type 4 with the communication index at exactly
    // 1; with no node bound it stays hidden.
    const bool visible = m_node && short(m_node->weldingMachineType) == 4 && short(m_node->communicationTypeIndex) == 1;
    m_ui->lbl_working_mode->setVisible(visible);
    m_ui->cmb_working_mode->setVisible(visible);
}

void WeldInstallationNodeView::updateWorkingMode(const short& mode)
{
    const QSignalBlocker b1(m_ui->cmb_working_mode);
    // This is the same stack that updateCommunicationType turns, so whichever of the two is called
    // last decides its page. openView sets the selector directly and so leaves the page alone.
    const QSignalBlocker b2(m_ui->stk_artsen350plus_com_type);
    m_ui->cmb_working_mode->setCurrentIndex(mode);
    m_ui->stk_artsen350plus_com_type->setCurrentIndex(mode);
}

void WeldInstallationNodeView::updateErrClear()
{
    if (!m_node)
        return;
    const short machine = m_node->weldingMachineType;
    // The button shows for machine types 0 and 4, again only with the communication index at 1.
    m_ui->pbn_err_clear->setVisible((machine == 0 || machine == 4) && short(m_node->communicationTypeIndex) == 1);
    updateWorkingMode();
}

void WeldInstallationNodeView::on_pbn_err_clear_clicked()
{
    // The node is tested first, so manualTestRefused is not asked without one. A refusal holds
    // back both the reset and the working mode that follows it.
    if (!m_node || manualTestRefused())
        return;
    m_node->errClear();
    m_node->workingmode();
}

void WeldInstallationNodeView::slotUpdateConfigType(int id)
{
    if (!m_node)
        return;
    m_ui->stk_config_type->setCurrentIndex(id);
    // Stored so that the next openView returns to this page through updateConfigType, which is
    // also where the sub-page of page 3 is chosen.
    m_node->buttonIoTypeIndex = short(id);
}

void WeldInstallationNodeView::on_cmb_weld_type_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    // The new type has to be in the node before openView runs, since openView reads it back to
    // choose the pages and the group of fields to fill.
    m_node->weldTypeIndex = index;
    m_node->checkDefaultRow();
    openView();
}

void WeldInstallationNodeView::on_cmb_weld_communication_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    // Stores the selector's index, so going to "IO" and back turns a stored 2 into 1. openView
    // then refills the form and hands the worker the new mode.
    m_node->communicationTypeIndex = short(index);
    openView();
}

void WeldInstallationNodeView::on_cmb_working_mode_currentIndexChanged(int index)
{
    if (!m_node)
        return;
    // The choice is kept even when a manual test is refused; only passing it on to the welder is
    // held back.
    m_node->workingModeIndex = index;
    if (!manualTestRefused())
        m_node->workingmode();
}

void WeldInstallationNodeView::openView()
{
    if (!m_node)
        return;
    WeldInstallationNode& node = *m_node;
    const int weldType = node.weldTypeIndex;
    updateWelderType(short(weldType));
    updateConfigType(node.buttonIoTypeIndex);
    updateCommunicationType(node.communicationTypeIndex);
    {
        // The selector shows the stored mode; choosing another one sends it.
        const QSignalBlocker blocker(m_ui->cmb_working_mode);
        m_ui->cmb_working_mode->setCurrentIndex(int(node.workingModeIndex));
    }
    updateManualGiveCurrent(node.manualCurrent);
    updateManualGiveVoltage(node.manualVoltage);

    // Type 1 fills the laser fields and every other value the arc fields, so the fields of the
    // other group keep what they showed before.
    if (weldType == 1) {
        updateIsModifyIoPortState(1, node.laserIsModefyIoPort);
        updateLightOutletIoPort(short(int(node.laserArcStartOutputIoPort)));
        updatePeakPowerIoPort(short(int(node.peakPowerIoPort)));
        updateScanFrequencyIoPort(short(int(node.scanningFrequencyIoPort)));
        updatePeakPowerParam(node.peakPowerNumberParam);
        updateScanFrequenceParam(node.scanningFrequencyNumberParam);
        updateSlowRiseParam(node.slowRiseNumberParam);
        updateSlowFullParam(node.slowFallNumberParam);
        updateLaserBasicSettings();
    } else {
        updateArcOnIoPortIndex(short(int(node.arcingOutputIoPort)));
        updateArcSuccessIoPortIndex(short(int(node.detectionInputIoPort)));
        updateGiveVoltageIoPortIndex(short(int(node.giveVoltageIoPort)));
        updateGiveCurrentIoPortIndex(short(int(node.giveCurrentIoPort)));
        updateFeedVoltageIoPortIndex(short(int(node.feedVoltageIoPort)));
        updateFeedCurrentIoPortIndex(short(int(node.feedCurrentIoPort)));
        updateOpenGasIoPortIndex(short(int(node.gasOutputIoPort)));
        updateWireIoPortIndex(short(int(node.wireOutputIoPort)));
        updateSnagIoPortIndex(short(int(node.snagOutputIoPort)));
        updateGiveCurrentParam(node.giveCurrentParam);
        updateGiveVoltageParam(node.giveVoltageParam);
        updateRepeatTimesParam(node.repeatTimesParam);
        updateFrontGiveGasTimeParam(node.frontGasSupplyTimeParam);
        updateArcStartWaitingTime(node.prepareTimeParam);
        updateOffCurrentParam(node.offCurrentParam);
        updateOffVoltageParam(node.offVoltageParam);
        updateLagGasSupplyTime(node.lagGasSupplyTimeParam);
        updateWaitNextArcTime(node.waitNextArcTimeParam);
        updateBurnBackTime(node.burnBackTimeParam);
        updateIsModifyIoPortState(0, node.isModifyIoPort);
        // Comes after the port selectors above have been given their stored ports, so that it does
        // not look at those of an earlier fill.
        updateArtsen350IoPortIsConflict();
    }

    initializeCraftParam();
    updateParameterTable();
    updateButtonConfigurationInterface();
    updateWeldingMachinetType();
    updateWelderVendorStatus();

    const short machine = node.weldingMachineType;
    // Machine types from 5 up map onto this list from its start: type 5 selects entry 0 and type 7
    // entry 2. For a lower type the list keeps its selection.
    if (machine >= 5)
        m_ui->cmb_list_of_arc_welding_machines->setCurrentIndex(machine - 5);

    updateErrClear();
    updateWorkingMode();
    // The snapshot goes first and reading is turned on after it, so that the first reading already
    // uses the settings just shown.
    handReadBackWhatItNeeds();
    if (m_readBackWorker)
        m_readBackWorker->setReading(true);
}

void WeldInstallationNodeView::closeView()
{
    if (!m_readBackWorker)
        return;
    // Turned off before the fields are cleared: an answer still queued then fails the reading()
    // test in showReadBack and cannot fill them again. The thread and its timer keep running,
    // ready for the next openView.
    m_readBackWorker->setReading(false);
    // What the screen shows when it is back comes from a reading then.
    if (m_ui) {
        m_ui->le_actual_current->clear();
        m_ui->le_actual_valtage->clear();
    }
}
