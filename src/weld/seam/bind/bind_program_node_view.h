#pragma once

#include "program_common/node_screen.h"

#include <velk_scope/move_node.h>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QPixmap;
class BindProgramNodeContribution;
class MoveFieldKeyboards;
class SeamThumbnail;
namespace Ui {
class BindProgramNodeView;
}

// The screen of a bind point: its name, teaching and moving to the point,
// the robot picture, MoveJ or MoveL with its speed, acceleration and stop or
// blend radius in the host's units, and "+ Bind" after it.
class BindProgramNodeView : public NodeScreen<Ui::BindProgramNodeView, BindProgramNodeContribution>
{
    Q_OBJECT

public:
    BindProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);
    ~BindProgramNodeView() override;

    void openView();

    void updatePixmap();
    void updatePixmap(const QPixmap* picture);
    void updateUiSelect();
    void updateMoveData();
    void updateMoveDataUnit();
    void updateMovetoEnabled();
    void updateRdoStopSelect();
    void updateRdoBlendSelect();
    void updateRdoSpeedSelect();
    void updateCmbWaypointsItem();

private slots:
    void on_pbn_moveJ_clicked();
    void on_pbn_moveL_clicked();
    void on_rdo_stop_clicked();
    void on_rdo_blend_clicked();
    void on_rdo_own_clicked();
    void on_le_speed_textChanged(const QString& text);
    void on_le_acceleration_textChanged(const QString& text);
    void on_le_blend_radius_textChanged(const QString& text);
    void on_pbn_edit_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_pbn_moveL_to_point_clicked();
    void on_pbn_newbind_point_clicked();

private:
    void buildForm() override;
    void keyboardHandle();
    void areaOfSetButtonGroup();
    void styleHandle();
    void chooseMoveType(tesk::velk_scope::MoveNode::ConfigType type);
    bool isLinear() const;

    std::unique_ptr<MoveFieldKeyboards> m_keyboards;
    SeamThumbnail* m_thumbnail = nullptr;
    QButtonGroup* m_moveTypeGroup = nullptr;
    QButtonGroup* m_stopBlendGroup = nullptr;
    QButtonGroup* m_speedGroup = nullptr;
};
