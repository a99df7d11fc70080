/*
 * Turns the settings stored with a welding installation into script lines, welder commands and
 * controller outputs. The constructor reads them from the data model, then starts the controller
 * connection and weld_agent; the destructor releases manual tests while weld_agent still runs,
 * then stops it. weldTypeIndex decides between arc and laser for the script and the rows. Manual
 * tests take one of two paths, through weld_agent or the controller's I/O, and m_heldOperations
 * records them for both. Calibration curves, rows and force-sensor work are handed on to
 * m_machines, m_rowIndex and m_forceSensorPayload.
 */
#include "installation/weld_installation_node.h"

#include <QDebug>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <velk_scope/analog_io_filter.h>
#include <velk_sdk/robot_proxy.h>
#include <velk_sdk/velk_exception.h>

#include "foundation/artsen350.h"
#include "foundation/cpve500.h"
#include "foundation/device_rpc_client.h"
#include "foundation/otcmd350.h"
#include "installation/device_service/device_service_process.h"
#include "installation/force_sensor_payload.h"
#include "installation/installation_script.h"
#include "installation/installation_value_ranges.h"
#include "installation/process_rows/process_parameter_rows.h"
#include "installation/device_service/vendor_selection.h"
#include "installation/screen/weld_installation_node_view.h"
#include "installation/welding_configuration_file.h"

using tesk::common_interface::VelkException;
using weld_common_datatype::welder::WelderType;

namespace {

// Compared with the stored machine name and also sent to weld_agent as the vendor, so one spelling
// has to serve both.
const char kDirectDriverVendor[] = "AOTAI";

// A stored value out of its key's range, or of a kind its setting cannot
// read, would otherwise be read as another value: the installation is
// refused before any setting reads it, so that the refusal is all that is
// said of it (a setting made first would warn that it reads its default in
// its place, which it never does).
std::shared_ptr<tesk::velk_scope::DataModel> refusedOutOfRange(std::shared_ptr<tesk::velk_scope::DataModel> model)
{
    // The model is dereferenced here, so it must not be null. An empty text means that no problem
    // was found.
    if (const std::string problem = InstallationValueRanges::problem(*model); !problem.empty())
        throw std::invalid_argument(problem);
    return model;
}

void writeLines(const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        writer->appendLine(line);
    }
}

} // namespace

// Members are initialised in the order in which the class declares them, whatever the order of
// this list. The refusal therefore comes before the settings only while m_model is declared ahead
// of them. A refusal leaves by exception before the body runs, so neither the background
// connection nor weld_agent is started for a refused model, and the destructor does not run.
WeldInstallationNode::WeldInstallationNode(std::shared_ptr<tesk::velk_scope::InstallationApiProvider> api,
    std::shared_ptr<WeldInstallationNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
    std::shared_ptr<tesk::velk_scope::InstallationCreationContext> context, const std::string& bundleLocation,
    std::shared_ptr<DeviceServiceProcess> deviceService, std::shared_ptr<ControllerConnectionEnds> controllerEnds)
    : m_api(std::move(api))
    , m_view(view.get())
    , m_model(refusedOutOfRange(model))
    , m_context(std::move(context))
    , m_bundleLocation(bundleLocation)
    , m_arcRowLabels(ProcessParameterRows::arcLabels())
    , m_laserRowLabels(ProcessParameterRows::laserLabels())
    , m_weaveTemplate(InstallationScript::weaveTemplate())
    , cmbCurrentMatchFunction("cmbCurrentMatchFunction", short(0), model)
    , robotVoltageMaxMatch("robotVoltageMaxMatch", 10.0, model)
    , robotVoltageMinMatch("robotVoltageMinMatch", 0.0, model)
    , weldVoltageMinValues("weldVoltageMinValues", 0.0, model)
    , weldVoltageMaxValues("weldVoltageMaxValues", 50.0, model)
    , weldCurrentMinValues("weldCurrentMinValues", 0.0, model)
    , weldCurrentMaxValues("weldCurrentMaxValues", 350.0, model)
    , welderTypeIndex("welderTypeIndex", short(0), model)
    , configTypeIndex("configTypeIndex", short(0), model)
    , communicationTypeIndex("communicationTypeIndex", short(0), model)
    , buttonIoTypeIndex("buttonIoTypeIndex", short(0), model)
    , isModifyIoPort("isModifyIoPort", false, model)
    , laserIsModefyIoPort("laserIsModefyIoPort", false, model)
    , weldTypeIndex("weldTypeIndex", 0, model)
    , communiocationTypeIndex("communiocationTypeIndex", 0, model)
    , isLaserwelding("isLaserwelding", true, model)
    , workingModeIndex("workingModeIndex", 0, model)
    , manualVoltage("manualVoltage", 1.4, model)
    , manualCurrent("manualCurrent", 10.0, model)
    , giveCurrentIoPort("giveCurrentIoPort", 0, model)
    , giveVoltageIoPort("giveVoltageIoPort", 1, model)
    , feedCurrentIoPort("feedCurrentIoPort", 0, model)
    , feedVoltageIoPort("feedVoltageIoPort", 1, model)
    , arcingOutputIoPort("arcingOutputIoPort", 0, model)
    , detectionInputIoPort("detectionInputIoPort", 0, model)
    , gasOutputIoPort("gasOutputIoPort", 1, model)
    , wireOutputIoPort("wireOutputIoPort", 2, model)
    , snagOutputIoPort("snagOutputIoPort", 3, model)
    , addLineIoPort("addLineIoPort", 0, model)
    , addArcIoPort("addArcIoPort", 1, model)
    , laserArcStartOutputIoPort("laserArcStartOutputIoPort", 0, model)
    , peakPowerIoPort("peakPowerIoPort", 0, model)
    , scanningFrequencyIoPort("scanningFrequencyIoPort", 1, model)
    , repeatTimesParam("repeatTimesParam", short(3), model)
    , prepareTimeParam("prepareTimeParam", 10.0, model)
    , giveVoltageParam("giveVoltageParam", 22.0, model)
    , giveCurrentParam("giveCurrentParam", 180.0, model)
    , radProcessConfig("radProcessConfig", false, model)
    , offCurrentParam("offCurrentParam", 0.0, model)
    , offVoltageParam("offVoltageParam", 0.0, model)
    , burnBackTimeParam("burnBackTimeParam", 0.5, model)
    , waitNextArcTimeParam("waitNextArcTimeParam", 0.0, model)
    , lagGasSupplyTimeParam("lagGasSupplyTimeParam", 0.5, model)
    , lagWireSupplyTimeParam("lagWireSupplyTimeParam", 0.1, model)
    , frontGasSupplyTimeParam("frontGasSupplyTimeParam", 0.5, model)
    , frontWireSupplyTimeParam("frontWireSupplyTimeParam", 0.1, model)
    , slowRiseNumberParam("slowRiseNumberParam", 0.0, model)
    , slowFallNumberParam("slowFallNumberParam", 0.0, model)
    , peakPowerNumberParam("peakPowerNumberParam", 5.0, model)
    , scanningFrequencyNumberParam("scanningFrequencyNumberParam", 3.0, model)
    , forceCalibResultCx("forceCalibResultCx", 0.0, model)
    , forceCalibResultCy("forceCalibResultCy", 0.0, model)
    , forceCalibResultCz("forceCalibResultCz", 0.0, model)
    , isActiveForceControl("isActiveForceControl", false, model)
    , forceCalibResultMass("forceCalibResultMass", 0.0, model)
    , forceControlEnableIoPort("forceControlEnableIoPort", short(10), model)
    , peripheralType("peripheralType", short(0), model)
    , processParameters("processParameters", std::vector<std::string>{std::string()}, model)
    , processParameterId("processParameterId", std::vector<int>{}, model)
    , defaultId("defaultId", -1, model)
    , lasProcessParameters("lasProcessParameters", std::vector<std::string>{std::string()}, model)
    , isIOMethod("isIOMethod", false, model)
    , enableToolIo("enableToolIo", false, model)
    , toolVoltageOutput("toolVoltageOutput", short(0), model)
    , weldingMachineType("weldingMachineType", short(0), model)
    , weldingMachineVoltageMatching("weldingMachineVoltageMatching", std::vector<std::string>{std::string()}, model)
    , weldingMachineCurrentMatching("weldingMachineCurrentMatching", std::vector<std::string>{std::string()}, model)
    , allWeldingMachineNames("allWeldingMachineNames", std::vector<std::string>{std::string()}, model)
    , selectWeldingMachineName("selectWeldingMachineName", std::string(), model)
    , voltageTableData("voltageTableData", std::vector<std::string>{std::string()}, model)
    , currentTableData("currentTableData", std::vector<std::string>{std::string()}, model)
    , arStartCommand("arStartCommand", short(0), model)
    , arcExtinguishing("arcExtinguishing", short(1), model)
    , arcCommand("arcCommand", short(2), model)
    , lineCommand("lineCommand", short(3), model)
    , newWeldingProcess("newWeldingProcess", short(4), model)
    , addedSuccessfully("addedSuccessfully", short(5), model)
    , oneClickClear("oneClickClear", short(5), model)
    , run("run", short(6), model)
    , arcControl("arcControl", short(7), model)
    , arcDisplay("arcDisplay", short(6), model)
    , m_controller(std::move(controllerEnds))
    , m_machines(allWeldingMachineNames, voltageTableData, currentTableData, weldingMachineVoltageMatching,
          weldingMachineCurrentMatching, selectWeldingMachineName)
{
    readSelectedMachineName();
    alignSelectedMachine();
    m_cpve500 = std::make_unique<Cpve500>();
    m_artsen350 = std::make_unique<Artsen350>();
    m_otcmd350 = std::make_unique<Otcmd350>();

    // The node comes up with the controller down as well, and without
    // waiting for a slow one (the host's window would stand still for
    // every request of the login); later users reconnect on demand.
    m_controller.connectInBackground();

    m_forceSensorPayload = std::make_unique<ForceSensorPayload>(m_controller, m_api);

    // A weld_agent of its own, or the one the installation service keeps
    // for its installations, which launches it once the one of the
    // installation before has ended.
    m_deviceService = deviceService ? std::move(deviceService) : std::make_shared<DeviceServiceProcess>();
    // Called on a shared process just as on one of the node's own; the destructor answers it with
    // one stop().
    m_deviceService->start(m_bundleLocation);

    // The direct-driver vendor must be selected in weld_agent after each
    // start; the first call usually comes before weld_agent listens, so it
    // is made again until weld_agent takes it. Any other stored machine
    // leaves weld_agent with its default welder protocol.
    m_selectionAnswers = std::make_unique<QObject>();
    // Tests the stored machine name, so it has to come after the calls at the top of the body that
    // settle the selected machine.
    if (drivesWelderDirectly())
        selectWelderVendor(kDirectDriverVendor);

    checkDefaultRow();
}

WeldInstallationNode::~WeldInstallationNode()
{
    // Destroying the selection joins its thread, so no selection is still under way when
    // weld_agent is stopped below. This can wait for the one selection then running, but not for
    // the rest of its 30 s bound.
    m_vendorSelection.reset();
    // Before weld_agent stops: device-mode tests are switched off through it.
    releaseManualOperations();
    m_deviceService->stop();
    m_cpve500.reset();
    m_artsen350.reset();
    m_otcmd350.reset();
    m_deviceService.reset();
}

qint64 WeldInstallationNode::deviceServiceProcessId() const
{
    // 0 stands for having no service process to ask; deviceServiceEnded() answers false in the
    // same case.
    return m_deviceService ? m_deviceService->processId() : 0;
}

bool WeldInstallationNode::deviceServiceEnded() const
{
    return m_deviceService && m_deviceService->endedUnasked();
}

void WeldInstallationNode::openView()
{
    if (!m_view) {
        return;
    }
    // The names are read anew at each opening and handed over before the view is shown, so that it
    // opens with the payloads that exist at that moment.
    m_view->updatePayloadNames(getPayloadNames());
    m_view->openView();
}

void WeldInstallationNode::closeView()
{
    if (m_view) {
        m_view->closeView();
    }
}

std::vector<std::string> WeldInstallationNode::rename(
    const std::string& oldName, const std::string& newName, const std::vector<std::string>& names) const
{
    // Works on a copy, so the caller's list stays as it is and the result has to be stored to take
    // effect. Entries are compared whole: renaming "A" to "C" in {"A", "AB", "A"} gives {"C",
    // "AB", "C"}. An oldName that is not in the list gives back an unchanged copy.
    std::vector<std::string> renamed = names;
    std::replace(renamed.begin(), renamed.end(), oldName, newName);
    return renamed;
}

// --- Script -----------------------------------------------------------------

void WeldInstallationNode::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    // The row methods further down switch on the same setting, so the script and the rows belong
    // to the same kind of welding. A value that is neither arc nor laser writes no line at all.
    switch (int(weldTypeIndex)) {
    case weld_common_datatype::welder::ARC_WELDING:
        generateArcWeldingParameterScript(writer);
        break;
    case weld_common_datatype::welder::LASER_WELDING:
        generateLaserParameterScripts(writer);
        break;
    default:
        break;
    }
}

void WeldInstallationNode::generateArcWeldingParameterScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    // Port numbers count within one kind of I/O. arcingOutputIoPort is a digital output,
    // giveCurrentIoPort an analog output and feedCurrentIoPort an analog input, so all three can
    // have 0 as their default without meeting.
    InstallationScript::ArcPorts ports;
    ports.arc = arcingOutputIoPort;
    ports.givenCurrent = giveCurrentIoPort;
    ports.givenVoltage = giveVoltageIoPort;
    ports.gas = gasOutputIoPort;
    ports.wire = wireOutputIoPort;
    ports.snag = snagOutputIoPort;
    ports.feedCurrent = feedCurrentIoPort;
    ports.feedVoltage = feedVoltageIoPort;
    ports.addLine = addLineIoPort;
    ports.addArc = addArcIoPort;
    ports.arcDetection = detectionInputIoPort;
    // Stored value 0 means I/O mode and any other value does not. The similarly spelled
    // communiocationTypeIndex is a setting of its own with its own key and has no say here.
    const bool ioMode = short(communicationTypeIndex) == 0;
    writeLines(writer, InstallationScript::arcPreamble(ports, ioMode, short(repeatTimesParam)));
}

void WeldInstallationNode::generateLaserParameterScripts(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    // The laser ports have keys apart from the arc ports, so changing the weld type back and forth
    // loses neither set, even though both start outputs default to digital output 0.
    InstallationScript::LaserPorts ports;
    ports.arcStartOutput = laserArcStartOutputIoPort;
    ports.peakPower = peakPowerIoPort;
    ports.scanningFrequency = scanningFrequencyIoPort;
    writeLines(writer, InstallationScript::laserPreamble(ports));
}

std::string WeldInstallationNode::getWeaveScript(CraftParam row, const std::string& weaveKind)
{
    QString problem;
    const std::string line = InstallationScript::weaveLine(m_weaveTemplate, row, weaveKind, &problem);
    // An empty line is the sign that none could be built. The reason goes to the log and not to
    // the caller, who has to test for the empty text before writing it into a script.
    if (line.empty()) {
        qWarning().noquote() << "{weld}" << problem;
    }
    return line;
}

// --- Process-parameter rows -------------------------------------------------

std::map<int, WeldInstallationNode::CraftParam> WeldInstallationNode::analyzeProcessParameters()
{
    // The list, the labels and the row kind passed to m_rowIndex have to be of the same kind of
    // welding: arc rows are read with the arc labels, laser rows with the laser labels. A change
    // to one case here is needed in the other methods with this switch too.
    switch (int(weldTypeIndex)) {
    case weld_common_datatype::welder::ARC_WELDING:
        return m_rowIndex.rows(processParameters, m_arcRowLabels, ProcessParameterRows::RowKind::Arc);
    case weld_common_datatype::welder::LASER_WELDING:
        return m_rowIndex.rows(lasProcessParameters, m_laserRowLabels, ProcessParameterRows::RowKind::Laser);
    default:
        return {};
    }
}

std::optional<WeldInstallationNode::CraftParam> WeldInstallationNode::processRow(int id)
{
    switch (int(weldTypeIndex)) {
    case weld_common_datatype::welder::ARC_WELDING:
        return m_rowIndex.row(processParameters, m_arcRowLabels, ProcessParameterRows::RowKind::Arc, id);
    case weld_common_datatype::welder::LASER_WELDING:
        return m_rowIndex.row(lasProcessParameters, m_laserRowLabels, ProcessParameterRows::RowKind::Laser, id);
    default:
        // With an unknown weld type there is no list to look in, so the answer is an empty
        // optional whatever the id.
        return std::nullopt;
    }
}

bool WeldInstallationNode::processRowHeldMoreThanOnce(int id)
{
    switch (int(weldTypeIndex)) {
    case weld_common_datatype::welder::ARC_WELDING:
        return m_rowIndex.heldMoreThanOnce(processParameters, m_arcRowLabels, ProcessParameterRows::RowKind::Arc, id);
    case weld_common_datatype::welder::LASER_WELDING:
        return m_rowIndex.heldMoreThanOnce(
            lasProcessParameters, m_laserRowLabels, ProcessParameterRows::RowKind::Laser, id);
    default:
        // False does not prove that the row exists: an unknown weld type gives it as well. Use
        // processRow() to learn whether there is a row with that id.
        return false;
    }
}

std::vector<int> WeldInstallationNode::processRowIds()
{
    switch (int(weldTypeIndex)) {
    case weld_common_datatype::welder::ARC_WELDING:
        return storedRowIds(ProcessParameterRows::RowKind::Arc);
    case weld_common_datatype::welder::LASER_WELDING:
        return storedRowIds(ProcessParameterRows::RowKind::Laser);
    default:
        return {};
    }
}

// Takes the kind from the caller and does not look at weldTypeIndex, so it can also list the rows
// of the kind that is not in use now. processRowIds() is the one that follows the weld type.
std::vector<int> WeldInstallationNode::storedRowIds(ProcessParameterRows::RowKind kind)
{
    // Laser is the one kind tested for; whatever else is passed is read as arc.
    if (kind == ProcessParameterRows::RowKind::Laser)
        return m_rowIndex.ids(lasProcessParameters, m_laserRowLabels, kind);
    return m_rowIndex.ids(processParameters, m_arcRowLabels, kind);
}

std::map<int, WeldInstallationNode::CraftParam> WeldInstallationNode::getCraftParam()
{
    return analyzeProcessParameters();
}

WeldInstallationNode::LabelledValues WeldInstallationNode::parseString(const std::string& text)
{
    return ProcessParameterRows::split(text);
}

// Returns a reference to a member, which holds good only as long as the node lives. The same goes
// for laserRowLabels().
const std::vector<std::string>& WeldInstallationNode::arcRowLabels() const
{
    return m_arcRowLabels;
}

const std::vector<std::string>& WeldInstallationNode::laserRowLabels() const
{
    return m_laserRowLabels;
}

// --- Machine limits file ----------------------------------------------------

std::map<std::string, int> WeldInstallationNode::parsingConfigurationFiles()
{
    return WeldingConfigurationFile::read(weldingConfigurationFilePath());
}

std::string WeldInstallationNode::weldingConfigurationFilePath()
{
    // A relative path, resolved against the working directory of the process and not against
    // m_bundleLocation. The file found thus depends on where the host was started.
    return "./config/welding_configuration.txt";
}

// --- Calibration curves -----------------------------------------------------

QString WeldInstallationNode::calibrationProblem(const QString& name, const std::vector<double>& simulatedVoltage,
    const std::vector<double>& trueVoltage, const std::vector<double>& simulatedCurrent,
    const std::vector<double>& realCurrent)
{
    // Asked of the class and not of m_machines: the verdict rests on the name and the four value
    // lists passed in, so it can be had before anything is saved.
    return CalibratedMachines::problemWith(
        name.toStdString(), simulatedVoltage, trueVoltage, simulatedCurrent, realCurrent);
}

// The four lists have the same type, so a swapped pair would compile. The order is voltage before
// current and, within each, the simulated values before the measured ones, as in
// calibrationProblem().
bool WeldInstallationNode::saveVoltageAndCurrentConversionFormula(QString name, std::vector<double> simulatedVoltage,
    std::vector<double> trueVoltage, std::vector<double> simulatedCurrent, std::vector<double> realCurrent)
{
    return m_machines.save(name.toStdString(), simulatedVoltage, trueVoltage, simulatedCurrent, realCurrent);
}

void WeldInstallationNode::deleteWeldingMachine(std::string name)
{
    m_machines.remove(name);
}

bool WeldInstallationNode::renameWeldingMachine(const std::string& oldName, const std::string& newName)
{
    // A selection is stored by name, and drivesWelderDirectly() compares nothing but that name. A
    // calibrated machine given a built-in machine's name could then be taken for it, so such a
    // name is refused before anything is changed.
    if (builtInMachineReadAs(newName))
        return false;
    // Files of earlier versions may hold a calibrated machine under a
    // built-in machine's name: renaming it leaves the built-in one selected.
    const bool selected
        = std::string(selectWeldingMachineName) == oldName && selectedMachinePlace() == calibratedMachinePlace(oldName);
    // `selected` is worked out before this call, while oldName still names the calibrated machine.
    // A rename that fails leaves the selection as it was.
    if (!m_machines.rename(oldName, newName))
        return false;
    // The selection follows the machine: with "A" selected, renaming "A" to "B" stores "B". If
    // another machine is selected, the stored name stays, since it still names that one.
    if (selected)
        selectWeldingMachineName = newName;
    return true;
}

void WeldInstallationNode::analyzingVoltageCurrentInformation(std::string name)
{
    // voltageSegments() and currentSegments() take no machine name, so m_machines has to know
    // which machine they mean; this is where it is told.
    m_machines.load(name);
}

WeldInstallationNode::LabelledValues WeldInstallationNode::obtainVoltageTableInformation(QString name)
{
    return m_machines.table(name.toStdString(), CalibratedMachines::Quantity::Voltage);
}

WeldInstallationNode::LabelledValues WeldInstallationNode::obtainCurrentTableInformation(QString name)
{
    return m_machines.table(name.toStdString(), CalibratedMachines::Quantity::Current);
}

double WeldInstallationNode::obtainCorrespondingAnalogVoltage(const LabelledValues& segments, double value)
{
    // The result depends on the segments passed in and the value, not on the selected machine. The
    // caller has to bring the segments that belong to the quantity being converted.
    return CalibrationCurves::analogFor(segments, value);
}

const WeldInstallationNode::LabelledValues& WeldInstallationNode::voltageSegments() const
{
    // The reference leads into m_machines, so what it shows can change when a machine is loaded.
    // Copy the segments if they are needed beyond that; this holds for currentSegments() as well.
    return m_machines.segments(CalibratedMachines::Quantity::Voltage);
}

const WeldInstallationNode::LabelledValues& WeldInstallationNode::currentSegments() const
{
    return m_machines.segments(CalibratedMachines::Quantity::Current);
}

bool WeldInstallationNode::drivesWelderDirectly()
{
    // The setting is turned into a std::string first, so that the text itself is compared. The
    // match is exact, upper and lower case included.
    return std::string(selectWeldingMachineName) == kDirectDriverVendor;
}

// --- Controller connection --------------------------------------------------

int WeldInstallationNode::robotProxyConnection()
{
    return m_controller.connect();
}

bool WeldInstallationNode::robotProxyConnecting() const
{
    return m_controller.connecting();
}

std::shared_ptr<tesk::velk_sdk::RobotProxy> WeldInstallationNode::getRobotProxy()
{
    return m_controller.proxy();
}

std::shared_ptr<tesk::velk_sdk::RobotProxy> WeldInstallationNode::currentRobotProxy() const
{
    return m_controller.currentProxy();
}

std::shared_ptr<tesk::common_interface::RobotInterface> WeldInstallationNode::connectedRobot()
{
    // proxy() is asked first and robot() only once it has given one. Callers can therefore test
    // one pointer for null instead of checking the connection and the robot apart.
    return m_controller.proxy() ? m_controller.robot() : nullptr;
}

std::vector<double> WeldInstallationNode::getRobotCurrentPose()
{
    return m_controller.currentPose();
}

std::vector<double> WeldInstallationNode::getRobotCurrentJoints()
{
    return m_controller.currentJoints();
}

std::vector<double> WeldInstallationNode::getRobotCurrentTcpOffset()
{
    return m_controller.tcpOffset();
}

std::vector<std::shared_ptr<tesk::velk_scope::Io>> WeldInstallationNode::getDigitIos(
    tesk::velk_scope::DigitalIoFilter filter)
{
    const auto installation = m_api ? m_api->getInstallationApi() : nullptr;
    const auto ioModel = installation ? installation->getIoModel() : nullptr;
    if (!ioModel) {
        // Sixteen null entries stand in for the outputs or inputs while the host has no I/O model.
        // Callers can index the list as usual but must test an entry before using it.
        return std::vector<std::shared_ptr<tesk::velk_scope::Io>>(16);
    }
    return ioModel->getIos(filter);
}

void WeldInstallationNode::robotArmMovement()
{
    const auto proxy = getRobotProxy();
    if (!proxy) {
        return;
    }
    bool steady = false;
    try {
        steady = proxy->getRobotState()->isSteady();
    } catch (const VelkException& error) {
        qWarning() << error.what();
        // A state that cannot be read leaves the view as it was; reporting false here would claim
        // that the arm is moving.
        return;
    }
    if (m_view) {
        m_view->setUpTheOperationOfTheRoboticArm(steady);
    }
}

void WeldInstallationNode::buttonAddedSuccessfully()
{
    // Despite its name the setting holds the number of a digital output, 5 by default, and not
    // whether something was added. arcDisplay below is a number of that kind too, 6 by default.
    m_controller.pulseStandardDigitalOutput(short(addedSuccessfully));
}

void WeldInstallationNode::setArcOperationStatus(bool on)
{
    m_controller.setStandardDigitalOutput(short(arcDisplay), on);
}

void WeldInstallationNode::setToolVoltageOutput(short index)
{
    // 0 V, 12 V or 24 V; anything else would reach the flange as twelve
    // times the index.
    if (index < 0 || index > 2) {
        qWarning() << "{weld} no tool voltage output" << index;
        return;
    }
    // Sent without holding up the screen, whose refill sends the stored
    // value as the installation comes up.
    m_controller.setToolVoltageOutput(index);
}

// --- Welder through weld_agent ----------------------------------------------

WeldDeviceRpcClient* WeldInstallationNode::operateDevice()
{
    // The client is one instance shared by the whole process. The pointer is for calling, not for
    // keeping as one's own or deleting.
    return &WeldDeviceRpcClient::Instance();
}

int WeldInstallationNode::errClear()
{
    WeldDeviceRpcClient* device = operateDevice();
    device->resetAddrToZero(2);
    device->robotReady(1);
    // The caller gets the answer to this last call alone; how the two calls before it fared does
    // not show in the result.
    return device->errReset(1);
}

int WeldInstallationNode::modbusWeldingMachineCommunication(const short& code, const bool& on)
{
    // Recorded whatever the answer: a call that timed out may still have
    // reached the welder.
    m_heldOperations.record(HeldManualOperations::Path::Device, code, on);
    // Off is sent as 2, not as 0. Switching the gas off, for instance, arrives here as code 2 with
    // `on` false and leaves as setGasStatus(2).
    const int state = on ? 1 : 2;
    switch (code) {
    case 1:
        return operateDevice()->setWeldingStatus(state);
    case 2:
        return operateDevice()->setGasStatus(state);
    case 3:
        return operateDevice()->setInchingWireFeed(state);
    case 4:
        return operateDevice()->setReverseWireFeed(state);
    default:
        // Codes outside 1 to 4 send nothing and return 0. The codes are not those of
        // manualOperationWeld(): there 4 switches the arc output and clears the command values,
        // while here it is the reverse wire feed. A code therefore means something only together
        // with its path.
        return 0;
    }
}

int WeldInstallationNode::setCurrentToModbus(short amperes)
{
    // Goes to the welder in amperes, without the calibration curve. setCurrentToIO() is the
    // counterpart that converts to an analog value first.
    return operateDevice()->setCurrent(amperes);
}

int WeldInstallationNode::setVoltageToModbus(double volts)
{
    return operateDevice()->setVoltageSeparationModel(volts);
}

double WeldInstallationNode::getCurrentInModbus()
{
    return operateDevice()->getCurrent();
}

double WeldInstallationNode::getVoltageInModbus()
{
    return operateDevice()->getVoltage();
}

int WeldInstallationNode::workingmode()
{
    // Any stored value other than 0 counts as separate, so 1 and 2 send the same pair of
    // arguments.
    const bool separate = int(workingModeIndex) != 0;
    return separate ? operateDevice()->setPowerWorkingModel(1, 4) : operateDevice()->setPowerWorkingModel(0, 0);
}

// --- Manual tests through the controller's I/O ------------------------------

void WeldInstallationNode::manualOperationWeld(WelderType type, const short& code, const bool& on)
{
    const auto robot = connectedRobot();
    // Returns before anything is recorded, because without a robot no output is switched and there
    // is nothing to release later.
    if (!robot) {
        return;
    }
    const bool laser = type == weld_common_datatype::welder::LASER_WELDING;
    // Recorded before the first output is written. If one of the calls below throws, outputs set
    // before it may still be on, and the record is what lets releaseManualOperations() switch them
    // off.
    m_heldOperations.record(
        laser ? HeldManualOperations::Path::ControllerLaser : HeldManualOperations::Path::ControllerArc, code, on);
    try {
        const auto io = robot->getIoControl();
        if (laser) {
            // Follows `on` for every laser code; the code only decides what happens to the two
            // analog outputs afterwards.
            io->setStandardDigitalOutput(laserArcStartOutputIoPort, on);
            if (code == 1) {
                io->setStandardAnalogOutput(peakPowerIoPort, peakPowerNumberParam);
                io->setStandardAnalogOutput(scanningFrequencyIoPort, scanningFrequencyNumberParam);
            } else if (code == 2) {
                io->setStandardAnalogOutput(peakPowerIoPort, 0.0);
                io->setStandardAnalogOutput(scanningFrequencyIoPort, 0.0);
            }
            return;
        }
        switch (code) {
        case 1:
            // The command values go out before the arc is switched on.
            io->setStandardAnalogOutput(giveCurrentIoPort, getActualCurrentToAnalogCurrent(manualCurrent));
            // manualCurrent and manualVoltage are welding values, so they pass through the
            // conversion to analog values before they go to the outputs.
            io->setStandardAnalogOutput(giveVoltageIoPort, getActualVoltageToAnalogVoltage(manualVoltage));
            io->setStandardDigitalOutput(arcingOutputIoPort, on);
            break;
        case 2:
            io->setStandardDigitalOutput(gasOutputIoPort, on);
            break;
        case 3:
            io->setStandardDigitalOutput(wireOutputIoPort, on);
            break;
        case 4:
            // The reverse of the order in case 1: with `on` false the arc is off before its
            // command values drop. The zeros are written as they are and not converted, since the
            // analog value that belongs to 0 A or 0 V need not be 0.
            io->setStandardDigitalOutput(arcingOutputIoPort, on);
            io->setStandardAnalogOutput(giveCurrentIoPort, 0.0);
            io->setStandardAnalogOutput(giveVoltageIoPort, 0.0);
            break;
        case 5:
            io->setStandardDigitalOutput(snagOutputIoPort, on);
            break;
        default:
            break;
        }
    } catch (const VelkException& error) {
        // A failure ends the sequence at the call that threw. Outputs written before it keep their
        // new values, and the caller is not told.
        qWarning() << error.what();
    }
}

void WeldInstallationNode::releaseManualOperations()
{
    // Each release goes back through the method of its own path with `on` false, and that method
    // calls record() while this loop is still running. The list from takeReleases() must therefore
    // be one that record() does not change. A gas test held through weld_agent comes out as path
    // Device, code 2, and ends in setGasStatus(2); one held through the controller clears
    // gasOutputIoPort instead.
    for (const HeldManualOperations::Release& release : m_heldOperations.takeReleases()) {
        switch (release.path) {
        case HeldManualOperations::Path::ControllerArc:
            manualOperationWeld(weld_common_datatype::welder::ARC_WELDING, release.code, false);
            break;
        case HeldManualOperations::Path::ControllerLaser:
            manualOperationWeld(weld_common_datatype::welder::LASER_WELDING, release.code, false);
            break;
        case HeldManualOperations::Path::Device:
            modbusWeldingMachineCommunication(release.code, false);
            break;
        }
    }
}

// Does nothing without a connected robot and logs a failed write, so callers cannot tell whether
// the value arrived. The write is not entered in m_heldOperations, so releaseManualOperations()
// does not take it back.
void WeldInstallationNode::writeAnalogOutput(int port, double value)
{
    const auto robot = connectedRobot();
    if (!robot) {
        return;
    }
    try {
        robot->getIoControl()->setStandardAnalogOutput(port, value);
    } catch (const VelkException& error) {
        qWarning() << error.what();
    }
}

void WeldInstallationNode::setCurrentToIO(const int& port, const double& amperes)
{
    // `port` is a standard analog output of the controller, and what reaches it is the converted
    // value, not the amperes. setVoltageToIO() does the same with the voltage conversion.
    writeAnalogOutput(port, getActualCurrentToAnalogCurrent(amperes));
}

void WeldInstallationNode::setVoltageToIO(const int& port, const double& volts)
{
    writeAnalogOutput(port, getActualVoltageToAnalogVoltage(volts));
}

double WeldInstallationNode::feedbackCurrent(double analogValue)
{
    // A straight line with an offset: -0.52 gives 0 A, 3.76 gives 4.28 * 475 / 8.56 = 237.5 A and
    // 8.04 gives 475 A. An analog value of 0 thus stands for about 28.9 A, not for no current.
    return (analogValue + 0.52) * 475.0 / 8.56;
}

double WeldInstallationNode::feedbackVoltage(double analogValue)
{
    // Here the line also has an offset on the result: -1.7 gives 1.2 V, 3.02 gives 4.72 * 45 /
    // 9.44 + 1.2 = 23.7 V and 7.74 gives 46.2 V.
    return (analogValue + 1.7) * 45.0 / 9.44 + 1.2;
}

double WeldInstallationNode::getFeedCurrent()
{
    const double value = readFeedback(feedCurrentIoPort);
    // NaN has to be caught before the conversion, because it would pass through the arithmetic and
    // reach the caller as NaN. A missing input is reported as a plain 0.
    return std::isnan(value) ? 0.0 : feedbackCurrent(value);
}

double WeldInstallationNode::getFeedVoltage()
{
    const double value = readFeedback(feedVoltageIoPort);
    return std::isnan(value) ? 0.0 : feedbackVoltage(value);
}

// The standard analog input at that position of the host's list, or NaN
// when there is none.
double WeldInstallationNode::readFeedback(int port)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    const auto installation = m_api ? m_api->getInstallationApi() : nullptr;
    const auto ioModel = installation ? installation->getIoModel() : nullptr;
    if (!ioModel) {
        return none;
    }
    const auto inputs = ioModel->getIos(tesk::velk_scope::AnalogIoFilter(0, true));
    // The port is a position in the list, counted from 0: with two inputs, 1 is the last one
    // accepted and 2 gives NaN. The entry itself may be null, so it is tested before it is used,
    // and after the range test that makes indexing valid.
    if (port < 0 || port >= int(inputs.size()) || !inputs[std::size_t(port)]) {
        return none;
    }
    bool ok = false;
    const double value = QString::fromStdString(inputs[std::size_t(port)]->getValueStr()).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// --- Force sensor, payloads and freedrive -----------------------------------

std::shared_ptr<tesk::velk_scope::PayloadModel> WeldInstallationNode::getPayloadModel()
{
    return m_forceSensorPayload->payloadModel();
}

QStringList WeldInstallationNode::getPayloadNames()
{
    return m_forceSensorPayload->payloadNames();
}

std::shared_ptr<tesk::velk_scope::Payload> WeldInstallationNode::addPayload()
{
    // Takes the mass and the centre of gravity, in the order x, y, z, from the stored settings and
    // not from forceCalibrationResult(). A new calibration counts here once its values have been
    // written to those settings.
    return m_forceSensorPayload->addPayload(
        forceCalibResultMass, {forceCalibResultCx, forceCalibResultCy, forceCalibResultCz});
}

void WeldInstallationNode::removePayload(const std::string& name)
{
    m_forceSensorPayload->removePayload(name);
}

void WeldInstallationNode::setAsDefaultPayload(const QString& name)
{
    m_forceSensorPayload->makeActive(name);
}

bool WeldInstallationNode::prepareForceSensorCalibration()
{
    return m_forceSensorPayload->prepareCalibration();
}

bool WeldInstallationNode::readForceSensorPoint(std::vector<double>& jointPositions, std::vector<double>& forceReading)
{
    // Both vectors are outputs; use them only when the answer is true.
    return m_forceSensorPayload->readPoint(jointPositions, forceReading);
}

bool WeldInstallationNode::calibrateForceSensor(const std::vector<std::vector<double>>& jointPositions,
    const std::vector<std::vector<double>>& forceReadings, double& mass, std::vector<double>& centreOfGravity)
{
    if (!m_forceSensorPayload->calibrate(jointPositions, forceReadings)) {
        // Leaves before the outputs are written, so after a failed calibration `mass` and
        // `centreOfGravity` still hold what the caller put in them. Neither is stored in the
        // settings here, even on success.
        return false;
    }
    mass = m_forceSensorPayload->result().mass;
    centreOfGravity = m_forceSensorPayload->result().com;
    return true;
}

const tesk::common_interface::ForceSensorCalibResultWithError& WeldInstallationNode::forceCalibrationResult() const
{
    // The whole result by reference, of which calibrateForceSensor() copies out the mass and the
    // centre of gravity. Copy it if it has to outlast the next calibration or the node.
    return m_forceSensorPayload->result();
}

// The second argument is not read, so the result is applied to the proxy whether true or false is
// passed.
void WeldInstallationNode::openForceControl(std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy, bool)
{
    m_forceSensorPayload->applyResult(proxy);
}

// The argument is ignored: the postures come from m_forceSensorPayload, and
// setForceCalibProcessJoints() is the way to change them.
WeldInstallationNode::JointSets WeldInstallationNode::getForceCalibProcessJoints(JointSets)
{
    return m_forceSensorPayload->calibrationPostures();
}

void WeldInstallationNode::setForceCalibProcessJoints(JointSets joints)
{
    // `joints` is already the node's own copy, so it is moved on instead of being copied a second
    // time.
    m_forceSensorPayload->setCalibrationPostures(std::move(joints));
}

bool WeldInstallationNode::isFreedriveEnabled()
{
    return m_forceSensorPayload->isFreedriveEnabled();
}

int WeldInstallationNode::setfreedrive(bool on)
{
    // The number is handed back as it comes; isFreedriveEnabled() is the separate call for asking
    // about the state.
    return m_forceSensorPayload->setFreedrive(on);
}
