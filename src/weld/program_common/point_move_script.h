#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// The script text of a move to one taught point, shared by every node that
// moves to a point of its own:
//
//   setTcpOffset({...})            the tool offset chosen in the weld program root
//   Name_N_p = {...}               the taught pose
//   Name_N_q = {...}               the taught joint angles
//   moveJoint(inverseKinematics(Name_N_q,R), a, v, r, t)   or   moveLine(R,a, v, r, t)
//
// where R is the pose expression relative to the root's feature.
namespace tesk::velk_scope {
class ScriptWriter;
}
class WeldRootPoses;

class PointMoveScript
{
public:
    // Move type as the host's MoveNode::ConfigType: 0 joint move, 1 linear move.
    static constexpr int kMoveJ = 0;
    static constexpr int kMoveL = 1;

    struct Motion
    {
        int type = kMoveJ;
        double acceleration = 0; // rad/s² or m/s²
        double speed = 0; // rad/s or m/s
        double blend = 0; // m
        double time = 0; // s; 0 lets speed and acceleration rule
    };

    PointMoveScript() = delete;

    static QString tcpOffsetLine(const std::vector<double>& tcpOffset);
    // "name = {...}"; a list of another length than six writes "this is not a waypoint!".
    static QString assignmentLine(const QString& variable, const std::vector<double>& values);
    // The move line; empty for an unknown move type.
    static QString moveLine(const Motion& motion, const QString& jointVariable, const QString& runningPose);

    // The four lines (three when the move type is unknown). variableBase is
    // "Name_N"; runningPose the root's expression of variableBase + "_p".
    static QStringList pointLines(const QString& variableBase, const std::vector<double>& tcpOffset,
        const std::vector<double>& pose, const std::vector<double>& joints, const QString& runningPose,
        const Motion& motion);

    // The same with the tool offset and the pose expression of the weld
    // program root; what the root's controller maths throw is let through,
    // for nodes that would rather write no script than go on without the
    // move (a spot, a weld start).
    static QStringList pointLines(WeldRootPoses& root, const QString& variableBase, const std::vector<double>& pose,
        const std::vector<double>& joints, const QString& inverseText, const Motion& motion);

    // Writes the point's lines with the tool offset and the pose expression
    // of the weld program root. When the root cannot give them (its controller
    // maths throw) nothing is written and the reason is logged with the
    // node's title: a move with a wrong pose is worse than none.
    static bool writePoint(tesk::velk_scope::ScriptWriter& writer, WeldRootPoses& root, const QString& variableBase,
        const std::vector<double>& pose, const std::vector<double>& joints, const QString& inverseText,
        const Motion& motion, const std::string& nodeTitle);
};
