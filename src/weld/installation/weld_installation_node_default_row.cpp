// The default process row ("defaultId") as the program nodes take it. The
// arc and the laser table share the key, and a row can be deleted after it
// was marked: a new weld start that took such an id would strike with a row
// the installation does not hold, stay undefined, and have every torch
// press teach its point again. It takes no row instead, and the stored key
// is left as it is, so the row is the default again where it is held.

#include <QDebug>
#include <QString>

#include "installation/weld_installation_node.h"

int WeldInstallationNode::defaultRowForNewNodes()
{
    const int id = defaultId;
    return id >= 0 && processRow(id) ? id : -1;
}

void WeldInstallationNode::checkDefaultRow()
{
    const int id = defaultId;
    if (id < 0 || processRow(id))
        return;
    qWarning().noquote() << QStringLiteral("{weld} installation key 'defaultId' names process row %1, which the %2 "
                                           "table does not hold: a new weld start takes no row until a default "
                                           "row is marked")
                                .arg(id)
                                .arg(int(weldTypeIndex) == 1 ? QStringLiteral("laser") : QStringLiteral("arc"));
}
