#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "program_common/node_screen.h"

class MultiWeldProgramNodeContribution;
class Ui_MultiWeldProgramNodeView;

// The screen of a multi-layer pass: choose a bead, teach its start point and
// move back to it, set the speed of the moves between beads and choose the
// process row of the beads' arc start.
class MultiWeldProgramNodeView : public NodeScreen<Ui_MultiWeldProgramNodeView, MultiWeldProgramNodeContribution>
{
    Q_OBJECT

public:
    MultiWeldProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~MultiWeldProgramNodeView() override;

    void openView();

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
    void buildForm() override;
    void keyboardHandle();
    void styleHandle();
    // The chosen bead's start point, when the bead has been taught.
    bool taughtBead(std::vector<double>* pose, std::vector<double>* joints) const;
};
