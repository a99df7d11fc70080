#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "program_common/point_screen.h"

class QButtonGroup;
class Ui_WeldStartProgramNodeView;
class WeldStartProgramNodeContribution;

// The screen of a weld start: the point screen for the arc-start point
// (teach it and move back to it, rename the node, the approach move's speed
// and acceleration) with what is the weld start's own: the process row of
// the arc start, striking the arc, and adding seam segments. It keeps no
// setting of its own: every refresh reads the node, every edit goes
// through the node's recorded setters.
class WeldStartProgramNodeView : public PointScreen
{
    Q_OBJECT

public:
    WeldStartProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~WeldStartProgramNodeView() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The shown node; null when none is shown (then nothing happens).
    WeldStartProgramNodeContribution* contribution() const;
    void openView() override;

    void updateTrackImage(const short& trackType);
    // The chosen process row; 0 for none (and before the screen is built).
    unsigned int getCraftSelectId() const;

protected:
    void setupForm() override;
    PointScreenFields declareFields() override;
    void styleForm() override;

private slots:
    void on_rdo_own_clicked();
    void on_pbn_moveL_clicked();
    void on_pbn_moveJ_clicked();
    void on_pbn_add_track_clicked();
    void on_pbn_edit_point_clicked();
    void on_pbn_weld_track_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_chk_whethere_to_arc_clicked(bool checked);
    void on_le_speed_textChanged(const QString& text);
    void on_cmb_track_type_currentIndexChanged(int index);
    void on_le_acceleration_textChanged(const QString& text);
    void on_pbn_add_linear_clicked();
    void on_pbn_add_circular_clicked();
    void on_cmb_craft_id_currentIndexChanged(const QString& text);

private:
    void updateChkWhethereToArc();
    void updateFrmMoveTypeSelect();
    void updateCmbWeldTrackSelect();
    void updateCmbCraftId();
    // Says, under the row list, that the node waits for a row its table
    // holds; hidden otherwise.
    void updateRowWarning();
    void setTrackButtonText(int trackType);
    // The titles of the weld starts of the node's weld pattern.
    QStringList weldStartTitles() const;
    // Stores a speed or acceleration for the move type the node edits;
    // nothing while it has none.
    void storeMoveValue(double value, bool speed);

    std::unique_ptr<Ui_WeldStartProgramNodeView> m_ui;
    QButtonGroup* m_pageGroup = nullptr;
};
