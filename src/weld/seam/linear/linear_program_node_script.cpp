// The linear segment's lines of the robot script: its end point, a plain or
// woven straight move, and the strike or end of the arc where the weld
// start's seam plan puts them.

#include <QDebug>
#include <algorithm>

#include <velk_sdk/velk_exception.h>

#include "foundation/name_increase.h"
#include "foundation/script_number.h"
#include "foundation/script_pose_text.h"
#include "foundation/weld_log.h"
#include "foundation/weldmanagementfactory.h"
#include "installation/installation_script.h"
#include "installation/weld_installation_node.h"
#include "program_common/arc_owner.h"
#include "program_common/point_move_script.h"
#include "program_common/script_pass_memo.h"
#include "program_common/weld_root_poses.h"
#include "seam/linear/linear_program_node_contribution.h"
#include "seam/linear/linear_weave_problem.h"
#include "seam/seam_arc_end_script.h"
#include "seam/seam_arc_restart_script.h"
#include "seam/seam_plan.h"
#include "seam/seam_weave_block.h"
#include "weave/crescentweave.h"
#include "weave/weldmathfactory.h"

using namespace weld_common_datatype::welder_move;
using tesk::velk_scope::MoveNode;
using CraftParam = weld_common_datatype::weld_node_management::CraftParam;

namespace {

// "{a,b,c,d,e,f}" with the values as stored; an untaught list of another
// length is written as it is.
QString braceList(const std::vector<double>& values)
{
    std::string text;
    ScriptNumber::appendList(text, values, ScriptNumber::kValueDigits);
    return QString::fromStdString(text);
}

// These two weaves are written as a list of moves along a calculated path; sine and circle weaves
// use a declaration from the installation instead.
bool isComputedWeave(int weave)
{
    return weave == CRESCENT_WEAVE || weave == TRAPEZOID_WEAVE;
}

// More weave points than a real seam has: a 10 m seam at a 0.2 mm step.
constexpr long long kMostWeavePoints = 100000;

// Converts a process row into the calculator's units: millimetres to metres and milliseconds to
// seconds. The path calculation and the script lines both call it, so the holds written match
// those the path was planned with.
CrescentWeaveParam weaveParameters(int weave, const CraftParam& row)
{
    const double v = row.craft_speed;
    const double f = row.craft_frequency;
    CrescentWeaveParam param;
    param.amplitude = row.craft_amplitude / 1000.0;
    // Both sides get the same hold: a standing time of 500 gives 0.5 s each.
    param.hold_time[0] = param.hold_time[1] = row.craft_standing_time / 1000.0;
    param.direction = row.craft_direction != 0;
    if (weave == CRESCENT_WEAVE) {
        // Speed over frequency is the travel per period. With speed 6 and frequency 2 that is 3
        // mm, giving a step of 0.0025 m here and 0.003 m in the other branch.
        param.step = v / f / 1200.0;
        param.depth = 0.2;
    } else {
        param.step = v / f / 1000.0;
        param.depth = 0.0;
        // The distance the seam advances during one hold: a standing time of 500 at speed 6 gives
        // 0.5 * 6 / 1000 = 0.003 m.
        param.hold_distance[0] = param.hold_distance[1] = row.craft_standing_time / 1000.0 * v / 1000.0;
    }
    return param;
}

} // namespace

QString LinearProgramNodeContribution::variableBase() const
{
    return m_identity.scriptVariableBase();
}

// Defines the script variables that moveNormalScript's move refers to by name, so these lines have
// to precede that move.
void LinearProgramNodeContribution::endPointLines(const Writer& writer) const
{
    const QString base = variableBase();
    writer->appendLine(QString("%1 = %2").arg(base + "_end_p", braceList(endPose)).toStdString());
    writer->appendLine(QString("%1 = %2").arg(base + "_end_q", braceList(endJoints)).toStdString());
}

void LinearProgramNodeContribution::generateScript(Writer writer)
{
    // Suppressing the segment drops only its own lines; its children are still written below.
    if (!isSuppress)
        writeOwnLines(writer);
    writer->writeChildren();
}

// Decides what the segment contributes, from the weld start's process and the seam plan. The order
// is fixed: strike the arc if the plan asks for it here, make the plain or woven move, then end
// the arc if the plan ends it here. Each early return comes before the strike, so none of them
// leaves an arc burning that this segment struck.
void LinearProgramNodeContribution::writeOwnLines(const Writer& writer)
{
    const auto start = m_node.above<ArcOwner>();
    if (!start) {
        qWarning() << "Linear segment" << QString::fromStdString(getTitle())
                   << "writes no move: it stands outside a weld start";
        return;
    }
    // A negative ID means that no process is chosen, which differs from a chosen row that no
    // longer exists, handled further down. The factor 1000 cancels the division in
    // moveNormalScript: 0.25 m/s is passed as 250 and written as 0.25.
    if (start->obtainWeldingProcessID() < 0) {
        // No row, no arc: the move at the weld start's speed, and where the
        // seam's group ends the speed fraction the weld start's approach
        // made critical is released, as after every arc group.
        moveNormalScript(writer, MoveNode::MOVE_L, start->linearSpeed() * 1000.0);
        const auto own = m_node.treeNode();
        if (const auto plan = SeamPlan::above(m_node); plan && plan->endsAfter(own.get()))
            writer->appendLine("speedFractionCritical(false)");
        return;
    }
    if (!start->reachesSeamLinearly())
        return;
    if (!start->hasWeldingProcessRow()) {
        // A row deleted after it was chosen would weld at speed 0: the weld
        // start reports itself undefined and the run is refused.
        qWarning() << "Linear segment" << QString::fromStdString(getTitle())
                   << "writes no move: the installation holds no process row" << start->obtainWeldingProcessID();
        return;
    }
    const CraftParam row = start->obtainWeldingProcessParameterInformation();
    const auto install = getInstall();
    if (!install) {
        qWarning() << "Linear segment" << QString::fromStdString(getTitle())
                   << "writes no move: the host has no welding installation";
        return;
    }
    const int weldType = install->weldTypeIndex;
    const auto plan = SeamPlan::above(m_node);
    const auto own = m_node.treeNode();
    // The strike has to come before the move, or the first part of the segment would be travelled
    // without an arc.
    if (plan->strikesBefore(own.get()))
        SeamArcRestartScript::write(writer, m_node, weldType);
    bool moved = true;
    // Laser welding takes the plain move whatever weave the row names; weaveProblem makes the same
    // exception, so the two must change together.
    if (weldType == weld_common_datatype::welder::LASER_WELDING || row.craft_weave == NO_WEAVE)
        moveNormalScript(writer, MoveNode::MOVE_L, row.craft_speed);
    else if (row.craft_weave <= TRAPEZOID_WEAVE)
        moved = moveWeaveScript(writer, static_cast<WeaveType>(row.craft_weave));

    // Inside a seam the arc stays on for the motion that follows, so the closing lines belong only
    // to the segment the plan ends after.
    if (!plan->endsAfter(own.get()))
        return;
    // Also where the weave could not be written (the node then reports
    // itself undefined and the run is refused): an arc left burning is
    // never the safer script.
    if (!moved)
        qWarning() << "Linear segment" << QString::fromStdString(getTitle())
                   << "ends the weld where its weave was not written";
    writer->appendLine("speedFractionCritical(false)");
    weldEndScript(writer, static_cast<weld_common_datatype::welder::WelderType>(weldType));
}

// Takes the speed in mm/s and writes a straight move to the end point. For a type other than
// MOVE_L it writes the end point's variables and no move.
void LinearProgramNodeContribution::moveNormalScript(Writer writer, MoveNode::ConfigType type, double speed)
{
    const auto root = m_node.weldRoot();
    // Blend type 0 stops at the point with radius 0. Otherwise the stored millimetres become
    // metres: 20 gives 0.02.
    const double blend = short(blendType) != 0 ? double(blendRadius) / 1000.0 : 0.0;
    endPointLines(writer);
    if (type != MoveNode::MOVE_L)
        return;
    if (!root) {
        qWarning() << "Linear segment" << QString::fromStdString(getTitle())
                   << "writes no move: no weld program root above its weld pattern";
        return;
    }
    // This overload gets the variable's name and not its numbers, so the move refers to the _end_p
    // line written above.
    const QString target
        = root->getRunningPose(QString::fromStdString(inverseSolutionOfCoordinateSystem), variableBase() + "_end_p");
    // The acceleration is the fixed 1.2, and the speed comes from the caller; the node's own
    // cartesianAcceleration and cartesianSpeed keys are not read here.
    const PointMoveScript::Motion motion{PointMoveScript::kMoveL, 1.2, speed / 1000.0, blend};
    writer->appendLine(PointMoveScript::moveLine(motion, QString(), target).toStdString());
}

// The text in the pair is the feature the pose belongs to, and callers must hand both to
// getRunningPose together. Without a seam plan the result is six zeros under feature "0".
std::pair<LinearProgramNodeContribution::Pose, std::string> LinearProgramNodeContribution::getLastNodePose()
{
    const auto plan = SeamPlan::above(m_node);
    if (!plan)
        return {Pose(6, 0.0), "0"};
    const auto own = m_node.treeNode();
    return plan->torchBefore(own.get());
}

// Works from the most specific refusal to the most general: a misfit of segment and row, too many
// points, an error thrown by the calculator, and last an empty path. Each of them returns no
// points and sets problem, so a caller can rely on one or the other.
std::vector<WeldingPlaneMap::Pose> LinearProgramNodeContribution::computedWeavePath(
    WeaveType weaveType, const Pose& start, const Pose& end, QString* problem)
{
    const auto weldStart = m_node.above<ArcOwner>();
    const auto install = getInstall();
    if (!weldStart || !install) {
        *problem = QObject::tr("The weave cannot be computed outside a weld start of a welding installation.");
        return {};
    }
    const CraftParam row = weldStart->obtainWeldingProcessParameterInformation();
    const CrescentWeaveParam param = weaveParameters(weaveType, row);
    if (weaveType == CRESCENT_WEAVE)
        qCDebug(weldLog) << "crescent step:" << param.step << "depth:" << param.depth
                         << "amplitude:" << param.amplitude;
    std::vector<WeldingPlaneMap::Pose> path;
    try {
        // The cast gives null if the factory's object is not a CrescentWeave. The checks below
        // then pass with a count of 0, and the empty path is reported at the end.
        const auto calculator = std::dynamic_pointer_cast<CrescentWeave>(
            WeldManagementFactory::getWeldManageInstance()->getWeldMathFactory()->createCrescentWeavePtr());
        if (calculator) {
            const auto fit = calculator->fitOf(start, end, param);
            if (fit.misfit != CrescentWeave::Misfit::None) {
                *problem = LinearWeaveProblem::ofMisfit(fit, row);
                return {};
            }
        }
        // Counted before anything is computed: a mistyped point or row can
        // ask for a path of millions of points, gigabytes of script.
        const long long periods = calculator ? calculator->getNumberOfPeriods(start, end, param) : 0;
        // A crescent's count is used as it is, while a trapezoid takes four points per period and
        // three more. So 24,999 periods give 99,999 points and pass, and 25,000 give 100,003 and
        // are refused.
        const long long points = weaveType == CRESCENT_WEAVE ? periods : 4 * periods + 3;
        if (points > kMostWeavePoints) {
            *problem = QObject::tr("The weave of this segment would take %1 points, more than the %2 any seam "
                                   "needs: check the segment's points and the process row's speed and frequency.")
                           .arg(points)
                           .arg(kMostWeavePoints);
            return {};
        }
        if (calculator)
            path = calculator->weavePoses(start, end, param, install->currentRobotProxy());
    } catch (const tesk::common_interface::VelkException& error) {
        qWarning() << "Weave of" << QString::fromStdString(getTitle()) << "not computed:" << error.what();
        *problem = QObject::tr("The weave path cannot be computed: %1").arg(QString::fromUtf8(error.what()));
        return {};
    }
    if (path.empty()) {
        if (weaveType == CRESCENT_WEAVE)
            qCDebug(weldLog) << "轨迹计划失败";
        *problem = QObject::tr("No weave path fits this segment: check the process row's speed, frequency and "
                               "amplitude and the segment's points.");
    }
    return path;
}

// A weave path with what it was worked out for.
struct LinearProgramNodeContribution::WeavePath
{
    WeaveType weave;
    Pose start;
    Pose end;
    std::vector<WeldingPlaneMap::Pose> points;
    QString problem;
};

// Returns the points and the problem in one object, so weaveProblem and moveWeaveScript judge the
// same result. The memo keeps one path per segment, keyed by this; a path recomputed for other
// poses is returned without replacing it.
std::shared_ptr<const LinearProgramNodeContribution::WeavePath> LinearProgramNodeContribution::weavePath(
    WeaveType weaveType, const Pose& start, const Pose& end)
{
    const auto compute = [&] {
        auto path = std::make_shared<WeavePath>(WeavePath{weaveType, start, end, {}, QString()});
        path->points = computedWeavePath(weaveType, start, end, &path->problem);
        return path;
    };
    // The memo belongs to the weld start, so without one there is nowhere to keep the path and it
    // is computed on each call.
    const auto weldStart = m_node.above<ArcOwner>();
    if (!weldStart)
        return compute();
    const auto kept = weldStart->scriptPassMemo().rememberFor<WeavePath>(this, compute);
    // Within one pass the seam is the same and so are the poses; a path
    // kept for other ones is never passed off as this one.
    if (kept->weave != weaveType || kept->start != start || kept->end != end)
        return compute();
    return kept;
}

// Writes the woven move in one of two ways: sine and circle weaves wrap a plain move in the
// installation's weave declaration, while crescent and trapezoid weaves become a series of moves
// along a calculated path. A false result means the weave was not written, and the caller still
// ends the arc where the plan says so.
bool LinearProgramNodeContribution::moveWeaveScript(Writer writer, WeaveType weaveType)
{
    endPointLines(writer);
    const auto root = m_node.weldRoot();
    const auto weldStart = m_node.above<ArcOwner>();
    const auto install = getInstall();
    if (!root || !weldStart || !install) {
        qWarning() << "Linear segment" << QString::fromStdString(getTitle())
                   << "writes no weave: it stands outside a weld program with a welding installation";
        return false;
    }
    const CraftParam row = weldStart->obtainWeldingProcessParameterInformation();
    const double speed = row.craft_speed / 1000.0;
    const auto startPoint = getLastNodePose();
    // The start may have been taught under another feature than the end, so each pose is converted
    // with its own feature text before a path is laid between them.
    const Pose S = root->getRunningPose(QString::fromStdString(startPoint.second), startPoint.first);
    const Pose E = root->getRunningPose(QString::fromStdString(inverseSolutionOfCoordinateSystem), Pose(endPose));
    // A pose that cannot be computed comes back empty, and the code below reads components 0 to 5.
    if (S.size() != 6 || E.size() != 6) {
        qWarning() << "Linear segment" << QString::fromStdString(getTitle())
                   << "writes no weave: its start or end pose cannot be computed";
        return false;
    }
    // The node's own linearWeaveType key decides here, not the weaveType being written, and the
    // two can differ.
    if (int(linearWeaveType) != SINE_WEAVE && int(linearWeaveType) != CIRCLE_WEAVE) {
        writer->appendLine(("last_node_pose = " + braceList(S)).toStdString());
        writer->appendLine(("current_node_pose = " + braceList(E)).toStdString());
    }

    if (weaveType == SINE_WEAVE || weaveType == CIRCLE_WEAVE) {
        const std::string kind = weaveType == SINE_WEAVE ? "SINE" : "SPIRAL";
        const std::string declaration = install->getWeaveScript(row, kind);
        if (declaration.empty())
            return false; // the installation logged why
        // The block receives the move as a function so that it can place it among its own weave
        // lines. That move repeats the end point's variables with the same values.
        SeamWeaveBlock::write(
            writer, declaration, kind, [&] { moveNormalScript(writer, MoveNode::MOVE_L, row.craft_speed); });
        return true;
    }
    if (!isComputedWeave(weaveType))
        return true;

    // The reason for an empty path is in weave->problem, which weaveProblem shows to the user.
    const auto weave = weavePath(weaveType, S, E);
    const auto& path = weave->points;
    if (path.empty())
        return false;
    const CrescentWeaveParam param = weaveParameters(weaveType, row);
    const std::size_t n = path.size();
    // A seam writes a few lines per millimetre: each line is built in one
    // string, and the texts that do not change along the seam are made once.
    ScriptPoseText poses;
    std::string line;
    // Needs its six elements from the start, because std::copy below overwrites elements and does
    // not add any.
    Pose pose(6);
    // Builds one call from head, the poses separated by commas, and tail. One pose makes a
    // moveLine and two make a moveCircle; line and pose are reused as buffers, so the function
    // must finish one line before it starts the next.
    const auto write
        = [&](const char* head, const WeldingPlaneMap::Pose* poseList, std::size_t count, const std::string& tail) {
              line.assign(head);
              for (std::size_t i = 0; i < count; ++i) {
                  if (i > 0)
                      line += ',';
                  std::copy(poseList[i].begin(), poseList[i].end(), pose.begin());
                  poses.append(line, pose);
              }
              line += tail;
              writer->appendLine(line);
          };
    const std::string atSpeed = "," + ScriptNumber::text(0.2) + "," + ScriptNumber::text(speed) + ",0,0)";
    if (weaveType == CRESCENT_WEAVE) {
        write("moveLine(", &path[0], 1, atSpeed);
        writer->appendLine("setCirclePathMode(0)");
        const std::string holdLines[2] = {"sleep(" + ScriptNumber::text(param.hold_time[0]) + ")",
            "sleep(" + ScriptNumber::text(param.hold_time[1]) + ")"};
        // Each arc takes the next two points: j = 1 uses path[1] and path[2], j = 2 uses path[3]
        // and path[4]. With six points the loop stops there and path[5] is not used; the last move
        // below still reaches the end point. The path is not empty here, so n - 1 cannot wrap
        // around.
        for (std::size_t j = 1; 2 * j <= n - 1; ++j) {
            write("moveCircle(", &path[2 * j - 1], 2, atSpeed);
            // Odd arcs take the second hold and even arcs the first, so the sides alternate.
            writer->appendLine(holdLines[j % 2 == 1 ? 1 : 0]);
        }
    } else {
        CrescentWeave speeds;
        // Travel along the zigzag is longer than along the seam, so these moves need their own
        // speed, derived from the row's speed, frequency and amplitude. It is divided by 1000
        // below, like the other speeds.
        const double weaveSpeed
            = speeds.weldingSpeedToSwingWeldingSpeed(row.craft_speed, row.craft_frequency, row.craft_amplitude);
        qCDebug(weldLog) << "工艺参数:"
                         << "  step:" << param.step << "  left time:" << param.hold_time[0]
                         << "   left distance:" << param.hold_distance[0] << "  path speed: " << row.craft_speed
                         << "  weave speed: " << weaveSpeed;
        const std::string toSide = "," + ScriptNumber::text(0.2) + "," + ScriptNumber::text(weaveSpeed / 1000.0) + ",";
        for (std::size_t k = 0; k < n; ++k) {
            const double hold = k % 2 == 0 ? param.hold_time[0] : param.hold_time[1];
            // A point without a hold is rounded with a 0.001 blend so that the torch keeps moving.
            // A point with one, say 0.5 s, gets blend 0, so the torch stands on it during the
            // sleep that follows.
            const double blend = hold < 1e-05 ? 0.001 : 0.0;
            write("moveLine(", &path[k], 1, toSide + ScriptNumber::text(blend) + ",0)");
            if (hold > 1e-05)
                writer->appendLine("sleep(" + ScriptNumber::text(hold) + ")");
        }
    }
    // The last move ends on the end point, keeping the start's orientation.
    const WeldingPlaneMap::Pose finalPose = {E[0], E[1], E[2], S[3], S[4], S[5]};
    write("moveLine(", &finalPose, 1, "," + ScriptNumber::text(0.2) + ", " + ScriptNumber::text(speed) + ", 0, 0)");
    return true;
}

// Repeats the decisions of writeOwnLines and moveWeaveScript without writing anything, so that a
// weave that would fail is reported before the program runs. A change to the conditions there has
// to be made here too.
QString LinearProgramNodeContribution::weaveProblem()
{
    const auto weldStart = m_node.above<ArcOwner>();
    const auto install = getInstall();
    const auto root = m_node.weldRoot();
    // No process or no weld start means that no weave is asked for, so there is nothing to report
    // here.
    if (!weldStart || !install || !root || weldStart->obtainWeldingProcessID() < 0)
        return QString();
    const CraftParam row = weldStart->obtainWeldingProcessParameterInformation();
    if (int(install->weldTypeIndex) == weld_common_datatype::welder::LASER_WELDING)
        return QString();
    if (row.craft_weave != SINE_WEAVE && row.craft_weave != CIRCLE_WEAVE && !isComputedWeave(row.craft_weave))
        return QString();
    // A weave the controller cannot be given leaves the segment without a move.
    if (const QString frequency = LinearWeaveProblem::ofFrequency(row); !frequency.isEmpty())
        return frequency;
    // No path is calculated for these two, so the only remaining question is whether the
    // installation can declare the weave from this row.
    if (row.craft_weave == SINE_WEAVE || row.craft_weave == CIRCLE_WEAVE)
        return InstallationScript::weaveRefusal(row);
    // The start and end are worked out exactly as in moveWeaveScript; weavePath compares them for
    // equality, so any difference would make it compute the path twice.
    const auto startPoint = getLastNodePose();
    const Pose S = root->getRunningPose(QString::fromStdString(startPoint.second), startPoint.first);
    const Pose E = root->getRunningPose(QString::fromStdString(inverseSolutionOfCoordinateSystem), Pose(endPose));
    if (S.size() != 6 || E.size() != 6)
        return QObject::tr("The start or end pose of the weave cannot be computed.");
    // Empty when the path was found.
    return weavePath(static_cast<WeaveType>(row.craft_weave), S, E)->problem;
}

void LinearProgramNodeContribution::weldEndScript(Writer writer, weld_common_datatype::welder::WelderType type)
{
    SeamArcEndScript::write(writer, m_node, type);
}

bool LinearProgramNodeContribution::isZero(double value)
{
    return SeamArcEndScript::isZero(value);
}
