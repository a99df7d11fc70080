#pragma once

#include <QWidget>
#include <memory>

#include <velk_scope/contribution_provider.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

#include "program_common/screen_field_table.h"

class MoveFieldKeyboards;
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
    SpotWeldProjectProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~SpotWeldProjectProgramNodeView() override;

    void buildUi(long parentWidget,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;

    // Fills the screen from the shown project. Before buildUi, and without a
    // shown project, nothing happens.
    void openView();
    SpotWeldProjectProgramNodeContribution* contribution() const;
    // The object names the screen's fields name that its form lacks.
    QStringList missingWidgets() const { return m_fields.missingOn(this); }

public slots:
    void on_le_standard_spot_current_textChanged(const QString& text);
    void on_le_standard_spot_voltage_textChanged(const QString& text);
    void on_le_standard_spot_time_textChanged(const QString& text);
    void on_le_standard_laser_spot_peak_power_textChanged(const QString& text);
    void on_le_standard_laser_spot_scan_frequence_textChanged(const QString& text);
    void on_le_standard_laser_spot_time_textChanged(const QString& text);

private:
    void declareFields();
    void styleHandle();
    void registerRename();

    std::unique_ptr<Ui::SpotWeldProjectProgramNodeView> m_ui;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    ScreenFieldTable m_fields;
    bool m_built = false;
};
