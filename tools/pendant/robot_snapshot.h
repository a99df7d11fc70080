#pragma once

#include <QMetaType>
#include <QString>
#include <vector>

// The controller's view of the robot at one moment: TCP pose and offset as
// x, y, z (m), rx, ry, rz (rad), joint angles in radians. `error` is set when
// the controller could not be read; the vectors are then empty.
struct RobotSnapshot
{
    std::vector<double> pose;
    std::vector<double> jointPositions;
    std::vector<double> tcpOffset;
    QString error;

    bool isValid() const { return error.isEmpty() && pose.size() == 6 && jointPositions.size() == 6; }
};

Q_DECLARE_METATYPE(RobotSnapshot)
