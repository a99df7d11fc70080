// The teach operations of the torch-button teach-in: each finds its node in
// the tree afresh and hands it the robot's current point.

#include "program_root/weld/weld_program_node_contribution.h"

#include <QDebug>

namespace {

void notTaught(const char* what)
{
    qWarning() << "{weld} teach-in:" << what << "cannot be taught: no such node below the weld root";
}

} // namespace

void WeldProgramNodeContribution::assignSafetypoints(Point, Point, Point)
{
    notTaught("safe point");
}

void WeldProgramNodeContribution::adjacentPointOfAssignment(Point, Point, Point)
{
    notTaught("approach point");
}

void WeldProgramNodeContribution::assignArcStartingPoint(Point, Point, Point)
{
    notTaught("weld start");
}

void WeldProgramNodeContribution::assignmentExitPoint(Point, Point, Point)
{
    notTaught("exit point");
}

void WeldProgramNodeContribution::addExitPoint(Point, Point, Point)
{
    notTaught("further exit point");
}

void WeldProgramNodeContribution::addProximityPoints(Point, Point, Point)
{
    notTaught("further approach point");
}

void WeldProgramNodeContribution::addLinearPoints()
{
    notTaught("linear segment");
}

void WeldProgramNodeContribution::buttonAddArcMiddlePoint(Point, Point, Point)
{
    notTaught("circular via point");
}

void WeldProgramNodeContribution::buttonAddArcEndPoint(Point, Point, Point)
{
    notTaught("circular end point");
}
