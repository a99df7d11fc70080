#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "program_common/screen_field_table.h"

// What a taught-point screen shows of its node and how it edits it,
// declared once by each screen. Every function is called only while a node
// is shown. A part left empty is a part the screen does not have (no
// stop/blend choice, no move-type buttons); the widgets it would bind are
// then not looked for.
struct PointScreenFields
{
    // The robot's position when the point was taught; `defined` false
    // while it is not.
    struct TaughtPoint
    {
        bool defined = false;
        std::vector<double> joints;
        std::vector<double> pose;
    };

    std::function<bool()> nodeShown;

    // The number fields: speed, acceleration, blend radius and the screen's own.
    ScreenFieldTable numbers;

    // Whether the shown move is linear; empty: always linear, and the
    // screen has no move-type buttons (pbn_moveJ, pbn_moveL).
    std::function<bool()> isLinear;
    std::function<void(bool linear)> chooseMoveType;

    // The speed choice (the speed radio): the node moves at its own speed
    // and acceleration while it is on.
    std::function<bool()> ownSpeed;
    std::function<void()> chooseOwnSpeed;

    // Stop at the point or blend past it; empty where the screen has no
    // such choice (rdo_stop, rdo_blend, frm_blend_radius).
    std::function<bool()> blends;
    std::function<void(bool blend)> chooseBlend;

    // The point: teaching, where move-to takes the robot, its name.
    std::function<TaughtPoint()> taughtPoint;
    std::function<void(
        const std::vector<double>& pose, const std::vector<double>& joints, const std::vector<double>& tcpOffset)>
        teach;
    std::function<bool(bool linear)> canMoveTo;
    // Empty when the point cannot be reached now (then nothing moves).
    std::function<std::vector<double>()> runningJoints;
    std::function<std::vector<double>()> runningPose;
    std::function<QStringList()> siblingTitles;
    std::function<void(const std::string& name)> rename;

    // Object names where the forms differ; an empty name is a widget the
    // form does not have (a screen without a name list or robot picture).
    QString teachButton = QStringLiteral("pbn_edit_point");
    QString pictureFrame = QStringLiteral("wd_render_thumbnail");
    QString renameButton = QStringLiteral("pbn_icon");
    QString speedChoice = QStringLiteral("rdo_own");
    QString accelerationFrame = QStringLiteral("frm_joint_acceleration");
    QString nameList = QStringLiteral("cmb_waypoints");
    QString moveLButton = QStringLiteral("pbn_moveL_to_point");
};
