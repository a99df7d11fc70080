#pragma once

#include <memory>

#include "foundation/weld_common_datatype.h"
#include "program_common/waypoint_screen.h"

class QButtonGroup;
class SpotProgramNodeContribution;
namespace Ui {
class SpotProgramNodeView;
}

// The screen of a spot point, in two tabs: the point (the point screen of a
// linear move with its stop/blend choice, and adding a spot or a transition
// point) and the spot values (the project's standard values or the point's
// own, arc or laser by the installation's welding type).
class SpotProgramNodeView : public WaypointScreen
{
    Q_OBJECT

public:
    SpotProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~SpotProgramNodeView() override;

    // Refreshes every widget from the shown node, both tabs.
    void openView() override;
    SpotProgramNodeContribution* contribution() const;

    // Shows the spot values the point will weld with; records nothing.
    void updateInterfaceParameters();

public slots:
    void slotUpdateStackedWidgetSelect(const int& id);
    void on_le_artsen_spot_current_textChanged(const QString& text);
    void on_le_artsen_spot_voltage_textChanged(const QString& text);
    void on_le_artsen_spot_time_textChanged(const QString& text);
    void on_le_laser_peak_power_textChanged(const QString& text);
    void on_le_laser_scanning_frequency_textChanged(const QString& text);
    void on_le_laser_spot_time_textChanged(const QString& text);
    void on_chk_spot_standard_param_clicked(bool checked);
    void on_pbn_add_spot_clicked();
    void on_pbn_add_new_node_clicked();

protected:
    void setupForm() override;
    PointScreenFields declareFields() override;
    void styleForm() override;

private:
    using WelderType = weld_common_datatype::welder::WelderType;

    void declareSpotValues(ScreenFieldTable& numbers);
    // The installation's welding type (arc 0, laser 1); -1 without one.
    int weldTypeInForce() const;
    void showTab(int index);
    void enableOwnValues(bool own);

    std::unique_ptr<Ui::SpotProgramNodeView> m_ui;
};
