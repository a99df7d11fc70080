#pragma once

#include <memory>
#include <string>

#include <QList>
#include <QString>
#include <QWidget>

#include <velk_scope/contribution_provider.h>
#include <velk_scope/keyboard_manager.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

#include "foundation/weld_common_datatype.h"

class QButtonGroup;
class QPixmap;
class SpotProgramNodeContribution;
namespace Ui {
class SpotProgramNodeView;
}

// The screen of a spot point, in two tabs: the point (robot picture, name
// among the sibling spot points, teaching, move-to, adding a spot or a
// transition point, stop or blend, speed and acceleration of the linear
// move) and the spot values (the project's standard values or the point's
// own, arc or laser by the installation's welding type). It keeps no
// values: every refresh reads the shown node, every edit is one call on it.
class SpotProgramNodeView : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT

public:
    SpotProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~SpotProgramNodeView() override;

    void buildUi(long parentWidget,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Refreshes every widget from the shown node. Before buildUi, and
    // without a shown node, nothing happens.
    void openView();
    void updatePixmap(QPixmap* picture);
    SpotProgramNodeContribution* contribution() const;

    void updateBlendType(const std::string& type);
    void updateMotionTime(const double& time);
    void updateMotionType(const std::string& type);
    void updateBlendRadius(const double& radius);
    void updateNodeReachable(const bool& reachable);
    void updateCartesianSpeed(const double& speed);
    void updateStackedWidgetSelect(const int& index);
    void updateCartesianAcceleration(const double& acceleration);
    void updateCmbWaypointsItem(const std::string& title, const QList<QString>& names);
    void updateInterfaceParameters();
    void updateSpotParamsWidget(int weldType);

public slots:
    void slotUpdateStackedWidgetSelect(const int& id);
    void slotUpdateMotionType(const int& id);
    void slotUpdateBlendType(const int& id);
    void on_le_speed_textChanged(const QString& text);
    void on_le_acceleration_textChanged(const QString& text);
    void on_le_blend_radius_textChanged(const QString& text);
    void on_le_artsen_spot_current_textChanged(const QString& text);
    void on_le_artsen_spot_voltage_textChanged(const QString& text);
    void on_le_artsen_spot_time_textChanged(const QString& text);
    void on_le_laser_peak_power_textChanged(const QString& text);
    void on_le_laser_scanning_frequency_textChanged(const QString& text);
    void on_le_laser_spot_time_textChanged(const QString& text);
    void on_chk_spot_standard_param_clicked(bool checked);
    void on_pbn_edit_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_pbn_moveL_to_point_clicked();
    void on_pbn_add_spot_clicked();
    void on_pbn_add_new_node_clicked();

private:
    void keyboardHandle();
    void exclusiveComponentsHandle();
    void styleHandle();
    int unitType() const;

    std::unique_ptr<Ui::SpotProgramNodeView> m_ui;
    QButtonGroup* m_functionGroup = nullptr;
    QButtonGroup* m_motionGroup = nullptr;
    QButtonGroup* m_blendGroup = nullptr;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    bool m_built = false;
};
