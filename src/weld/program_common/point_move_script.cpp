/*
 * Builds the script lines for a move to one point and writes them as a block. writePoint goes
 * through the pointLines that asks the weld root for the tool offset and the pose expression; that
 * one hands both to the other pointLines, which joins the lines from tcpOffsetLine, assignmentLine
 * and moveLine. No state is kept, and the writer is touched only once all lines exist.
 */
#include "program_common/point_move_script.h"

#include <QDebug>
#include <stdexcept>

#include "foundation/script_number.h"
#include "foundation/script_pose_text.h"
#include "program_common/script_lines.h"
#include "program_common/weld_root_poses.h"

QString PointMoveScript::tcpOffsetLine(const std::vector<double>& tcpOffset)
{
    return QStringLiteral("setTcpOffset(%1)").arg(ScriptPoseText::waypoint(tcpOffset));
}

QString PointMoveScript::assignmentLine(const QString& variable, const std::vector<double>& values)
{
    // The two-argument arg fills both markers in one pass, so a "%" with a digit inside the
    // variable name is not taken for a marker.
    return QStringLiteral("%1 = %2").arg(variable, ScriptPoseText::waypoint(values));
}

QString PointMoveScript::moveLine(const Motion& motion, const QString& jointVariable, const QString& runningPose)
{
    const auto number = [](double value) { return ScriptNumber::qText(value); };
    if (motion.type == kMoveL)
        return QStringLiteral("moveLine(%1,%2, %3, %4, %5)")
            .arg(runningPose, number(motion.acceleration), number(motion.speed), number(motion.blend),
                number(motion.time));
    if (motion.type == kMoveJ)
        return QStringLiteral("moveJoint(inverseKinematics(%1,%2), %3, %4, %5, %6)")
            .arg(jointVariable, runningPose, number(motion.acceleration), number(motion.speed), number(motion.blend),
                number(motion.time));
    // pointLines tests for this empty text and then leaves the move out, keeping the offset and
    // the assignments.
    return QString();
}

QStringList PointMoveScript::pointLines(const QString& variableBase, const std::vector<double>& tcpOffset,
    const std::vector<double>& pose, const std::vector<double>& joints, const QString& runningPose,
    const Motion& motion)
{
    const QString poseVariable = variableBase + QStringLiteral("_p");
    const QString jointVariable = variableBase + QStringLiteral("_q");
    // The assignments must stand before the move, which reads the joint variable (MoveJ) and a
    // pose expression built on the pose variable. For the base "Approach_3" these are Approach_3_q
    // and Approach_3_p.
    QStringList lines{
        tcpOffsetLine(tcpOffset), assignmentLine(poseVariable, pose), assignmentLine(jointVariable, joints)};
    const QString move = moveLine(motion, jointVariable, runningPose);
    if (!move.isEmpty())
        lines << move;
    return lines;
}

QStringList PointMoveScript::pointLines(WeldRootPoses& root, const QString& variableBase,
    const std::vector<double>& pose, const std::vector<double>& joints, const QString& inverseText,
    const Motion& motion)
{
    const std::vector<double> tcpOffset = root.getRealTcpOffset();
    const QString runningPose = root.getRunningPose(inverseText, variableBase + QStringLiteral("_p"));
    return pointLines(variableBase, tcpOffset, pose, joints, runningPose, motion);
}

bool PointMoveScript::writePoint(tesk::velk_scope::ScriptWriter& writer, WeldRootPoses& root,
    const QString& variableBase, const std::vector<double>& pose, const std::vector<double>& joints,
    const QString& inverseText, const Motion& motion, const std::string& nodeTitle)
{
    QStringList lines;
    try {
        // Both calls to the root happen inside this try, so a throw leaves the writer untouched.
        // Only exceptions derived from std::exception are caught.
        lines = pointLines(root, variableBase, pose, joints, inverseText, motion);
    } catch (const std::exception& error) {
        qWarning().noquote() << "{weld} the move of" << QString::fromStdString(nodeTitle)
                             << "is left out of the script:" << error.what();
        return false;
    }
    ScriptLines::append(writer, lines);
    return true;
}
