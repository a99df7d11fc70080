// Installation screen: pictures and style sheets. White panels with a light
// grey border, grey inner frames, orange actions.

#include <QPixmap>

#include "installation/screen/weld_installation_node_view.h"

#include "ui_weld_installation_node_view.h"

namespace {

// The page buttons keep their text clear of the checked one's rounded ends,
// and one border width checked or not: a button is sized once, unchecked,
// and its last letter ran into the end of its pill once checked.
const char* const configTypeStyle
    = "QFrame{background: #FFFFFF;border-radius: 16px;padding: 0px 5px;}QPushButton{background-color: "
      "#FFFFFF;border: 1px solid #FFFFFF;padding: 0px 10px;font-size: 14px;color: #FF7400;font-weight: 500; "
      "font-family:SourceHanSansCN;}QPushButton::checked{background-color: #FF7400;color: #FFFFFF;border: 1px solid "
      "#FF7400;border-radius: 14px;font-size:14px;font-family: SourceHanSansCN; font-weight:500;}";
// Hover and disabled share #F29B5B, so a disabled button looks the same with or without the mouse
// over it. A change to one of the two colours makes the order of the rules matter: they weigh the
// same, and the later one wins.
const char* const filledButtonStyle
    = "QPushButton{border-radius: 14px; background-color: #FF7400; padding:1px 1px; font-size:13px; font-weight: "
      "bold; color: #FFFFFF; line-height: 20px;}QPushButton::hover{background-color: #F29B5B; "
      "font-size:13px;font-weight: bold;}QPushButton::disabled{background-color: #F29B5B; font-size:13px;font-weight: "
      "bold;}";
const char* const portSelectorStyle = "QComboBox{border-radius: 14px;border: 1px glay}";
// Qt squares the corners off once two radii no longer fit along a side, so 14px needs a box at
// least 28px high.
const char* const mainSelectorStyle = "QComboBox{border: 1px solid #999999;border-radius: 14px}";
const char* const manualFieldStyle = "QLineEdit{border: 1px solid #999999;border-radius: 14px}";
// The smaller radius still rounds a field of 24px, where 14px would not fit.
const char* const laserFieldStyle = "QLineEdit{border: 1px solid #999999;border-radius: 12px}";
const char* const titleStyle = "QLabel{font-weight: bold; font-size: 14px; color: #212121}";
const char* const alterIoStyle = "QRadioButton{font-weight:575;font-size: 14px; color: #212121}";
// QLabel is a QFrame too, so labels inside such a frame also turn grey unless a sheet of their own
// says otherwise.
const char* const innerFrameStyle
    = "QFrame{border-color: #E8E8E8; background-color: #E8E8E8;border-radius: 5px;}QLineEdit{border-radius: 15px}";
const char* const calibrationButtonStyle
    = "QPushButton{background-color: #FF8100;border-radius: 5px;padding: 5px 10px;font-size: 14px; color: "
      "#FFFFFF;line-height: 14px;}QPushButton::pressed{background-color: "
      "#C86500;}QPushButton::disabled{background-color: #FEEBDB;color: #FFBA78;}";
// The QWidget rule matches every widget below as well. The later rules weigh the same and so take
// its border off frames, labels, radio buttons and push buttons, which keep the white background.
// An alpha of 44 out of 255 leaves the grey about 17% opaque.
const char* const welderTypeStyle
    = "QWidget{ background-color: #FFFFFF;border-radius: 7px;border: 1px solid "
      "rgba(151,151,151,44);}QFrame{border:0px;}QRadioButton{border: 0px;} QPushButton{border: 0px;}";
// For a QFrame the second rule wins over the first one's border, so the white background and the
// radius are what remain.
const char* const configStackStyle = "QFrame{ background-color: #FFFFFF;border-radius: 7px;border: 1px solid "
                                     "rgba(151,151,151,44);}QFrame{border:0px;}QRadioButton{border: 0px;}";
// Unlike the welder type sheet this has no QPushButton rule, so a button inside keeps the thin
// grey border unless its own sheet sets another.
const char* const baseFunctionStyle = "QWidget{ background-color: #FFFFFF;border-radius: 7px;border: 1px solid "
                                      "rgba(151,151,151,44);}QFrame{border:0px;}QRadioButton{border: 0px;}";
// The pressed and disabled rules change colours only. The 2px border and the padding carry over,
// so a button keeps its size in each state.
const char* const outlinedButtonStyle
    = "QPushButton{border-radius: 8px; border:2px solid #FF8100;background-color: #FFFFFF; padding:2px 10px; "
      "font-size:16px; color: #FF8100; line-height: 22px;}QPushButton::pressed{border-color: #C86500; color: "
      "#C86500;}QPushButton::disabled{border-color: #FFC182;color: #FFC182;}";
const char* const machineListStyle = "QComboBox{border: 1px solid #999999;border-radius: 12px}";

// Each call replaces the widget's whole sheet rather than adding to it, so a widget listed twice
// would keep just the last one. Pointers are not checked for null. A sheet also reaches the
// widget's children, which is why the constants name the widget types they are meant for.
void styleAll(std::initializer_list<QWidget*> widgets, const char* style)
{
    for (QWidget* widget : widgets)
        widget->setStyleSheet(QString::fromLatin1(style));
}

} // namespace

// Gives the form its start state first, then its sheets. It needs the form already set up, since
// it reaches the widgets through m_ui.
void WeldInstallationNodeView::styleHandle()
{
    Ui_WeldInstallationNodeView& ui = *m_ui;
    // Only this picture is scaled, to exactly 30 by 30 whatever its proportions; the other two
    // show at their own size.
    ui.lbl_weld_state_normal->setPixmap(QPixmap(QStringLiteral(":/icons/weld_state_normal_1.png"))
                                            .scaled(30, 30, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    ui.lbl_weld_state_running->setPixmap(QPixmap(QStringLiteral(":/icons/weld_state_running.png")));
    ui.lbl_weld_state_break->setPixmap(QPixmap(QStringLiteral(":/icons/weld_state_break.png")));
    // A disabled label draws its picture greyed, so no state looks lit until one is enabled. The
    // braced list needs all three pointers to be of one type.
    for (QWidget* state : {ui.lbl_weld_state_normal, ui.lbl_weld_state_running, ui.lbl_weld_state_break})
        state->setEnabled(false);
    ui.frame_4->hide();

    ui.label_3->setText(tr("Voltage"));
    ui.frame_11->hide();
    // Hidden here but still styled with the inner frames below, so it matches them if it is shown
    // later.
    ui.frm_run_type->hide();
    // Runs ahead of the selector sheets: styleAll would discard any sheet set here on a box it
    // lists.
    allComboBoxItemsStyleInit();
    // Disabling stops typing only; code can still set the text of both fields.
    ui.le_actual_current->setEnabled(false);
    ui.le_actual_valtage->setEnabled(false);

    styleAll({ui.frm_config_type}, configTypeStyle);
    // For a container in this list, the sheet reaches the push buttons inside it. A button with
    // its own sheet prefers that one wherever the two set the same property.
    styleAll({ui.frm_artsen350_manual_operation, ui.pbn_emit_light, ui.page_2}, filledButtonStyle);
    styleAll({ui.cmb_arc, ui.cmb_gas, ui.cmb_wire, ui.cmb_snag, ui.cmb_detection, ui.cmb_current, ui.cmb_voltage,
                 ui.cmb_feed_current, ui.cmb_feed_voltage, ui.frm_laser_io_port, ui.cmb_tool_add_line,
                 ui.cmb_tool_add_arc, ui.cmb_tool_voltage_output, ui.cmb_added_successfully, ui.cmb_new_welding_process,
                 ui.cmb_line_command, ui.cmb_arc_command, ui.cmb_arc_extinguishing, ui.cmb_arc_start_command,
                 ui.cmb_one_click_clear, ui.cmb_run, ui.cmb_arc_control, ui.cmb_arc_display},
        portSelectorStyle);
    styleAll({ui.cmb_weld_type, ui.cmb_weld_machine_type, ui.cmb_weld_communication, ui.cmb_working_mode},
        mainSelectorStyle);
    styleAll({ui.le_manual_give_current, ui.le_manual_give_voltage}, manualFieldStyle);
    styleAll({ui.le_power, ui.le_frequency}, laserFieldStyle);
    // The titles take their marker from the form's style sheet, which the
    // plain label style below replaces: let them read it first.
    for (QWidget* title : {static_cast<QWidget*>(ui.lbl_laser_base_function_text),
             static_cast<QWidget*>(ui.lbl_base_function_text), static_cast<QWidget*>(ui.lbl_range_image),
             static_cast<QWidget*>(ui.lbl_arc_on_text), static_cast<QWidget*>(ui.lbl_arc_off_text)})
        title->ensurePolished();
    styleAll({ui.lbl_laser_base_function_text, ui.lbl_base_function_text, ui.lbl_range_image, ui.lbl_arc_on_text,
                 ui.lbl_arc_off_text},
        titleStyle);
    styleAll({ui.rdo_alter_io}, alterIoStyle);
    // These sheets also round line edits inside the frames to 15px. A field with its own sheet,
    // such as one given 12px above, keeps its own radius, whichever sheet is set first.
    styleAll({ui.frm_calibration, ui.frm_calibration_result, ui.frm_set_payload, ui.frm_set_port, ui.frm_laser_set,
                 ui.frm_arc_on_config, ui.frm_arc_off_config, ui.frm_run_type, ui.frm_matching,
                 ui.frm_communication_configuration, ui.frm_process_data, ui.frm_button_configuration,
                 ui.frm_laser_off_params},
        innerFrameStyle);
    styleAll({ui.pbn_calib_cancel, ui.pbn_calib_set}, calibrationButtonStyle);
    styleAll({ui.wd_welder_type}, welderTypeStyle);
    styleAll({ui.stk_config_type}, configStackStyle);
    styleAll({ui.wd_base_function}, baseFunctionStyle);
    ui.tbw_receive->setStyleSheet(QStringLiteral("QTextBrowser{border:3px solid #FF8100;}"));
    ui.tbw_send->setStyleSheet(QStringLiteral("QTextEdit{border:3px solid #FF8100;}"));
    // Set on each button itself, so these values win over those of a sheet on a surrounding frame,
    // even one with a more specific selector.
    styleAll({ui.pbn_send, ui.pbn_clear, ui.pbn_connect_serial, ui.pbn_force_break, ui.pbn_io_button_break,
                 ui.pbn_default, ui.pbn_add, ui.pbn_rename, ui.pbn_delete, ui.pb_add, ui.pb_del,
                 ui.pbn_curve_adaptation, ui.pbn_curve_adaptation_add, ui.pbn_revise, ui.pbn_rename_2,
                 ui.pbn_curve_adaptation_delete, ui.pbn_curve_adaptation_save, ui.pbn_voltage_curve_fitting_add,
                 ui.pbn_voltage_curve_fitting_delete, ui.pbn_current_fitting_add, ui.pbn_current_fitting_delete},
        outlinedButtonStyle);
    styleAll({ui.cmb_list_of_arc_welding_machines}, machineListStyle);
}
