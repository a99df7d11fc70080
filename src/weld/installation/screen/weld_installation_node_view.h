#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <velk_scope/installation_node_view.h>
#include <velk_scope/keyboard_manager.h>
#include <velk_scope/view_api_provider.h>

#include "installation/calibration/unsaved_machines.h"
#include "installation/process_rows/craft_param.h"
#include "installation/screen/installation_port_clash_marker.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTcpSocket;
class QThread;
class QTimer;
class InstallationReadBackWorker;
class WeldAbout;
class WeldInstallationNode;
class Ui_WeldInstallationNodeView;

// The welding installation screen. Every page reads and writes the
// installation node's settings directly; opening the screen refills every
// widget with its signals blocked, so opening alone never stores a setting or
// sends anything to the welder. The implementation is spread over one source
// file per page (weld_installation_view_*.cpp).
class WeldInstallationNodeView : public QWidget, public tesk::velk_scope::InstallationNodeView
{
    Q_OBJECT
public:
    using CraftParam = weld_common_datatype::weld_node_management::CraftParam;

    explicit WeldInstallationNodeView(
        std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~WeldInstallationNodeView() override;

    void buildUi(long parent, std::shared_ptr<tesk::velk_scope::InstallationNodeContribution> contribution) override;

    // Called by the node each time the host shows the screen.
    void openView();
    // Called by the node when the host no longer shows it: the actual
    // current and voltage are read only while the screen is in sight.
    void closeView();
    void updatePayloadNames(const QStringList& names);
    // Sends "play" (robot standing still) or "stop" on the controller's text port.
    void setUpTheOperationOfTheRoboticArm(bool isSteady);
    void updateErrClear();
    std::map<int, CraftParam> getCraftParam() const;

    // Page selection and refill; each sets its widgets with their signals blocked.
    void updateWelderType(const short& type);
    void updateConfigType(const short& page);
    void updateCommunicationType(const short& type);
    void updateWorkingMode();
    void updateWorkingMode(const short& mode);

    // Manual test fields.
    void updateManualGiveCurrent(const double& value);
    void updateManualGiveVoltage(const double& value);
    double giveCurrentToIoCurrent(double amperes) const;
    double giveVoltageToIoVoltage(double volts) const;

    // Arc and laser parameter fields.
    void updateGiveCurrentParam(const double& value);
    void updateGiveVoltageParam(const double& value);
    void updateRepeatTimesParam(const short& value);
    void updateFrontGiveGasTimeParam(const double& value);
    void updateArcStartWaitingTime(const double& value);
    void updateOffCurrentParam(const double& value);
    void updateOffVoltageParam(const double& value);
    void updateLagGasSupplyTime(const double& value);
    void updateWaitNextArcTime(const double& value);
    void updateBurnBackTime(const double& value);
    void updatePeakPowerParam(const double& value);
    void updateScanFrequenceParam(const double& value);
    void updateSlowRiseParam(const double& value);
    void updateSlowFullParam(const double& value);
    void updateLaserBasicSettings();

    // Welder port selectors.
    void updateArcOnIoPortIndex(const short& index);
    void updateArcSuccessIoPortIndex(const short& index);
    void updateGiveVoltageIoPortIndex(const short& index);
    void updateGiveCurrentIoPortIndex(const short& index);
    void updateFeedVoltageIoPortIndex(const short& index);
    void updateFeedCurrentIoPortIndex(const short& index);
    void updateOpenGasIoPortIndex(const short& index);
    void updateWireIoPortIndex(const short& index);
    void updateSnagIoPortIndex(const short& index);
    void updateLightOutletIoPort(const short& index);
    void updatePeakPowerIoPort(const short& index);
    void updateScanFrequencyIoPort(const short& index);
    void updateIsModifyIoPortState(const short& type, const bool& editable);
    void updateArtsen350IoPortIsConflict();
    void updateLaserIoPortIsConflict();
    static bool isRepeat(QVector<int> values);

    // Torch buttons.
    void updateButtonConfigurationInterface();
    void updateToolIoMap();

    // Process table.
    void initializeCraftParam();
    void updateParameterTable();
    void updateProcessConfiguration();

    // Calibration page and machine lists.
    void refreshWeldingMachineList();
    void refreshWeldingMachineList(const std::vector<std::string>& names);
    void updateWeldingMachinetType();
    // Shows under the machine selector, while the welder is driven through
    // weld_agent, a machine that weld_agent refused, or that weld_agent
    // drives another welder than the installation's (given by another of
    // its clients), which the manual tests then do not reach.
    void updateWelderVendorStatus();
    // The installation's selection of its welder was made or answered: what
    // weld_agent told of its welder before is told again.
    void followWelderSelection();
    // Shows the points of the calibration list's machine: what was typed
    // for it while it waits for Save, else what is stored.
    void updateCurrentAndVoltageTable();
    void disabledVoltageAndCurrentConfigurationArea(bool enabled);
    QString getWeldingMachineype() const;

protected:
    // A screen that goes out of sight can no longer see a held button let go.
    void hideEvent(QHideEvent* event) override;

private slots:
    void on_pbn_about_clicked();
    void on_pbn_err_clear_clicked();

    void on_cmb_weld_type_currentIndexChanged(int index);
    void on_cmb_weld_communication_currentIndexChanged(int index);
    void on_cmb_working_mode_currentIndexChanged(int index);
    void slotUpdateConfigType(int id);
    void slotUpdateButtonIoType(int id);

    void on_pbn_arc_start_pressed();
    void on_pbn_arc_start_released();
    void on_pbn_gas_pressed();
    void on_pbn_gas_released();
    void on_pbn_wire_pressed();
    void on_pbn_wire_released();
    void on_pbn_snag_pressed();
    void on_pbn_snag_released();
    void on_pbn_emit_light_pressed();
    void on_pbn_emit_light_released();
    void on_le_manual_give_current_textChanged(const QString& text);
    void on_le_manual_give_voltage_textChanged(const QString& text);
    void showReadBack(double current, double voltage);
    void showNoReadBack();
    void showWelderTold(quint64 welderSelections, const QString& protocol, const QString& driven);

    void on_le_current_para_textChanged(const QString& text);
    void on_le_voltage_para_textChanged(const QString& text);
    void on_le_repea_times_para_textChanged(const QString& text);
    void on_le_prepare_time_para_textChanged(const QString& text);
    void on_le_front_gas_supply_time_para_textChanged(const QString& text);
    void on_le_off_current_textChanged(const QString& text);
    void on_le_off_voltage_textChanged(const QString& text);
    void on_le_lag_gas_supply_time_para_textChanged(const QString& text);
    void on_le_burn_back_time_para_textChanged(const QString& text);
    void on_le_wait_next_arc_time_textChanged(const QString& text);
    void on_le_peak_power_textChanged(const QString& text);
    void on_le_scanning_frequency_textChanged(const QString& text);
    void on_le_slow_rise_textChanged(const QString& text);
    void on_le_slow_fall_textChanged(const QString& text);
    void on_le_power_textChanged(const QString& text);
    void on_le_frequency_textChanged(const QString& text);

    void on_rdo_alter_io_clicked(bool checked);
    void on_rdo_laser_alter_io_toggled(bool checked);
    void on_cmb_arc_currentIndexChanged(int index);
    void on_cmb_gas_currentIndexChanged(int index);
    void on_cmb_wire_currentIndexChanged(int index);
    void on_cmb_snag_currentIndexChanged(int index);
    void on_cmb_detection_currentIndexChanged(int index);
    void on_cmb_voltage_currentIndexChanged(int index);
    void on_cmb_current_currentIndexChanged(int index);
    void on_cmb_feed_voltage_currentIndexChanged(int index);
    void on_cmb_feed_current_currentIndexChanged(int index);
    void on_cmb_laser_arc_start_currentIndexChanged(int index);
    void on_cmb_peak_power_currentIndexChanged(int index);
    void on_cmb_scanning_frequency_currentIndexChanged(int index);

    void on_cmb_arc_start_command_currentIndexChanged(int index);
    void on_cmb_arc_extinguishing_currentIndexChanged(int index);
    void on_cmb_arc_command_currentIndexChanged(int index);
    void on_cmb_line_command_currentIndexChanged(int index);
    void on_cmb_new_welding_process_currentIndexChanged(int index);
    void on_cmb_added_successfully_currentIndexChanged(int index);
    void on_cmb_one_click_clear_currentIndexChanged(int index);
    void on_cmb_run_currentIndexChanged(int index);
    void on_cmb_arc_control_currentIndexChanged(int index);
    void on_cmb_arc_display_currentIndexChanged(int index);
    void on_cmb_tool_add_line_currentIndexChanged(const QString& name);
    void on_cmb_tool_add_arc_currentIndexChanged(const QString& name);
    void on_rdo_enable_tool_io_toggled(bool on);
    void on_rdo_enable_regular_io_toggled(bool on);
    void on_cmb_tool_voltage_output_currentIndexChanged(int index);
    void on_pbn_io_button_break_clicked();

    void onUpdatePeripheralStatus();
    void onUpdatePeripheralConfiguration();
    void on_pbn_force_break_clicked();
    void on_pbn_calib_waypoint_1_clicked();
    void on_pbn_calib_waypoint_2_clicked();
    void on_pbn_calib_waypoint_3_clicked();
    void on_pbn_calib_set_clicked();
    void on_pbn_calib_cancel_clicked();
    void on_le_force_calib_mess_result_textChanged(const QString& text);
    void on_le_force_calib_cx_result_textChanged(const QString& text);
    void on_le_force_calib_cy_result_textChanged(const QString& text);
    void on_le_force_calib_cz_result_textChanged(const QString& text);
    void on_pbn_add_clicked();
    void on_pbn_delete_clicked();
    void on_pbn_default_clicked();
    void on_cmb_payload_currentIndexChanged(int index);
    void on_pbn_clear_clicked();

    void updateDefaultWeldingDefaultParameters();
    void on_pb_add_clicked();
    void on_pb_del_clicked();

    void on_cmb_weld_machine_type_currentIndexChanged(int index);
    void on_cmb_weld_machine_type_currentTextChanged(const QString& text);
    void on_cmb_list_of_arc_welding_machines_currentTextChanged(const QString& text);
    void on_pbn_curve_adaptation_add_clicked();
    void on_pbn_revise_clicked();
    void on_pbn_curve_adaptation_save_clicked();
    void on_pbn_curve_adaptation_delete_clicked();
    void on_pbn_curve_adaptation_clicked();
    void on_pbn_voltage_curve_fitting_add_clicked();
    void on_pbn_voltage_curve_fitting_delete_clicked();
    void on_pbn_current_fitting_add_clicked();
    void on_pbn_current_fitting_delete_clicked();

private:
    using CalibrationPoints = UnsavedMachines::Points;

    // buildUi steps
    void hideButton();
    void comboBoxItemsInit();
    void allComboBoxItemsStyleInit();
    void styleHandle();
    void exclusiveComponentsHandle();
    void keyboardHandle();
    void startReadBack();
    void stopReadBack();
    void handReadBackWhatItNeeds();

    // manual tests
    void manualArcOperation(short deviceCode, short ioCode, bool on);
    // A manual test through weld_agent is refused, and the screen says why,
    // while weld_agent drives another welder than the installation's (or
    // none): it would switch or set that one. Asks weld_agent now.
    bool manualTestRefused();
    void releaseManualOperations();

    // ports
    void checkPortGroup(InstallationPortClashMarker::Group group);
    std::vector<QComboBox*> portGroupMembers(InstallationPortClashMarker::Group group) const;
    QList<QComboBox*> getIoPortConflictQcomboBox(std::vector<QComboBox*> group) const;
    void setConflictStyleSheet(InstallationPortClashMarker::Group group, QList<QComboBox*> clashing);

    // peripherals
    void initializePeripheralInterface();
    void followNewInterfaceForceControl(bool on);
    void teachCalibrationPoint(int point);
    void recordCalibrationPoint(int point);
    void setCalibrationPointStyle(int point, const QString& style);
    void setAllCalibrationPointStyles(const QString& style);

    // process table
    void addProcessParameterTableRows(const CraftParam& row, bool isDefault);
    // One row from its value texts as stored (in label order) and its whole
    // stored text, which it is saved as until one of its cells is edited;
    // an empty text for a row made on the screen.
    void addProcessRow(const std::vector<std::string>& valueTexts, const std::string& storedRow, bool isDefault);
    void keepStoredChoice(QComboBox* weave, const QString& stored, double value);
    // Says under the table what of the rows cannot be used: a default row
    // the table does not hold, an id more than one row holds.
    void showProcessRowWarnings();
    void addQLineEditCells(const QString& name, int row, int column, double value, double min, double max);
    void addQQComboBoxCells(
        const QString& name, const int& row, const int& column, const int& index, const double& unused);
    void addQCheckBox(const int& row, const bool& isDefault);
    double obtainProcessTableQLineEditData(const int& row, const int& column) const;
    int obtainProcessTableQComboBoxData(const int& row, const int& column) const;
    bool processIdTakenByAnotherRow(int id, const QLineEdit* cell) const;
    // The ids of the stored rows of the table the welding type does not show.
    std::vector<int> otherTableRowIds() const;
    // A cell's range narrowed to what the welder, as the installation drives
    // it at the time of the entry, can be given.
    std::pair<double, double> processCellBounds(int column, double min, double max) const;
    void fitProcessTableColumns();

    // calibration page
    void initializeVoltageTable();
    void initializeCurrentTable();
    void initializeWeldingProcessMatchingTable();
    // Both tables as the points give them, one row a point.
    void fillCalibrationTables(const CalibrationPoints& points);
    // The stored points of a machine; none without all four of its columns.
    std::optional<CalibrationPoints> storedCalibrationPoints(const std::string& name);
    // Keeps what is typed for the machine shown when it waits for Save,
    // then shows `name` ("" for none): editable only while it waits.
    void showMachinePoints(const std::string& name);
    void keepTypedPoints();
    void voltageTableAddRows(const QString& objectName, int row, int column, double value, double min, double max);
    void addRowsToAmmeter(const QString& objectName, int row, int column, double value, double min, double max);
    void addCalibrationCell(
        QTableWidget* table, const QString& objectName, int row, int column, double value, double min, double max);
    CalibrationPoints readCalibrationTables() const;
    void renameSelectedWeldingMachine(const std::string& newName);
    void updateRangeCurve();
    bool confirmWeldingMachineDeletion(const std::string& name);
    std::vector<std::string> storedWeldingMachineNames() const;
    // The stored names ({""} for none) and the machines added since.
    std::vector<std::string> listedWeldingMachineNames() const;
    // The calibration list's machine; empty for "Nil", which is none.
    std::string listedMachine() const;
    // After the user machines changed (saved, revised, deleted, renamed):
    // "weldingMachineType" and the selector follow the selected machine to
    // its new place; a selected machine that is gone leaves none selected.
    // So the key, the selector and the conversion always agree.
    void followSelectedWeldingMachine();
    // Names on the calibration page every stored curve that gives no
    // set-point somewhere, so that it is revised or deleted.
    void showCurvesThatCannotConvert();

    void registerRealKeyboard(QLineEdit* field, double min, double max, bool positive = true);

    QTimer* m_readBackTimer = nullptr;
    QThread* m_readBackThread = nullptr;
    InstallationReadBackWorker* m_readBackWorker = nullptr;
    std::map<std::string, int> m_configuredMaxima;
    QTcpSocket* m_commandSocket = nullptr;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    std::shared_ptr<WeldInstallationNode> m_node;
    Ui_WeldInstallationNodeView* m_ui = nullptr;
    std::map<int, CraftParam> m_craftParams;
    QButtonGroup* m_configButtonGroup = nullptr;
    QButtonGroup* m_ioTypeButtonGroup = nullptr;
    WeldAbout* m_about = nullptr;

    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
    InstallationPortClashMarker m_clashMarker;
    QMap<QString, int> m_toolIoMap;
    QMap<QString, bool> m_peripheralStatus;
    QStringList m_peripheralNames;
    std::vector<double> m_calibJoints[3];
    std::vector<double> m_calibForces[3];
    QSet<int> m_processIds;
    QButtonGroup* m_defaultButtonGroup = nullptr;
    std::vector<std::string> m_pendingMachineNames;
    UnsavedMachines m_unsavedMachines;
    // The machine whose points the tables show; empty for none.
    std::string m_shownMachine;
    // Why weld_agent, as it told last, does not drive the installation's
    // welder; empty while it does.
    std::string m_welderProblem;
    quint64 m_welderSelections = 0;
    // The manual tests through weld_agent refused when pressed (by their
    // operation code): their release sends nothing either.
    std::set<short> m_refusedManualTests;
};
