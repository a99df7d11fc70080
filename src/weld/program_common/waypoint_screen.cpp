/*
 * Forwards the form's radio ids, button clicks and edited texts to handlers inherited from
 * PointScreen, and keeps no state of its own.
 */
#include "program_common/waypoint_screen.h"

WaypointScreen::WaypointScreen(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
    : PointScreen(std::move(api), parent)
{ }

void WaypointScreen::slotUpdateBlendType(const int& id)
{
    // Id 0 picks stop and id 2 picks blend; another id, such as 1, changes nothing here.
    if (id == 0)
        stopChosen();
    else if (id == 2)
        blendChosen();
}

void WaypointScreen::slotUpdateMotionType(const int& id)
{
    // Only the node's own speed is acted on; other ids are ignored.
    if (id == 2)
        ownSpeedChosen();
}

void WaypointScreen::on_pbn_edit_point_clicked()
{
    teachPoint();
}

void WaypointScreen::on_pbn_moveJ_to_point_clicked()
{
    moveJToPoint();
}

void WaypointScreen::on_pbn_moveL_to_point_clicked()
{
    moveLToPoint();
}

void WaypointScreen::on_le_blend_radius_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_blend_radius"), text);
}

void WaypointScreen::on_le_speed_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_speed"), text);
}

void WaypointScreen::on_le_acceleration_textChanged(const QString& text)
{
    fieldEdited(QStringLiteral("le_acceleration"), text);
}
