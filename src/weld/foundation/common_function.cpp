#include "foundation/common_function.h"

#include "foundation/script_number.h"

namespace tesk::velk_scope {

QString CommonFunction::waypointPoseToQString(QVector<double> pose)
{
    if (pose.size() != 6)
        return QStringLiteral("this is not a waypoint!");
    std::string text;
    text.reserve(6 * 20);
    ScriptNumber::appendList(text, std::vector<double>(pose.begin(), pose.end()), 15);
    return QString::fromLatin1(text.data(), int(text.size()));
}

} // namespace tesk::velk_scope
