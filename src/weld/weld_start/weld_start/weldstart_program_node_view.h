#pragma once

#include "program_common/node_screen.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class MoveFieldKeyboards;
class QButtonGroup;
class QPixmap;
class Ui_WeldStartProgramNodeView;
class WeldStartProgramNodeContribution;

// The screen of a weld start: teach the arc-start point and move back to it,
// rename the node, set the approach move's speed and acceleration, pick the
// process row of the arc start and add seam segments. It keeps no setting of
// its own: every refresh reads the node, every edit goes through the node's
// recorded setters.
class WeldStartProgramNodeView : public NodeScreen<Ui_WeldStartProgramNodeView, WeldStartProgramNodeContribution>
{
    Q_OBJECT

public:
    WeldStartProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~WeldStartProgramNodeView() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void openView();

    void updatePixmap(QPixmap* pixmap);
    void updatePixmap();
    void updateTrackImage(const short& trackType);
    unsigned int getCraftSelectId() const;

    void updateMoveData();
    void updateMoveDataUnit();
    void updateMovetoEnabled();
    void updateRdoTimeSelect();
    void updateRdoSpeedSelect();
    void updateChkWhethereToArc();
    void updateFrmMoveTypeSelect();
    void updateCmbWeldTrackSelect();
    void updateCmbWaypointItem();
    void updateCmbCraftId();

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
    void buildForm() override;
    void keyboardHandle();
    void areaOfSetButtonGroup();
    void styleHandle();
    // Whether the move fields show a linear (tool) or a joint approach;
    // nothing while neither is chosen.
    std::optional<bool> shownMoveIsLinear() const;
    void storeMoveValue(const QString& text, bool speed);
    void setTrackButtonText(int trackType);

    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    QButtonGroup* m_moveTypeGroup = nullptr;
    QButtonGroup* m_speedChoiceGroup = nullptr;
};
