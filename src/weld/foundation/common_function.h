#pragma once

#include <QString>
#include <QVector>

namespace tesk::velk_scope {

// Script text of shared values.
class CommonFunction
{
public:
    CommonFunction() = delete;

    // Six pose values as a script list literal, "{x,y,z,rx,ry,rz}", each with
    // up to 15 significant digits; any other length gives "this is not a waypoint!".
    static QString waypointPoseToQString(QVector<double> pose);
};

} // namespace tesk::velk_scope
