#pragma once

#include <memory>

#include "program_common/point_screen.h"

// The point screen of a node that moves like a host waypoint (transition
// and spot points): its stop/blend and speed radios sit in button groups
// with the ids the host's waypoint uses (stop 0, blend 2, speed 2), and its
// form connects the move fields, teaching and move-to by these slot names.
class WaypointScreen : public PointScreen
{
    Q_OBJECT

public slots:
    void slotUpdateBlendType(const int& id);
    void slotUpdateMotionType(const int& id);
    void on_pbn_edit_point_clicked();
    void on_pbn_moveJ_to_point_clicked();
    void on_pbn_moveL_to_point_clicked();
    void on_le_blend_radius_textChanged(const QString& text);
    void on_le_speed_textChanged(const QString& text);
    void on_le_acceleration_textChanged(const QString& text);

protected:
    WaypointScreen(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent);
};
