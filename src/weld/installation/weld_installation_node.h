#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <velk_scope/data_model.h>
#include <velk_scope/digital_io_filter.h>
#include <velk_scope/installation_api_provider.h>
#include <velk_scope/installation_creation_context.h>
#include <velk_scope/installation_node_contribution.h>
#include <velk_scope/io.h>
#include <velk_scope/payload.h>
#include <velk_scope/payload_model.h>
#include <velk_scope/script_writer.h>

#include "foundation/attribute.h"
#include "foundation/weld_common_datatype.h"
#include "installation/calibration/calibrated_machines.h"
#include "installation/device_service/held_manual_operations.h"
#include "installation/device_service/installation_controller_connection.h"
#include "installation/process_rows/craft_param.h"
#include "installation/process_rows/process_parameter_row_index.h"
#include "installation/process_rows/process_row_limits.h"

class Artsen350;
class ControllerConnectionEnds;
class QObject;
class Cpve500;
class DeviceServiceProcess;
class ForceSensorPayload;
class Otcmd350;
class WelderClass;
class WeldDeviceRpcClient;
class VendorSelection;
class WeldInstallationNodeView;

namespace tesk::common_interface {
struct ForceSensorCalibResultWithError;
}

// The welding installation: the installation-wide welding configuration as
// typed data-model keys, the plug-in's controller connection, weld_agent as
// a child process, process-parameter rows, calibration curves and the
// installation's lines of the robot script. Program nodes find it through
// the host by the type name of WeldInstallationNodeService and read its
// attribute members directly.
class WeldInstallationNode : public tesk::velk_scope::InstallationNodeContribution
{
public:
    using CraftParam = weld_common_datatype::weld_node_management::CraftParam;
    using LabelledValues = std::vector<std::pair<std::string, std::string>>;
    using JointSets = std::vector<std::pair<std::string, std::vector<double>>>;
    template <typename T>
    using Attribute = tesk::velk_scope::Attribute<T>;

    // Throws std::invalid_argument, naming the key, when a stored value is
    // outside its key's range. `deviceService` starts weld_agent (the
    // installation service's, which outlives its installations); without
    // one the node has its own. `controllerEnds` takes the end of the
    // node's controller connection (the service's, which waits for it as
    // the plug-in is unloaded); without it the node's end waits for it.
    WeldInstallationNode(std::shared_ptr<tesk::velk_scope::InstallationApiProvider> api,
        std::shared_ptr<WeldInstallationNodeView> view, std::shared_ptr<tesk::velk_scope::DataModel> model,
        std::shared_ptr<tesk::velk_scope::InstallationCreationContext> context, const std::string& bundleLocation,
        std::shared_ptr<DeviceServiceProcess> deviceService = nullptr,
        std::shared_ptr<ControllerConnectionEnds> controllerEnds = nullptr);
    ~WeldInstallationNode() override;
    WeldInstallationNode(const WeldInstallationNode&) = delete;
    WeldInstallationNode& operator=(const WeldInstallationNode&) = delete;

    void openView() override;
    void closeView() override;
    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override;

    // A copy of `names` with every entry equal to `oldName` replaced.
    std::vector<std::string> rename(
        const std::string& oldName, const std::string& newName, const std::vector<std::string>& names) const;

    // Controller connection. The node comes up without waiting for it: it
    // is made on the connection's own thread (InstallationControllerConnection).
    int robotProxyConnection();
    // Whether a connection attempt is under way.
    bool robotProxyConnecting() const;
    std::shared_ptr<tesk::velk_sdk::RobotProxy> getRobotProxy();
    // The proxy as it stands, connected or not, without a reconnect attempt:
    // for script writers that must not wait on an absent controller. Never
    // empty.
    std::shared_ptr<tesk::velk_sdk::RobotProxy> currentRobotProxy() const;
    std::vector<double> getRobotCurrentPose();
    std::vector<double> getRobotCurrentJoints();
    std::vector<double> getRobotCurrentTcpOffset();
    std::vector<std::shared_ptr<tesk::velk_scope::Io>> getDigitIos(tesk::velk_scope::DigitalIoFilter filter);
    // Has the screen send "play" while the robot stands still, else "stop".
    void robotArmMovement();
    // 1500 ms pulse on the "addedSuccessfully" output; returns at once.
    void buttonAddedSuccessfully();
    void setArcOperationStatus(bool on);
    void setToolVoltageOutput(short index);

    // The welder through weld_agent (device mode). Results are the client's,
    // its fallbacks included; the read-backs touch no node state and may be
    // called from any thread.
    WeldDeviceRpcClient* operateDevice();
    int errClear();
    // Code 1 arc, 2 gas, 3 inching wire feed, 4 reverse wire feed.
    int modbusWeldingMachineCommunication(const short& code, const bool& on);
    int setCurrentToModbus(short amperes);
    int setVoltageToModbus(double volts);
    double getCurrentInModbus();
    double getVoltageInModbus();
    int workingmode();
    // Stores the machine name and selects it in weld_agent, again until
    // weld_agent answers (VendorSelection): the user's change of the machine.
    // Opening an installation sends no name but the direct driver's, so
    // weld_agent, started with the installation, drives its default welder
    // protocol whatever the stored machine is called.
    void updateEquipmentName(std::string name);
    // The machine name of the last selection when weld_agent answered it by
    // driving no welder: it knows no welder of that name, or the name is
    // empty (no machine selected). None while it drives one, or has not
    // answered yet.
    std::optional<std::string> machineWithoutWelder() const;
    // Why a welder command of the installation's manual tests, sent through
    // weld_agent, would not reach the installation's welder, and what to
    // do; empty while weld_agent drives it, where the welder is not driven
    // through weld_agent, or where weld_agent did not tell. `protocol` and
    // `driven`: weld_agent's answers to getVendorName and getDrivenWelder.
    std::string welderProblem(const std::string& protocol, const std::string& driven);
    // The same, as weld_agent answers now.
    std::string welderProblemNow();

    // Manual tests through the controller's I/O (I/O mode, and the laser).
    void manualOperationWeld(weld_common_datatype::welder::WelderType type, const short& code, const bool& on);
    void setCurrentToIO(const int& port, const double& amperes);
    void setVoltageToIO(const int& port, const double& volts);
    // Switches off every manual test still switched on (held buttons whose
    // release will not come); the node does it itself when it goes.
    void releaseManualOperations();
    // Actual current and voltage from the analog feedback inputs; GUI thread.
    double getFeedCurrent();
    double getFeedVoltage();
    // The feedback scalings of an analog input value.
    static double feedbackCurrent(double analogValue);
    static double feedbackVoltage(double analogValue);

    // Process-parameter rows of the current welding type, by id.
    std::map<int, CraftParam> analyzeProcessParameters();
    std::map<int, CraftParam> getCraftParam();
    // One row of the current welding type by id, without reading every row.
    std::optional<CraftParam> processRow(int id);
    // The same row as stored, its values in label order before a
    // whole-number field drops a fraction or wraps.
    std::optional<ProcessParameterRows::StoredRow> storedProcessRow(int id);
    // Whether the current welding type's table holds more than one row with
    // the id (earlier keypads let an id be typed twice).
    bool processRowHeldMoreThanOnce(int id);
    // The ids of the current welding type's rows in table order: the rows
    // the weld start offers. "processParameterId" lists those of both tables.
    std::vector<int> processRowIds();
    // The ids of one table's stored rows in table order, whatever the
    // welding type.
    std::vector<int> storedRowIds(ProcessParameterRows::RowKind kind);
    // Why no node can use row `id`, for a refusal that names the row:
    // "process row 5, which the laser table does not hold" for a row that the
    // table of the current welding type lacks, named with that table (the
    // arc and the laser table share the ids); "process row -5, whose id is
    // below 0" for a negative id, which no row is found by even where one
    // is stored under it.
    std::string unusableProcessRow(int id);
    // Warns, naming the key, when "defaultId" names a row the current
    // welding type's table does not hold, or an id below 0 but -1 (no
    // default row): at load and when the type is switched. The key is kept
    // as stored; a node made new takes it and waits for a row the table
    // holds.
    void checkDefaultRow();
    // That warning ("installation key 'defaultId' names process row 5,
    // which the arc table does not hold: ..."), for the screen too; empty
    // while the table holds the row or no row is the default.
    std::string defaultRowWarning();
    // Why the welder, as the installation now drives it, cannot be given
    // the values of row `id` that `uses` (ProcessRowLimits::Use flags)
    // covers ("process row 3 (craft_voltage) holds the welding voltage
    // 53 V, outside 0 to 50 V, the range weld_agent takes"); empty when it
    // can, or when the installation holds no such row.
    std::string processRowFault(int id, int uses = ProcessRowLimits::EveryUse);
    // Throws std::runtime_error ("<user>: <fault>") for such a row: the node
    // that sends it writes no script, so no part of the program reaches the
    // controller to strike an arc and then stop.
    void requireWeldableRow(int id, const std::string& user, int uses = ProcessRowLimits::EveryUse);
    // A current or voltage a node keeps itself, judged as the row value
    // `label` ("craft_voltage") it stands for.
    struct NodeValue
    {
        std::string key;
        std::string label;
        double value = 0;
    };
    // The same for a node's own values: throws ("<user>: key '<key>'
    // <fault>") for the first the welder, as now driven, cannot be given.
    void requireWeldableValues(const std::string& user, const std::vector<NodeValue>& values);
    static LabelledValues parseString(const std::string& text);
    const std::vector<std::string>& arcRowLabels() const;
    const std::vector<std::string>& laserRowLabels() const;

    // Script.
    void generateArcWeldingParameterScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer);
    void generateLaserParameterScripts(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer);
    // The weave variable line for the controller's weaving ("SINE",
    // "SPIRAL"). Empty, with a logged warning, for a row whose weave
    // frequency is 0 or whose values are not finite numbers.
    std::string getWeaveScript(CraftParam row, const std::string& weaveKind);

    // Machine limits file, relative to the working directory.
    static std::map<std::string, int> parsingConfigurationFiles();
    static std::string weldingConfigurationFilePath();

    // Calibration curves of the user-defined machines.
    // Why a machine cannot be saved, or an empty text; the screen asks
    // before it stores the name.
    static QString calibrationProblem(const QString& name, const std::vector<double>& simulatedVoltage,
        const std::vector<double>& trueVoltage, const std::vector<double>& simulatedCurrent,
        const std::vector<double>& realCurrent);
    bool saveVoltageAndCurrentConversionFormula(QString name, std::vector<double> simulatedVoltage,
        std::vector<double> trueVoltage, std::vector<double> simulatedCurrent, std::vector<double> realCurrent);
    void deleteWeldingMachine(std::string name);
    // Renames a stored machine with its records, keeping its calibration;
    // false, changing nothing, for a new name that is taken, unusable or a
    // built-in machine's. The selection follows the machine when it is the
    // one selected.
    bool renameWeldingMachine(const std::string& oldName, const std::string& newName);
    void analyzingVoltageCurrentInformation(std::string name);
    LabelledValues obtainVoltageTableInformation(QString name);
    LabelledValues obtainCurrentTableInformation(QString name);
    double obtainCorrespondingAnalogVoltage(const LabelledValues& segments, double value);
    const LabelledValues& voltageSegments() const;
    const LabelledValues& currentSegments() const;
    // "AOTAI" is driven by weld_agent's direct driver, over the network and
    // not through the controller's Modbus signals.
    bool drivesWelderDirectly();
    // Whether the script can read the welder's arc-success signal: the
    // controller's input in I/O form; in device form only the Modbus welders
    // "Atsen 350" and "Ehave2" (types 0 and 4), never the direct driver,
    // which has no such input; never a laser. The welder is the machine the
    // user picked by name: a calibrated machine stored under a built-in
    // machine's name converts its set-points, and the key then points at
    // the calibrated one (or, left apart, at none), yet the welder is still
    // the built-in one and reports its arc as before.
    bool reportsArcSuccess();
    // Analog command (never below 0) by "weldingMachineType".
    double getActualVoltageToAnalogVoltage(double volts);
    double getActualCurrentToAnalogCurrent(double amperes);
    // The same command, with whether the selected machine then gives the
    // value: not where it converts it to 0 (below its range or its curve,
    // without a curve, a machine the installation does not hold) or needs
    // more than the output's 10.
    AnalogSetPoint analogSetPoint(CalibratedMachines::Quantity quantity, double value);
    // The machine-type selector's place of the selected machine: the key's
    // own where its built-in entry bears the selected name, or where no name
    // is stored and the key is a built-in machine's place (but the direct
    // driver's, which is driven by its name alone); else that of the
    // calibrated machine of the name, whose curve goes before a built-in
    // machine's formula (files of earlier versions hold both under one
    // name); else that of the built-in machine of the name; -1 when the
    // installation holds no machine of that name (or none of the key's
    // place without a name).
    int selectedMachinePlace() const;
    // The machine the selector shows: the stored name, or without one the
    // built-in machine of the key; empty for none.
    std::string selectedMachineName() const;
    // The selector's place (5 on) of the calibrated machine of that name; -1
    // when the installation holds none.
    int calibratedMachinePlace(const std::string& name) const;
    // The names of the selector's built-in entries, which a calibrated
    // machine never takes: the selector would list two machines of one name.
    static bool isBuiltInMachineName(const std::string& name);
    // The built-in entry a name reads as, its case and its spaces aside
    // (" AOTAI", "atsen 350", "Atsen  350": spaces around the name count as
    // none, and a run of them inside it as one): a user would take the two
    // for one machine. None for any other name. The one comparison of a
    // name with the built-in machines': a stored selection reads by it, and
    // a calibrated machine's rename is refused by it.
    static std::optional<std::string> builtInMachineReadAs(const std::string& name);
    // The stored curves that give no set-point somewhere, for the
    // calibration page to show.
    std::vector<CalibratedMachines::CurveFault> calibrationCurveFaults() const;

    // Force sensor, payloads and freedrive.
    std::shared_ptr<tesk::velk_scope::PayloadModel> getPayloadModel();
    QStringList getPayloadNames();
    std::shared_ptr<tesk::velk_scope::Payload> addPayload();
    void removePayload(const std::string& name);
    void setAsDefaultPayload(const QString& name);
    bool prepareForceSensorCalibration();
    bool readForceSensorPoint(std::vector<double>& jointPositions, std::vector<double>& forceReading);
    bool calibrateForceSensor(const std::vector<std::vector<double>>& jointPositions,
        const std::vector<std::vector<double>>& forceReadings, double& mass, std::vector<double>& centreOfGravity);
    const tesk::common_interface::ForceSensorCalibResultWithError& forceCalibrationResult() const;
    void openForceControl(std::shared_ptr<tesk::velk_sdk::RobotProxy> proxy, bool on);
    JointSets getForceCalibProcessJoints(JointSets unused = {});
    void setForceCalibProcessJoints(JointSets joints);
    bool isFreedriveEnabled();
    int setfreedrive(bool on);

    // The running weld_agent's process id, 0 when it does not run.
    qint64 deviceServiceProcessId() const;
    // Whether this installation's weld_agent has ended without the
    // installation ending it (DeviceServiceProcess::endedUnasked).
    bool deviceServiceEnded() const;

private:
    std::shared_ptr<tesk::common_interface::RobotInterface> connectedRobot();
    void writeAnalogOutput(int port, double value);
    double readFeedback(int port);
    // Selects the vendor in this installation's weld_agent until it answers;
    // the screen hears of a late answer.
    void selectWelderVendor(const std::string& name);

    // Host handles.
    std::shared_ptr<tesk::velk_scope::InstallationApiProvider> m_api;
    // The host's widget tree owns the screen and may delete it before the
    // node: the handle given to the constructor does not keep it, this
    // pointer clears itself.
    QPointer<WeldInstallationNodeView> m_view;
    std::shared_ptr<tesk::velk_scope::DataModel> m_model;
    std::shared_ptr<tesk::velk_scope::InstallationCreationContext> m_context;
    std::string m_bundleLocation;

    ProcessParameterRowIndex m_rowIndex;
    std::vector<std::string> m_arcRowLabels;
    std::vector<std::string> m_laserRowLabels;
    QString m_weaveTemplate;

public:
    // The installation's settings, one data-model key each.
    Attribute<short> cmbCurrentMatchFunction;
    Attribute<double> robotVoltageMaxMatch;
    Attribute<double> robotVoltageMinMatch;
    Attribute<double> weldVoltageMinValues;
    Attribute<double> weldVoltageMaxValues;
    Attribute<double> weldCurrentMinValues;
    Attribute<double> weldCurrentMaxValues;
    Attribute<short> welderTypeIndex;
    Attribute<short> configTypeIndex;
    Attribute<short> communicationTypeIndex;
    Attribute<short> buttonIoTypeIndex;
    Attribute<bool> isModifyIoPort;
    Attribute<bool> laserIsModefyIoPort;
    Attribute<int> weldTypeIndex;
    Attribute<int> communiocationTypeIndex;
    Attribute<bool> isLaserwelding;
    Attribute<int> workingModeIndex;
    Attribute<double> manualVoltage;
    Attribute<double> manualCurrent;
    Attribute<int> giveCurrentIoPort;
    Attribute<int> giveVoltageIoPort;
    Attribute<int> feedCurrentIoPort;
    Attribute<int> feedVoltageIoPort;
    Attribute<int> arcingOutputIoPort;
    Attribute<int> detectionInputIoPort;
    Attribute<int> gasOutputIoPort;
    Attribute<int> wireOutputIoPort;
    Attribute<int> snagOutputIoPort;
    Attribute<int> addLineIoPort;
    Attribute<int> addArcIoPort;
    Attribute<int> laserArcStartOutputIoPort;
    Attribute<int> peakPowerIoPort;
    Attribute<int> scanningFrequencyIoPort;
    Attribute<short> repeatTimesParam;
    Attribute<double> prepareTimeParam;
    Attribute<double> giveVoltageParam;
    Attribute<double> giveCurrentParam;
    Attribute<bool> radProcessConfig;
    Attribute<double> offCurrentParam;
    Attribute<double> offVoltageParam;
    Attribute<double> burnBackTimeParam;
    Attribute<double> waitNextArcTimeParam;
    Attribute<double> lagGasSupplyTimeParam;
    Attribute<double> lagWireSupplyTimeParam;
    Attribute<double> frontGasSupplyTimeParam;
    Attribute<double> frontWireSupplyTimeParam;
    Attribute<double> slowRiseNumberParam;
    Attribute<double> slowFallNumberParam;
    Attribute<double> peakPowerNumberParam;
    Attribute<double> scanningFrequencyNumberParam;
    Attribute<double> forceCalibResultCx;
    Attribute<double> forceCalibResultCy;
    Attribute<double> forceCalibResultCz;
    Attribute<bool> isActiveForceControl;
    Attribute<double> forceCalibResultMass;
    Attribute<short> forceControlEnableIoPort;
    Attribute<short> peripheralType;
    Attribute<std::vector<std::string>> processParameters;
    Attribute<std::vector<int>> processParameterId;
    Attribute<int> defaultId;
    Attribute<std::vector<std::string>> lasProcessParameters;
    Attribute<bool> isIOMethod;
    Attribute<bool> enableToolIo;
    Attribute<short> toolVoltageOutput;
    Attribute<short> weldingMachineType;
    Attribute<std::vector<std::string>> weldingMachineVoltageMatching;
    Attribute<std::vector<std::string>> weldingMachineCurrentMatching;
    Attribute<std::vector<std::string>> allWeldingMachineNames;
    Attribute<std::string> selectWeldingMachineName;
    Attribute<std::vector<std::string>> voltageTableData;
    Attribute<std::vector<std::string>> currentTableData;
    Attribute<short> arStartCommand;
    Attribute<short> arcExtinguishing;
    Attribute<short> arcCommand;
    Attribute<short> lineCommand;
    Attribute<short> newWeldingProcess;
    Attribute<short> addedSuccessfully;
    Attribute<short> oneClickClear;
    Attribute<short> run;
    Attribute<short> arcControl;
    Attribute<short> arcDisplay;

private:
    // The model of machine types 0 to 2; none for a user-defined machine,
    // which converts through its calibration curve.
    WelderClass* builtInWelderModel();
    // Puts "weldingMachineType" at the place of the selected machine's name,
    // built-in or calibrated, so that the selector, the key and the
    // conversion agree: earlier versions left the two apart after a machine
    // before it was deleted or revised.
    void alignSelectedMachine();
    // A stored selection a user takes for a built-in machine (" AOTAI",
    // "aotai") is that machine, and takes its spelling, unless a calibrated
    // machine bears the name exactly.
    void readSelectedMachineName();

    std::unique_ptr<Cpve500> m_cpve500;
    std::unique_ptr<Artsen350> m_artsen350;
    std::unique_ptr<Otcmd350> m_otcmd350;
    InstallationControllerConnection m_controller;
    CalibratedMachines m_machines;
    std::unique_ptr<ForceSensorPayload> m_forceSensorPayload;
    std::shared_ptr<DeviceServiceProcess> m_deviceService;
    // Lives on the GUI thread, longer than the selection: a late answer is
    // handed to the screen through it.
    std::unique_ptr<QObject> m_selectionAnswers;
    std::unique_ptr<VendorSelection> m_vendorSelection;
    HeldManualOperations m_heldOperations;
};
