// The weld start's lines of the robot script: the move to the seam's start,
// the arc (or laser) start and the thread that watches the arc.

#include <QString>
#include <stdexcept>
#include <string>

#include "foundation/name_increase.h"
#include "foundation/script_number.h"
#include "installation/weld_installation_node.h"
#include "program_common/point_move_script.h"
#include "program_common/process_row_list.h"
#include "program_common/script_lines.h"
#include "program_common/weld_root_poses.h"
#include "program_common/welder_form_script.h"
#include "seam/seam_plan.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

using namespace tesk::velk_scope;
using Form = WelderFormScript::Form;

std::string WeldStartProgramNodeContribution::pointVariableStem()
{
    const QString stem = NameIncrease::chineseToUnicode(QString::fromStdString(std::string(weldstart_basic_name))) + "_"
        + QString::number(static_cast<short>(weldstart_guss_number_name));
    return stem.toStdString();
}

bool WeldStartProgramNodeContribution::arcEnabledForSeam()
{
    return whyNoArc().empty();
}

std::string WeldStartProgramNodeContribution::whyNoArc()
{
    if (isSuppress)
        return "is suppressed by its own flag";
    if (parameterID == kAwaitingRow)
        return "waits for a process row";
    if (parameterID == ProcessRowList::kNoRow)
        return "has no process row (\"No\")";
    if (!chk_whethere_to_arc)
        return "has its arc switched off";
    if (!getInstall())
        return "has no welding installation";
    const auto root = getWeldProgramRoot();
    if (!root)
        return "stands outside a weld pattern";
    if (root->imitatesRun())
        return "runs dry (\"Imitate run\")";
    if (!hasWeldingProcessRow())
        return "strikes with " + getInstall()->unusableProcessRow(parameterID);
    return std::string();
}

bool WeldStartProgramNodeContribution::writesArcStart()
{
    return arcEnabledForSeam() && seamPlan()->weldStartStrikes();
}

std::shared_ptr<const SeamPlan> WeldStartProgramNodeContribution::seamPlan()
{
    return SeamPlan::of(*this, getCurrentRoot(), m_node);
}

bool WeldStartProgramNodeContribution::startsDetectionThread()
{
    return arcEnabledForSeam() && watchesArc();
}

bool WeldStartProgramNodeContribution::watchesArc()
{
    auto install = getInstall();
    auto root = getWeldProgramRoot();
    return install && root && root->detectsArc() && install->reportsArcSuccess();
}

void WeldStartProgramNodeContribution::generateScript(Writer writer)
{
    // Not defined, and the host refuses the run; asked for its script all the
    // same, the node says which row it misses rather than leaving it out.
    if (waitsForRow())
        throw std::runtime_error(getTitle() + ": " + missingRowReason());
    // Every child asks the plan about its part of the seam, and each segment
    // asks for the process row several times: both are read once for the
    // whole script and kept until the children are written.
    const ScriptPassMemo::Pass pass(m_scriptPass);
    // A row the welder cannot be given would strike the arc and then stop
    // the run on the seam, or weld with values nobody stored: no script at
    // all, and the seam and the row are named. Its segments move at its
    // speed and weave wherever it is chosen; the welder is given its values
    // only where the seam strikes (not in a dry run, with the arc switched
    // off or the node suppressed).
    if (const auto install = getInstall(); install && parameterID >= 0) {
        const bool sends = arcEnabledForSeam() && seamPlan()->strikes();
        install->requireWeldableRow(parameterID, getTitle(),
            ProcessRowLimits::Motion | (sends ? ProcessRowLimits::Strike | ProcessRowLimits::End : 0));
    }
    if (!isSuppress) {
        if (movej_is_select)
            moveNormalScript(writer, MoveNode::MOVE_J);
        if (movel_is_select)
            moveNormalScript(writer, MoveNode::MOVE_L);
        auto install = getInstall();
        // A row that the installation no longer holds is never struck with
        // zeros: isDefined() reports the node and the host refuses the run.
        // A seam with nothing to weld strikes nothing.
        if (parameterID >= 0 && chk_whethere_to_arc && install && hasWeldingProcessRow()
            && seamPlan()->weldStartStrikes()) {
            weldStartScript(writer,
                int(install->weldTypeIndex) == 1 ? weld_common_datatype::welder::LASER_WELDING
                                                 : weld_common_datatype::welder::ARC_WELDING);
        }
    }
    writer->writeChildren();
}

void WeldStartProgramNodeContribution::moveNormalScript(Writer writer, ConfigType type)
{
    auto root = getWeldProgramRoot();
    if (!root)
        return;
    const bool linear = type == MoveNode::MOVE_L;
    const PointMoveScript::Motion motion{type, linear ? weldstart_movel_acc : weldstart_movej_acc,
        linear ? weldstart_movel_speed : weldstart_movej_speed, linear ? weldstart_movel_blend : weldstart_movej_blend};
    // The controller's maths failing here leaves no script at all rather
    // than an arc struck wherever the robot stands.
    ScriptLines::append(*writer,
        PointMoveScript::pointLines(*root, QString::fromStdString(pointVariableStem()), weldstart_pose,
            weldstart_joints, QString::fromStdString(std::string(inverseSolutionOfCoordinateSystem)), motion));
    // The joint move reaches the seam's start before any arc line runs; the
    // linear one moves on along the seam.
    if (linear)
        writer->appendLine("speedFractionCritical(true)");
}

void WeldStartProgramNodeContribution::weldStartScript(Writer writer, weld_common_datatype::welder::WelderType type)
{
    if (type == weld_common_datatype::welder::ARC_WELDING)
        artsen350ActualScript(writer);
    else if (type == weld_common_datatype::welder::LASER_WELDING)
        laserWeldActualScript(writer);
}

void WeldStartProgramNodeContribution::artsen350ActualScript(Writer writer)
{
    auto root = getWeldProgramRoot();
    auto install = getInstall();
    if (!root || !install || root->imitatesRun())
        return;
    const CraftParam row = obtainWeldingProcessParameterInformation();
    const double preFlow = install->frontGasSupplyTimeParam;

    const auto process = WelderFormScript::ArcProcess::ofRow(row, preFlow);
    const bool io = short(install->communicationTypeIndex) == 0;
    if (io) {
        // The variables are declared once at the head of the program; every
        // seam assigns them, so a program of many seams stays within the
        // script runtime's limit of local variables.
        ScriptLines::append(*writer, process.inAnalogCommands(*install).assignments());
    }
    auto start = io ? WelderFormScript::ArcStartValues::fromVariables() : process.startValues();
    start.notesPreFlow = root->strikesNotePreFlow();
    ScriptLines::append(*writer, WelderFormScript::arcStartLines(io ? Form::Io : Form::Device, start));
    if (watchesArc())
        runThreadDetectionArcing(writer, WelderFormScript::detectionThreadName());
}

void WeldStartProgramNodeContribution::laserWeldActualScript(Writer writer)
{
    auto root = getWeldProgramRoot();
    if (!root || root->imitatesRun())
        return;
    WelderFormScript::writeLaserStart(
        *writer, WelderFormScript::LaserValues::ofRow(obtainWeldingProcessParameterInformation()));
}

void WeldStartProgramNodeContribution::runThreadDetectionArcing(Writer writer, const std::string& name)
{
    runThreadDetectionArcing(writer, name, getTitle());
}

void WeldStartProgramNodeContribution::runThreadDetectionArcing(
    Writer writer, const std::string& name, const std::string& strikingNode)
{
    auto install = getInstall();
    // Every caller has found the installation first; without it the form
    // cannot be chosen and no arc was struck.
    if (!install)
        return;
    const Form form = short(install->communicationTypeIndex) == 0 ? Form::Io : Form::Device;
    const QString n = QString::number(static_cast<short>(weldstart_guss_number_name));
    const std::string flag = ("arcing_successful_" + n).toStdString();
    const auto arcOff = WelderFormScript::arcSwitchLine(form, false);
    const auto arcOn = WelderFormScript::arcSwitchLine(form, true);
    const std::string place = WelderFormScript::arcPlaceText(strikingNode);

    writer->appendLine(QString("%1=thread(function()").arg(QString::fromStdString(name)).toStdString());
    writer->appendLine(QString("local arcing_successful_%1 = false").arg(n).toStdString());
    writer->appendLine("initial_time = 0");
    writer->appendLine(std::string(WelderFormScript::strikePendingName()) + " = true");
    // The resume hook's strike names the seam as the thread does.
    writer->appendLine(std::string(WelderFormScript::arcPlaceName()) + " = " + place);
    writer->increaseIndent();
    writer->whileTrue();
    writer->appendLine("sched.sync_program_point()");
    // A welder needs its strike delay before the arc shows: a strike (this
    // thread's start, or the strike again after a pause) has the preparation
    // time before a missing arc counts, or every seam would be struck twice
    // and, with no re-strike allowed, aborted.
    writer->ifCondition(std::string(WelderFormScript::strikePendingName()));
    writer->appendLine(std::string(WelderFormScript::strikePendingName()) + " = false");
    // The thread began in the cycle of the strike and has passed one
    // synchronisation point since.
    WelderFormScript::writeArcWait(*writer, form, "initial_time", "sched.sync_time");
    writer->end();
    writer->ifCondition(WelderFormScript::arcMissingFirstTest(form));
    writer->appendLine("local count = 0");
    writer->whileCondition("count < on_arc_repeat_times");
    writer->appendLine("count = count + 1");
    writer->ifCondition(flag + " == false");
    writer->appendLine(arcOff);
    writer->sleep(0.2);
    writer->appendLine(arcOn);
    // Each re-strike waits as the strike before it did.
    WelderFormScript::writeArcWait(*writer, form, "initial_time");
    writer->ifCondition(WelderFormScript::arcPresentTest(form));
    writer->appendLine(flag + " = true");
    writer->appendLine("break");
    writer->end();
    writer->appendLine(arcOff);
    writer->end();
    writer->end();
    writer->ifCondition(flag + " == false");
    writer->appendLine(arcOff);
    writer->sleep(0.2);
    // The first strike and every re-strike.
    WelderFormScript::writeArcNotStruckAbort(*writer, "count + 1", place);
    writer->end();
    writer->end();
    writer->whileCondition(WelderFormScript::arcMissingGuardTest(form));
    writer->sleep(0.2);
    writer->appendLine(arcOff);
    writer->sleep(0.2);
    WelderFormScript::writeArcLostAbort(*writer, place);
    writer->end();
    writer->end();
    writer->decreaseIndent();
    writer->appendLine(QString("end,\"%1\")").arg(NameIncrease::chineseToUnicode("Thread") + "_" + n).toStdString());
    writer->appendLine(QString("run(%1)").arg(QString::fromStdString(name)).toStdString());
    writer->appendLine("sched.sync_program_point()");
    writer->whileCondition(WelderFormScript::arcAwaitedTest(form));
    writer->sync();
    writer->end();
}

void WeldStartProgramNodeContribution::killThreadDetectionArcing(Writer writer, const std::string& name)
{
    writer->appendLine(QString("kill(%1)").arg(QString::fromStdString(name)).toStdString());
}
