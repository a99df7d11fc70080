/*
 * Turns a pose into script text by handing ScriptPoseText a std::vector copy of it.
 */
#include "foundation/common_function.h"

#include <vector>

#include "foundation/script_pose_text.h"

namespace tesk::velk_scope {

QString CommonFunction::waypointPoseToQString(QVector<double> pose)
{
    return ScriptPoseText::waypoint(std::vector<double>(pose.begin(), pose.end()));
}

} // namespace tesk::velk_scope
