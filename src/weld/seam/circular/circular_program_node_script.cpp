// The circular segment's lines of the robot script: tool offset, path mode,
// its two points, the arc or the full circle, the controller's weaving
// around them, and the strike or end of the arc where the weld start's seam
// plan puts them.

#include <QDebug>

#include "foundation/script_number.h"
#include "installation/weld_installation_node.h"
#include "program_common/arc_owner.h"
#include "program_common/point_move_script.h"
#include "program_common/weld_root_poses.h"
#include "seam/circular/circular_program_node_contribution.h"
#include "seam/seam_arc_end_script.h"
#include "seam/seam_arc_restart_script.h"
#include "seam/seam_plan.h"
#include "seam/seam_weave_block.h"

using namespace weld_common_datatype::welder_move;
using CraftParam = weld_common_datatype::weld_node_management::CraftParam;

// Writes the script lines of one circular segment, from a possible arc strike to a possible arc
// end. generateScript asks the seam plan whether the arc starts or stops here, then sends the
// motion either straight to normalMoveScript or through moveWeaveScript, which wraps the same
// motion in a weave. normalMoveScript sets the tool offset and path mode, assigns both points to
// script variables and only then writes the circle moves that use them. The blend and time helpers
// return 0 for an option that is not chosen.
WeldCircularType CircularProgramNodeContribution::circleType() const
{
    return fullCircleType ? FULL_CIRCLE : CIRCULAR_ARC;
}

void CircularProgramNodeContribution::generateScript(Writer writer)
{
    const auto start = m_node.above<ArcOwner>();
    if (!isSuppress) {
        if (!start) {
            qWarning() << "Circular segment" << QString::fromStdString(getTitle())
                       << "writes no move: it stands outside a weld start";
        } else {
            // A negative process ID means no process row is chosen: whatever the row then holds is
            // ignored, the weave becomes NO_WEAVE and the plain move runs at the weld start's own
            // speed.
            const bool hasRow = start->obtainWeldingProcessID() >= 0;
            const CraftParam row = start->obtainWeldingProcessParameterInformation();
            const int weave = hasRow ? int(row.craft_weave) : int(NO_WEAVE);
            const auto plan = SeamPlan::above(m_node);
            const auto own = m_node.treeNode();
            // The strike must come before the motion lines and the arc end after them, or part of
            // the seam would run without an arc.
            if (plan->strikesBefore(own.get()))
                SeamArcRestartScript::write(writer, m_node, weldType());
            if (weave == SINE_WEAVE || weave == CIRCLE_WEAVE)
                moveWeaveScript(writer, static_cast<WeaveType>(weave), row);
            else
                normalMoveScript(circleType(), writer);
            if (plan->endsAfter(own.get())) {
                writer->appendLine("speedFractionCritical(false)");
                weldEndScript(writer);
            }
        }
    }
    // Children are written even when the segment is suppressed or stands outside a weld start.
    writer->writeChildren();
}

void CircularProgramNodeContribution::normalMoveScript(WeldCircularType type, Writer writer)
{
    const auto root = m_node.weldRoot();
    const auto start = m_node.above<ArcOwner>();
    // generateScript has already checked the weld start, but the root is looked up only here; it
    // supplies both the tool offset and the running poses.
    if (!root || !start) {
        qWarning() << "Circular segment" << QString::fromStdString(getTitle())
                   << "writes no move: no weld start and weld program root above it";
        return;
    }
    writer->appendLine(PointMoveScript::tcpOffsetLine(root->getRealTcpOffset()).toStdString());
    // The fixed mode wins if both flags are set; with neither, no mode line is written and the
    // controller keeps the mode it has.
    if (fixCircleType)
        writer->appendLine("setCirclePathMode(1)");
    else if (unconstrainedCircleType)
        writer->appendLine("setCirclePathMode(0)");

    const QString base = m_identity.scriptVariableBase();
    const QString via = base + "_via_p";
    const QString end = base + "_end_p";
    writer->appendLine(PointMoveScript::assignmentLine(via, viaPose).toStdString());
    writer->appendLine(PointMoveScript::assignmentLine(end, endPose).toStdString());

    double speed = start->linearSpeed();
    const int processId = start->obtainWeldingProcessID();
    if (processId >= 0) {
        const auto install = getInstall();
        const auto row = install ? install->processRow(processId) : std::nullopt;
        if (!row) {
            // Never weld at speed 0: the weld start reports the missing row.
            qWarning() << "Circular segment" << QString::fromStdString(getTitle())
                       << "writes no move: the installation holds no process row" << processId;
            return;
        }
        // The row's speed is divided by 1000 for the move, so a craft_speed of 8 gives 0.008; it
        // replaces the weld start's linear speed.
        speed = row->craft_speed / 1000.0;
    }
    // These calls get the variable names, not the stored numbers, so the two assignments above
    // must already be in the script.
    const QString P1 = root->getRunningPose(QString::fromStdString(firstPointInverseSolutionOfCoordinateSystem), via);
    const QString P2 = root->getRunningPose(QString::fromStdString(secondPointInverseSolutionOfCoordinateSystem), end);
    const double blend = getBlendRadius(circleBlendType);
    const double time = getMotionTime(motionType);
    const QString circle = QString("moveCircle(%1, %2, %3, %4, %5, %6);")
                               .arg(P1, P2, ScriptNumber::qText(1.2), ScriptNumber::qText(speed),
                                   ScriptNumber::qText(blend), ScriptNumber::qText(time));
    if (type == CIRCULAR_ARC) {
        writer->appendLine(circle.toStdString());
    } else if (type == FULL_CIRCLE) {
        // One moveCircle draws an arc from the current pose through P1 to P2, so a full circle
        // takes two. The start pose is read before the first arc, since afterwards the target
        // would be P2. The second arc then runs through the calculated fourth point back to that
        // start. The do block keeps both local names out of the rest of the script.
        const QString first = base + "_first_node_p";
        const QString fourth = base + "_fourth_node_p";
        writer->appendLine("do");
        writer->increaseIndent();
        writer->appendLine(QString("local %1 = getTargetTcpPose()").arg(first).toStdString());
        writer->appendLine(QString("local %1 = {}").arg(fourth).toStdString());
        writer->appendLine(
            QString("%1 = calculateCircleFourthPoint(%2,%3,%4,1)").arg(fourth, first, P1, P2).toStdString());
        writer->appendLine(circle.toStdString());
        // The closing arc takes the same speed and blend, but its time is 0: a set motion time
        // applies to the first arc only.
        writer->appendLine(QString("moveCircle(%1,%2,%3,%4,%5,%6)")
                               .arg(fourth, first, ScriptNumber::qText(1.2), ScriptNumber::qText(speed),
                                   ScriptNumber::qText(blend), ScriptNumber::qText(0))
                               .toStdString());
        writer->decreaseIndent();
        writer->appendLine("end");
    }
}

void CircularProgramNodeContribution::moveWeaveScript(Writer writer, WeaveType weaveType, CraftParam row)
{
    if (weaveType != SINE_WEAVE && weaveType != CIRCLE_WEAVE)
        return;
    const auto install = getInstall();
    // No plain move is tried here: a weave comes only from a process row, and without the
    // installation normalMoveScript could not read that row's speed either.
    if (!install) {
        qWarning() << "Circular segment" << QString::fromStdString(getTitle())
                   << "writes no weave: the host has no welding installation";
        return;
    }
    const std::string kind = weaveType == SINE_WEAVE ? "SINE" : "SPIRAL";
    const std::string declaration = install->getWeaveScript(row, kind);
    if (declaration.empty()) {
        // weaveStart on an undeclared variable would stop the program mid-seam.
        normalMoveScript(circleType(), writer);
        return;
    }
    SeamWeaveBlock::write(writer, declaration, kind, [&] { normalMoveScript(circleType(), writer); });
}

int CircularProgramNodeContribution::weldType()
{
    // Any welding type but the laser is taken for arc welding; -1 without an
    // installation welds nothing.
    const auto install = getInstall();
    if (!install)
        return -1;
    return int(install->weldTypeIndex) == weld_common_datatype::welder::LASER_WELDING
        ? weld_common_datatype::welder::LASER_WELDING
        : weld_common_datatype::welder::ARC_WELDING;
}

void CircularProgramNodeContribution::weldEndScript(Writer writer)
{
    SeamArcEndScript::write(writer, m_node, weldType());
}

// Type 1 is blending, with the stored millimetres turned into metres: 5 gives 0.005. Other types
// give 0.
double CircularProgramNodeContribution::getBlendRadius(const short& type)
{
    return type == 1 ? double(blendRadius) / 1000.0 : 0.0;
}

double CircularProgramNodeContribution::getMotionTime(const short& type)
{
    return type == 2 ? double(motionTime) : 0.0;
}

double CircularProgramNodeContribution::getCartesianAcceleration(const short& type)
{
    return type == 1 || type == 2 ? double(cartesianAcceleration) : 0.0;
}

bool CircularProgramNodeContribution::isZero(double value)
{
    return SeamArcEndScript::isZero(value);
}
