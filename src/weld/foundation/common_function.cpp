#include "foundation/common_function.h"

#include <QStringList>

namespace tesk::velk_scope {

QString CommonFunction::waypointPoseToQString(QVector<double> pose)
{
    if (pose.size() != 6)
        return QStringLiteral("this is not a waypoint!");
    QStringList values;
    for (const double value : pose)
        values.append(QString::number(value, 'g', 15));
    return QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace tesk::velk_scope
