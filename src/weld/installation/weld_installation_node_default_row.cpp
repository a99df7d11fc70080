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

namespace {

// What "defaultId" holds while no row is marked as the default.
constexpr int kNoDefaultRow = -1;

} // namespace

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
    if (id == kNoDefaultRow || processRow(id))
        return std::string();
    // A new weld start does not take an id below 0: it waits for a row
    // chosen on its screen.
    if (id < 0)
        return "installation key 'defaultId' names " + unusableProcessRow(id)
            + ": no node can use it, so a new weld start waits for a row chosen on its screen and a spot through "
              "weld_agent is refused; mark a row of the table as the default";
    return "installation key 'defaultId' names " + unusableProcessRow(id)
        + ": a new weld start waits for a row of that table, and the program does not run until it has one";
}

void WeldInstallationNode::checkDefaultRow()
{
    if (const std::string warning = defaultRowWarning(); !warning.empty())
        qWarning().noquote() << "{weld}" << QString::fromStdString(warning);
}
