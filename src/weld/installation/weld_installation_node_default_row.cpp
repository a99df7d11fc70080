// The default process row ("defaultId") as the program nodes take it. The
// arc and the laser table share the key, and a row can be deleted after it
// was marked. A new weld start takes the id all the same and waits for a
// row the table holds: it strikes with no row the user did not choose, so
// a seam the user meant to weld never runs to its end without an arc. The
// stored key is left as it is, so the row is the default again where it is
// held.

#include <QDebug>
#include <QString>

#include "installation/weld_installation_node.h"

std::string WeldInstallationNode::unusableProcessRow(int id)
{
    // A row stored under a negative id is shown in the table but found by
    // no node: saying the table lacks it would send the user looking for a
    // row that is there.
    if (id < 0)
        return "process row " + std::to_string(id) + ", whose id is below 0";
    return "process row " + std::to_string(id) + ", which the " + (int(weldTypeIndex) == 1 ? "laser" : "arc")
        + " table does not hold";
}

std::string WeldInstallationNode::defaultRowWarning()
{
    const int id = defaultId;
    if (id < 0 || processRow(id))
        return std::string();
    return "installation key 'defaultId' names " + unusableProcessRow(id)
        + ": a new weld start waits for a row of that table, and the program does not run until it has one";
}

void WeldInstallationNode::checkDefaultRow()
{
    if (const std::string warning = defaultRowWarning(); !warning.empty())
        qWarning().noquote() << "{weld}" << QString::fromStdString(warning);
}
