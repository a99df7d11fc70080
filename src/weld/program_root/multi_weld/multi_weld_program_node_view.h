#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "program_common/point_screen.h"

class MultiWeldProgramNodeContribution;
class Ui_MultiWeldProgramNodeView;

// The screen of a multi-layer pass: the point screen (teaching, MoveL and
// MoveJ to the point, the speed field) for the start point of whichever bead
// is chosen, and what is the pass's own: the bead choice with the layer
// count and the process row of the beads' arc start. The speed is that of
// the moves between beads.
class MultiWeldProgramNodeView : public PointScreen
{
    Q_OBJECT

public:
    MultiWeldProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~MultiWeldProgramNodeView() override;

    // The shown node; null when none is shown (then nothing happens).
    MultiWeldProgramNodeContribution* contribution() const;

    void openView() override;

    void updateCurrentNodeLayers(const short& layers);
    void updateCmbCurrentLayersWeldbead(const short& index);
    void updateAllStartPositionStatus(const std::vector<bool>& status, const int& index);
    void updateMultiWeldTransitionSpeed(const double& speed);
    void updateRdocraft();
    void updateCmbCraftId();

protected:
    void setupForm() override;
    PointScreenFields declareFields() override;
    void styleForm() override;

private slots:
    void on_pbn_edit_waypoint_clicked();
    void on_pbn_moveL_to_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_cmb_current_layers_weldbead_currentIndexChanged(int index);
    void on_le_speed_textChanged(const QString& text);
    void on_rdo_techology_clicked(bool checked);
    void on_cmb_technology_currentIndexChanged(const QString& text);

private:
    // The chosen bead's start point, when the bead has been taught; its
    // pose and joints otherwise empty.
    PointScreenFields::TaughtPoint chosenBead() const;

    std::unique_ptr<Ui_MultiWeldProgramNodeView> m_ui;
};
