#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include <velk_scope/contribution_provider.h>
#include <velk_scope/keyboard_manager.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

#include "foundation/weld_common_datatype.h"

class SpotWeldProjectProgramNodeContribution;
namespace Ui {
class SpotWeldProjectProgramNodeView;
}

// The screen of a spot-weld project: its name and the standard spot values
// its spot points use, arc or laser by the installation's welding type. The
// values are shown and stored as the welder takes them, without units to
// convert.
class SpotWeldProjectProgramNodeView : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT

public:
    using WelderType = weld_common_datatype::welder::WelderType;

    SpotWeldProjectProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~SpotWeldProjectProgramNodeView() override;

    void buildUi(long parentWidget,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;

    // Fills the screen from the shown project. Before buildUi, and without a
    // shown project, nothing happens.
    void openView();
    SpotWeldProjectProgramNodeContribution* contribution() const;

    void updateSpotTime(WelderType type, const double& value);
    void updateSpotParamsWidget(WelderType type);
    void updateSpotCurrent(const double& value);
    void updateSpotVoltage(const double& value);
    void updateSpotPeakPower(const double& value);
    void updateSpotScanningFrequence(const double& value);
    void updateNodeNameShow(const std::string& name);

public slots:
    void on_le_standard_spot_current_textChanged(const QString& text);
    void on_le_standard_spot_voltage_textChanged(const QString& text);
    void on_le_standard_spot_time_textChanged(const QString& text);
    void on_le_standard_laser_spot_peak_power_textChanged(const QString& text);
    void on_le_standard_laser_spot_scan_frequence_textChanged(const QString& text);
    void on_le_standard_laser_spot_time_textChanged(const QString& text);

private:
    void styleHandle();
    void keyboardHandle();

    std::unique_ptr<Ui::SpotWeldProjectProgramNodeView> m_ui;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    bool m_built = false;
};
