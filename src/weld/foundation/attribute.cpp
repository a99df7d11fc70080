#include "foundation/attribute.h"

#include <QDebug>
#include <QString>

namespace tesk::velk_scope {

void warnStoredKindDiffers(const std::string& key, const char* kind)
{
    qWarning().noquote() << "{weld} stored key" << QStringLiteral("'%1'").arg(QString::fromStdString(key))
                         << "does not hold a" << kind << "as it should: its default is used";
}

} // namespace tesk::velk_scope
