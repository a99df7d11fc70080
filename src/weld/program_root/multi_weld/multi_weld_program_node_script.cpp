// The multi-layer pass's lines of the robot script: per bead the move to its
// start, the arc start, the moves along the bead, the arc end and a lift.

#include "program_root/multi_weld/multi_weld_program_node_contribution.h"

#include "foundation/artsen350.h"
#include "foundation/common_function.h"
#include "foundation/name_increase.h"
#include "installation/weld_installation_node.h"
#include "program_common/welder_form_script.h"
#include "program_root/weld/weld_program_node_contribution.h"
#include "program_root/weld_patterns/weld_patterns_program_node_contribution.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

using namespace tesk::velk_scope;
using Form = WelderFormScript::Form;

namespace {

const char* const kDetectionThread = "detection_arcing_thread";

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// A move to a bead pose, relative to the feature the weld program root
// selects: the root writes the frame the way the script runtime knows it (a
// user feature by name; the base and tool frames need none).
std::string moveLine(
    WeldProgramNodeContribution& root, std::vector<double> pose, double acc, double speed, const QString& blend)
{
    pose.resize(6, 0.0);
    const QString target = root.getRunningPose(
        QString(), CommonFunction::waypointPoseToQString(QVector<double>(pose.begin(), pose.end())));
    return QString("moveLine(%1,%2,%3,%4,%5)")
        .arg(target, number(acc), number(speed), blend, QStringLiteral("0"))
        .toStdString();
}

void appendAll(const MultiWeldProgramNodeContribution::Writer& writer, const std::vector<std::string>& lines)
{
    for (const auto& line : lines)
        writer->appendLine(line);
}

} // namespace

struct MultiWeldProgramNodeContribution::Context
{
    std::shared_ptr<WeldStartProgramNodeContribution> start;
    std::shared_ptr<WeldPatternsProgramNodeContribution> pattern;
    std::shared_ptr<WeldProgramNodeContribution> root;
    std::shared_ptr<WeldInstallationNode> install;
};

bool MultiWeldProgramNodeContribution::findContext(Context& context)
{
    auto startTree = getWeldStartTreeNode();
    context.start = startTree ? std::dynamic_pointer_cast<WeldStartProgramNodeContribution>(
                        startTree->getProgramNode()->getProgramNodeContribution())
                              : nullptr;
    context.pattern = context.start ? context.start->getWeldPattern() : nullptr;
    context.root = context.start ? context.start->getWeldProgramRoot() : nullptr;
    context.install = getInstall();
    return context.start && context.pattern && context.root;
}

void MultiWeldProgramNodeContribution::generateScript(Writer writer)
{
    if (!isSuppress)
        multiWeldScript(writer);
}

void MultiWeldProgramNodeContribution::endWeldStartArc(Writer writer, Context& context)
{
    // While the pass stands in the pattern the seam's own segments are
    // suppressed and end nothing: the arc (or laser) and the detection thread
    // that the weld start started are ended here, before the robot leaves
    // the seam.
    if (!context.install || !context.start->writesArcStart())
        return;
    if (context.start->seamEndsArc())
        return;
    const Form form = WelderFormScript::formOf(context.install->weldTypeIndex, context.install->communicationTypeIndex);
    if (form == Form::Laser) {
        WelderFormScript::writeLaserFall(*writer);
        return;
    }
    WelderFormScript::ArcEndValues values = WelderFormScript::ArcEndValues::fromVariables();
    if (form == Form::Device) {
        const auto row = context.start->obtainWeldingProcessParameterInformation();
        values = {number(row.craft_off_current).toStdString(), number(row.craft_off_voltage).toStdString(),
            number(row.craft_arc_extinguishing_time).toStdString(),
            number(row.craft_arc_extinguishing_time).toStdString()};
    }
    appendAll(writer, WelderFormScript::arcEndLines(form, values));
    if (context.start->startsDetectionThread())
        context.start->killThreadDetectionArcing(writer, kDetectionThread);
    appendAll(writer, WelderFormScript::arcEndResetLines(form, values));
}

void MultiWeldProgramNodeContribution::multiWeldScript(Writer writer)
{
    Context context;
    if (!findContext(context))
        return;
    auto& frame = *context.root;
    const double acc = context.start->weldstart_movel_acc;
    const double speed = context.start->weldstart_movel_speed;
    const QString blend = number(context.start->weldstart_movel_blend);
    const double transition = transitionSpeed;

    endWeldStartArc(writer, context);

    if (context.pattern->removeInitialRunLimit) {
        const Path base = getWeldTrajectory();
        if (!base.empty()) {
            std::vector<double> lift = base.back().second;
            lift.resize(6, 0.0);
            lift[2] += 0.01;
            writer->appendLine(moveLine(frame, lift, acc, speed, blend));
        }
    }

    const std::vector<Path> beads = getMultiWeldTrajectory();
    for (short i = 0; i < short(numberOfLayers) && static_cast<std::size_t>(i) < beads.size(); ++i) {
        const Path& bead = beads[static_cast<std::size_t>(i)];
        std::vector<double> remembered(6, 0.0);
        bool arcOn = false;
        for (std::size_t k = 0; k < bead.size() && k < getWeldTrajectory().size(); ++k) {
            const auto& [name, pose] = bead[k];
            if (name == "WeldStart") {
                writer->appendLine(moveLine(frame, pose, acc, transition, blend));
                artsen350ArcOnScript(writer, true);
                arcOn = true;
            } else if (name == "Linear") {
                remembered = pose;
                writer->appendLine(moveLine(frame, pose, acc, speed, blend));
            } else if (name == "Circular") {
                remembered = pose;
            }
        }
        if (arcOn)
            artsen350ArcOnScript(writer, false);
        // A bead without a segment point has nothing to lift from.
        if (remembered != std::vector<double>(6, 0.0)) {
            remembered[2] += 0.01;
            writer->appendLine(moveLine(frame, remembered, acc, transition, QStringLiteral("0")));
        }
    }
}

void MultiWeldProgramNodeContribution::artsen350ArcOnScript(Writer writer, bool arcOn)
{
    Context context;
    if (!findContext(context) || context.root->weldImitateRun)
        return;
    // Without the installation the welder's form is unknown: no arc line may
    // name ports or a proxy that the script never declared.
    if (!context.install)
        return;
    const Form form = WelderFormScript::formOf(context.install->weldTypeIndex, context.install->communicationTypeIndex);
    if (form == Form::Laser)
        return;

    const auto rows = getinstallCraftParam();
    const auto chosen = rows.find(parameterID);
    const bool ownRow = enableProcessParameters && chosen != rows.end();
    const auto startRow = context.start->obtainWeldingProcessParameterInformation();

    if (arcOn) {
        WelderFormScript::ArcStartValues values = WelderFormScript::ArcStartValues::fromVariables();
        if (form == Form::Io && ownRow) {
            Artsen350 model;
            values.current = number(model.actualCurrentToAnalogCurrent(chosen->second.craft_current)).toStdString();
            values.voltage = number(
                model.voltageConversion(context.install->getActualVoltageToAnalogVoltage(chosen->second.craft_voltage)))
                                 .toStdString();
        } else if (form == Form::Device) {
            const auto& row = ownRow ? chosen->second : startRow;
            values.current = number(row.craft_current).toStdString();
            values.voltage = number(row.craft_voltage).toStdString();
            values.preFlowTime = number(context.install->frontGasSupplyTimeParam).toStdString();
        }
        appendAll(writer, WelderFormScript::arcStartLines(form, values));
        context.start->runThreadDetectionArcing(writer, kDetectionThread);
        return;
    }

    WelderFormScript::ArcEndValues values = WelderFormScript::ArcEndValues::fromVariables();
    if (form == Form::Device) {
        values = {number(startRow.craft_off_current).toStdString(), number(startRow.craft_off_voltage).toStdString(),
            number(startRow.craft_arc_extinguishing_time).toStdString(),
            number(startRow.craft_arc_extinguishing_time).toStdString()};
    }
    appendAll(writer, WelderFormScript::arcEndLines(form, values));
    appendAll(writer, WelderFormScript::arcEndResetLines(form, values));
    writer->appendLine("sleep(off_arc_wait_next_arc_time)");
    context.start->killThreadDetectionArcing(writer, kDetectionThread);
}

void MultiWeldProgramNodeContribution::laserWeldArcOffScript(Writer, bool)
{ }
