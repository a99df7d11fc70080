#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include <velk_scope/keyboard_manager.h>

#include "program_common/node_screen.h"

class QButtonGroup;
class QLineEdit;
class Ui_WeldParametersProgramNodeView;
class WeldParametersProgramNodeContribution;

// The screen of a weld-parameters node: the arc-on and arc-off values (or the
// laser's) of the node, or, with "Use standard parameters", the
// installation's standard values read-only. Every field has a keyboard with
// a fixed range; every change goes through the node's recorded setters.
class WeldParametersProgramNodeView
    : public NodeScreen<Ui_WeldParametersProgramNodeView, WeldParametersProgramNodeContribution>
{
    Q_OBJECT

public:
    WeldParametersProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~WeldParametersProgramNodeView() override;

    void openView();
    QList<QLineEdit*> getAllLineEdit() const;

private slots:
    void on_pbn_arc_on_param_clicked();
    void on_pbn_arc_off_param_clicked();
    void on_rdo_use_standard_param_toggled(bool checked);
    void on_le_on_current_para_textChanged(const QString& text);
    void on_le_on_voltage_para_textChanged(const QString& text);
    void on_le_on_repea_times_para_textChanged(const QString& text);
    void on_le_on_prepare_time_para_textChanged(const QString& text);
    void on_le_on_front_gas_supply_time_para_textChanged(const QString& text);
    void on_le_off_current_textChanged(const QString& text);
    void on_le_off_voltage_textChanged(const QString& text);
    void on_le_off_lag_gas_supply_time_para_textChanged(const QString& text);
    void on_le_off_burn_back_time_para_textChanged(const QString& text);
    void on_le_off_wait_next_arc_time_textChanged(const QString& text);
    void on_le_peak_power_textChanged(const QString& text);
    void on_le_scanning_frequency_textChanged(const QString& text);
    void on_le_slow_rise_time_textChanged(const QString& text);
    void on_le_slow_fall_time_textChanged(const QString& text);

private:
    void buildForm() override;
    void init();
    void areaOfSetButtonGroup();
    void allLeManagerInit();
    void lineEditKeyboardInit();
    void setDoubleLineEditKeyboard(QMap<QLineEdit*, std::pair<double, double>> ranges);
    void setIntLineEditKeyboard(QMap<QLineEdit*, std::pair<int, int>> ranges);
    void styleHandle();
    void updateOnParam();
    void updateOffParam();
    void updateStkParamSelect();
    void updatePbnParamSelect();
    void updateRdoUseStandardParamSelect();
    // 0 arc, 1 laser, -1 without an installation.
    int weldType() const;
    // A field of the arc-on or arc-off page with the value it shows under
    // the installation's standard values and under the node's own.
    struct PageField
    {
        QLineEdit* field;
        double standard;
        double own;
    };
    // The fields of the page of the installation's weld type; none without
    // an installation.
    std::vector<PageField> pageFields(bool arcOn) const;
    void fillPage(bool arcOn, bool standard, bool blockSignals);
    QList<QLineEdit*> arcFields() const;

    QButtonGroup* m_pageGroup = nullptr;
    QList<QLineEdit*> m_fields;
    QMap<QLineEdit*, std::pair<int, int>> m_intRanges;
    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
    QMap<QLineEdit*, std::pair<double, double>> m_doubleRanges;
};
