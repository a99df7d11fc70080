// The weld start's lines of the robot script: the move to the seam's start,
// the arc (or laser) start and the thread that watches the arc.

#include "weld_start/weld_start/weldstart_program_node_contribution.h"

#include "foundation/common_function.h"
#include "foundation/name_increase.h"
#include "installation/weld_installation_node.h"
#include "program_common/welder_form_script.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "seam/seam_plan.h"

#include <QString>
#include <QVector>

using namespace tesk::velk_scope;
using Form = WelderFormScript::Form;

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString poseText(const std::vector<double>& values)
{
    return CommonFunction::waypointPoseToQString(QVector<double>(values.begin(), values.end()));
}

void appendAll(const WeldStartProgramNodeContribution::Writer& writer, const std::vector<std::string>& lines)
{
    for (const auto& line : lines)
        writer->appendLine(line);
}

} // namespace

std::string WeldStartProgramNodeContribution::pointVariableStem()
{
    const QString stem = NameIncrease::chineseToUnicode(QString::fromStdString(std::string(weldstart_basic_name))) + "_"
        + QString::number(static_cast<short>(weldstart_guss_number_name));
    return stem.toStdString();
}

bool WeldStartProgramNodeContribution::arcEnabledForSeam()
{
    if (isSuppress || parameterID < 0 || !chk_whethere_to_arc)
        return false;
    auto install = getInstall();
    auto root = getWeldProgramRoot();
    if (!install || !root || root->weldImitateRun)
        return false;
    return hasWeldingProcessRow();
}

bool WeldStartProgramNodeContribution::writesArcStart()
{
    return arcEnabledForSeam() && seamPlan()->weldStartStrikes();
}

std::shared_ptr<const SeamPlan> WeldStartProgramNodeContribution::seamPlan()
{
    if (m_scriptPlan)
        return m_scriptPlan;
    return SeamPlan::of(*this, getCurrentRoot());
}

bool WeldStartProgramNodeContribution::startsDetectionThread()
{
    return arcEnabledForSeam() && watchesArc();
}

bool WeldStartProgramNodeContribution::watchesArc()
{
    auto install = getInstall();
    auto root = getWeldProgramRoot();
    if (!install || !root)
        return false;
    const Form form = WelderFormScript::formOf(install->weldTypeIndex, install->communicationTypeIndex);
    if (form == Form::Laser || !root->weldArcDetetion)
        return false;
    if (form == Form::Io)
        return true;
    const short machine = install->weldingMachineType;
    return machine == 0 || machine == 4;
}

void WeldStartProgramNodeContribution::generateScript(Writer writer)
{
    // Every child asks the plan about its part of the seam, and each segment
    // asks for the process row several times: both are read once for the
    // whole script and kept until the children are written.
    m_rowWhileWriting.reset();
    m_rowWhileWriting = lookUpProcessRow();
    m_scriptPlan = SeamPlan::of(*this, getCurrentRoot());
    struct ForgetWhatWasRead
    {
        WeldStartProgramNodeContribution& node;
        ~ForgetWhatWasRead()
        {
            node.m_scriptPlan.reset();
            node.m_rowWhileWriting.reset();
        }
    } forget{*this};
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
            && m_scriptPlan->weldStartStrikes()) {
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
    const QString stem = QString::fromStdString(pointVariableStem());
    writer->appendLine(QString("setTcpOffset(%1)").arg(poseText(root->getRealTcpOffset())).toStdString());
    writer->appendLine(QString("%1 = %2").arg(stem + "_p", poseText(weldstart_pose)).toStdString());
    writer->appendLine(QString("%1 = %2").arg(stem + "_q", poseText(weldstart_joints)).toStdString());
    const QString target
        = root->getRunningPose(QString::fromStdString(std::string(inverseSolutionOfCoordinateSystem)), stem + "_p");
    if (type == MoveNode::MOVE_J) {
        // The joint move reaches the seam's start before any arc line runs.
        writer->appendLine(QString("moveJoint(inverseKinematics(%1,%2), %3, %4, %5, %6)")
                               .arg(stem + "_q", target, number(weldstart_movej_acc), number(weldstart_movej_speed),
                                   number(weldstart_movej_blend), number(0))
                               .toStdString());
        return;
    }
    writer->appendLine(QString("moveLine(%1,%2, %3, %4, %5)")
                           .arg(target, number(weldstart_movel_acc), number(weldstart_movel_speed),
                               number(weldstart_movel_blend), number(0))
                           .toStdString());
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
    if (!root || !install || root->weldImitateRun)
        return;
    const CraftParam row = obtainWeldingProcessParameterInformation();
    const double preFlow = install->frontGasSupplyTimeParam;

    if (short(install->communicationTypeIndex) == 0) {
        // The variables are declared once at the head of the program; every
        // seam assigns them, so a program of many seams stays within the
        // script runtime's limit of local variables.
        const std::vector<std::pair<const char*, double>> variables{
            {"on_arc_current", install->getActualCurrentToAnalogCurrent(row.craft_current)},
            {"on_arc_voltage", install->getActualVoltageToAnalogVoltage(row.craft_voltage)},
            {"on_arc_front_gas_supply_time", preFlow},
            {"off_arc_current", install->getActualCurrentToAnalogCurrent(row.craft_off_current)},
            {"off_arc_voltage", install->getActualVoltageToAnalogVoltage(row.craft_off_voltage)},
            {"off_arc_burn_back_time", row.craft_arc_extinguishing_time},
            // The row has one arc-end time for burn-back and post-flow.
            {"off_arc_lag_gas_supply_time", row.craft_arc_extinguishing_time},
        };
        for (const auto& [name, value] : variables)
            writer->appendLine(WelderFormScript::processVariableAssignment(name, value));
        appendAll(writer, WelderFormScript::arcStartLines(Form::Io, WelderFormScript::ArcStartValues::fromVariables()));
        if (root->weldArcDetetion)
            runThreadDetectionArcing(writer, "detection_arcing_thread");
        return;
    }

    WelderFormScript::ArcStartValues values;
    values.current = number(row.craft_current).toStdString();
    values.voltage = number(row.craft_voltage).toStdString();
    values.preFlowTime = number(preFlow).toStdString();
    appendAll(writer, WelderFormScript::arcStartLines(Form::Device, values));
    const short machine = install->weldingMachineType;
    if (root->weldArcDetetion && (machine == 0 || machine == 4))
        runThreadDetectionArcing(writer, "detection_arcing_thread");
}

void WeldStartProgramNodeContribution::laserWeldActualScript(Writer writer)
{
    auto root = getWeldProgramRoot();
    if (!root || root->weldImitateRun)
        return;
    appendAll(writer,
        WelderFormScript::laserValueLines(
            WelderFormScript::LaserValues::ofRow(obtainWeldingProcessParameterInformation())));
    appendAll(writer, WelderFormScript::laserStartLines());
    WelderFormScript::writeLaserRise(*writer);
}

void WeldStartProgramNodeContribution::runThreadDetectionArcing(Writer writer, const std::string& name)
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

    writer->appendLine(QString("%1=thread(function()").arg(QString::fromStdString(name)).toStdString());
    writer->appendLine(QString("local arcing_successful_%1 = false").arg(n).toStdString());
    writer->appendLine("initial_time = 0");
    writer->appendLine(std::string(WelderFormScript::strikePendingName()) + " = true");
    writer->increaseIndent();
    writer->whileTrue();
    writer->appendLine("sched.sync_program_point()");
    // A welder needs its strike delay before the arc shows: a strike (this
    // thread's start, or the strike again after a pause) has the preparation
    // time before a missing arc counts, or every seam would be struck twice
    // and, with no re-strike allowed, aborted.
    writer->ifCondition(std::string(WelderFormScript::strikePendingName()));
    writer->appendLine(std::string(WelderFormScript::strikePendingName()) + " = false");
    writer->appendLine("initial_time = 0");
    writer->whileCondition(WelderFormScript::arcMissingGuardTest(form) + " and initial_time < on_arc_prepare_time");
    writer->appendLine("initial_time = initial_time + sched.sync_time ");
    writer->sync();
    writer->end();
    writer->end();
    writer->ifCondition(WelderFormScript::arcMissingFirstTest(form));
    writer->appendLine("local count = 0");
    writer->whileCondition("count < on_arc_repeat_times");
    writer->appendLine("count = count + 1");
    writer->ifCondition(flag + " == false");
    writer->appendLine(arcOff);
    writer->sleep(0.2);
    writer->appendLine(arcOn);
    writer->appendLine("initial_time = 0");
    writer->whileCondition("initial_time < on_arc_prepare_time");
    writer->ifCondition(WelderFormScript::arcPresentTest(form));
    writer->appendLine(flag + " = true");
    writer->appendLine("break");
    writer->elseCondition();
    writer->appendLine("initial_time = initial_time + sched.sync_time ");
    writer->appendLine("sync()");
    writer->end();
    writer->end();
    writer->ifCondition(flag + " == true");
    writer->appendLine("break");
    writer->end();
    writer->appendLine(arcOff);
    writer->end();
    writer->end();
    writer->ifCondition(flag + " == false");
    writer->appendLine(arcOff);
    writer->sleep(0.2);
    writer->appendLine("abort()");
    writer->end();
    writer->end();
    writer->whileCondition(WelderFormScript::arcMissingGuardTest(form));
    writer->sleep(0.2);
    writer->appendLine(arcOff);
    writer->sleep(0.2);
    writer->appendLine("abort()");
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
