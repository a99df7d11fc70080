#pragma once

#include <velk_scope/contribution_provider.h>
#include <velk_scope/keyboard_manager.h>
#include <velk_scope/program_node_contribution.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class MultiWeldProgramNodeContribution;
class Ui_MultiWeldProgramNodeView;

// The screen of a multi-layer pass: choose a bead, teach its start point and
// move back to it, set the speed of the moves between beads and choose the
// process row of the beads' arc start.
class MultiWeldProgramNodeView : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT

public:
    MultiWeldProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~MultiWeldProgramNodeView() override;

    void buildUi(long parent,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;
    void openView();
    MultiWeldProgramNodeContribution* contribution() const;

    void updateCurrentNodeLayers(const short& layers);
    void updateCmbCurrentLayersWeldbead(const short& index);
    void updateAllStartPositionStatus(const std::vector<bool>& status, const int& index);
    void updateMultiWeldTransitionSpeed(const double& speed);
    void updateRdocraft();
    void updateCmbCraftId();

private slots:
    void on_pbn_edit_waypoint_clicked();
    void on_pbn_moveL_to_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_cmb_current_layers_weldbead_currentIndexChanged(int index);
    void on_le_speed_textChanged(const QString& text);
    void on_rdo_techology_clicked(bool checked);
    void on_cmb_technology_currentIndexChanged(const QString& text);

private:
    void keyboardHandle();
    void styleHandle();
    int unitType() const;
    // The chosen bead's start point, when the bead has been taught.
    bool taughtBead(std::vector<double>* pose, std::vector<double>* joints) const;

    std::unique_ptr<Ui_MultiWeldProgramNodeView> ui;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
};
