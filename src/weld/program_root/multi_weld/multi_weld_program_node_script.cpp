// The multi-layer pass's lines of the robot script: per bead the move to its
// start, the arc start, the moves along the bead, the arc end and a lift.

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <optional>

#include "foundation/artsen350.h"
#include "foundation/name_increase.h"
#include "foundation/script_number.h"
#include "foundation/script_pose_text.h"
#include "installation/weld_installation_node.h"
#include "program_common/arc_owner.h"
#include "program_common/script_lines.h"
#include "program_common/taught_point_lists.h"
#include "program_common/weld_pattern_parent.h"
#include "program_common/weld_root_poses.h"
#include "program_common/welder_form_script.h"
#include "program_root/multi_weld/multi_weld_program_node_contribution.h"

using namespace tesk::velk_scope;
using Form = WelderFormScript::Form;

struct MultiWeldProgramNodeContribution::Context
{
    std::shared_ptr<ArcOwner> start;
    std::shared_ptr<WeldPatternParent> pattern;
    std::shared_ptr<WeldRootPoses> root;
    std::shared_ptr<WeldInstallationNode> install;
};

bool MultiWeldProgramNodeContribution::findContext(Context& context)
{
    // The weld start is found among the pattern's children: the pattern and
    // the root above it are the weld start's too.
    context.start = NodeContext::contributionOf<ArcOwner>(getWeldStartTreeNode());
    context.pattern = context.start ? NodeContext::contributionOf<WeldPatternParent>(m_node.parentTreeNode()) : nullptr;
    context.root = context.start ? m_node.weldRoot() : nullptr;
    context.install = getInstall();
    return context.start && context.pattern && context.root;
}

bool MultiWeldProgramNodeContribution::beadsStrike(Context& context)
{
    // Without the installation the welder's form is unknown: no arc line may
    // name ports or a proxy that the script never declared.
    return context.install && !context.root->imitatesRun();
}

std::optional<MultiWeldProgramNodeContribution::CraftParam> MultiWeldProgramNodeContribution::beadRow(Context& context)
{
    if (enableProcessParameters) {
        const auto rows = getinstallCraftParam();
        const auto chosen = rows.find(parameterID);
        if (chosen != rows.end())
            return chosen->second;
        return std::nullopt;
    }
    // The weld start's row only when the weld start's settings strike with
    // it: with its arc switched off or its row "No" the arc values in force
    // are nobody's choice (0 A, 0 V, no pre-flow). Its seam may weld nothing
    // itself (the pattern suppresses it for the passes).
    if (context.start->arcEnabledForSeam())
        return context.start->obtainWeldingProcessParameterInformation();
    return std::nullopt;
}

bool MultiWeldProgramNodeContribution::beadHasStartPose(short bead)
{
    const std::vector<double> stored = multiWeldStartingPoses;
    const std::vector<bool> taught = allStartPositionEditStatus;
    const auto index = static_cast<std::size_t>(bead);
    if (bead < 0 || (index + 1) * 6 > stored.size() || index >= taught.size() || !taught[index])
        return false;
    const auto first = stored.begin() + static_cast<long>(index * 6);
    return TaughtPointLists::usable(std::vector<double>(first, first + 6));
}

bool MultiWeldProgramNodeContribution::seamToFollow()
{
    const Path seam = getWeldTrajectory();
    return std::any_of(seam.begin(), seam.end(), [](const NamedPose& point) { return point.first == "Linear"; });
}

bool MultiWeldProgramNodeContribution::beadsCanBeWelded()
{
    const short layers = numberOfLayers;
    for (short bead = 0; bead < layers; ++bead) {
        if (!beadHasStartPose(bead))
            return false;
    }
    if (layers > 0 && !seamToFollow())
        return false;
    Context context;
    if (!findContext(context) || !beadsStrike(context))
        return true;
    return beadRow(context).has_value();
}

std::string MultiWeldProgramNodeContribution::moveLine(
    Context& context, std::vector<double> pose, double speed, const QString& blend)
{
    // Taught points are mapped through the inverse of the feature as it was
    // when the weld start was taught, as the weld start maps its own point,
    // so a bead lands where it was taught under a user feature.
    pose.resize(6, 0.0);
    const QString target = context.root->getRunningPose(
        QString::fromStdString(context.start->seamStartPoint().second), ScriptPoseText::waypoint(pose));
    return QString("moveLine(%1,%2,%3,%4,%5)")
        .arg(target, ScriptNumber::qText(context.start->linearAcceleration()), ScriptNumber::qText(speed), blend,
            QStringLiteral("0"))
        .toStdString();
}

void MultiWeldProgramNodeContribution::generateScript(Writer writer)
{
    if (isSuppress)
        return;
    // The beads strike with the pass's own row or the weld start's: one the
    // welder cannot be given leaves the program without a script.
    const auto install = getInstall();
    const auto start = NodeContext::contributionOf<ArcOwner>(getWeldStartTreeNode());
    const int row = enableProcessParameters ? int(parameterID) : start ? start->obtainWeldingProcessID() : -1;
    if (install && row >= 0)
        install->requireWeldableRow(row, getTitle());
    multiWeldScript(writer);
}

void MultiWeldProgramNodeContribution::writeArcEnd(
    Writer writer, Context& context, const CraftParam& row, bool rowValues, bool detectionThread)
{
    const Form form = WelderFormScript::formOf(context.install->weldTypeIndex, context.install->communicationTypeIndex);
    if (form == Form::Laser) {
        WelderFormScript::writeLaserFall(*writer);
        return;
    }
    // The row has one arc-end time for burn-back and post-flow.
    const double endTime = row.craft_arc_extinguishing_time;
    WelderFormScript::ArcEndValues values = WelderFormScript::ArcEndValues::fromVariables();
    if (form == Form::Device) {
        values = WelderFormScript::ArcEndValues::of(row.craft_off_current, row.craft_off_voltage, endTime, endTime);
    } else if (rowValues) {
        values = WelderFormScript::ArcEndValues::of(
            context.install->getActualCurrentToAnalogCurrent(row.craft_off_current),
            context.install->getActualVoltageToAnalogVoltage(row.craft_off_voltage), endTime, endTime);
    }
    WelderFormScript::writeArcEnd(*writer, form, values, [&] {
        if (detectionThread)
            context.start->killThreadDetectionArcing(writer, WelderFormScript::detectionThreadName());
    });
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
    writeArcEnd(writer, context, context.start->obtainWeldingProcessParameterInformation(), false,
        context.start->startsDetectionThread());
}

void MultiWeldProgramNodeContribution::multiWeldScript(Writer writer)
{
    Context context;
    if (!findContext(context))
        return;
    const double speed = context.start->linearSpeed();
    const QString blend = ScriptNumber::qText(context.start->linearBlend());
    const double transition = transitionSpeed;

    endWeldStartArc(writer, context);

    if (context.pattern->removesInitialRunLimit()) {
        const Path base = getWeldTrajectory();
        if (!base.empty()) {
            std::vector<double> lift = base.back().second;
            lift.resize(6, 0.0);
            lift[2] += 0.01;
            writer->appendLine(moveLine(context, lift, speed, blend));
        }
    }

    // Without a seam to follow a bead would strike where it stands: the
    // node reports itself undefined, and no bead is written.
    if (!seamToFollow())
        return;
    const std::vector<Path> beads = getMultiWeldTrajectory();
    for (short i = 0; i < short(numberOfLayers) && static_cast<std::size_t>(i) < beads.size(); ++i) {
        // A bead whose start was never taught (or a pass loaded without its
        // points) would weld around the frame's origin.
        if (!beadHasStartPose(i))
            continue;
        const Path& bead = beads[static_cast<std::size_t>(i)];
        std::vector<double> remembered(6, 0.0);
        bool arcOn = false;
        for (std::size_t k = 0; k < bead.size() && k < getWeldTrajectory().size(); ++k) {
            const auto& [name, pose] = bead[k];
            if (name == "WeldStart") {
                writer->appendLine(moveLine(context, pose, transition, blend));
                artsen350ArcOnScript(writer, true);
                arcOn = true;
            } else if (name == "Linear") {
                remembered = pose;
                writer->appendLine(moveLine(context, pose, speed, blend));
            } else if (name == "Circular") {
                remembered = pose;
            }
        }
        if (arcOn)
            artsen350ArcOnScript(writer, false);
        // A bead without a segment point has nothing to lift from.
        if (remembered != std::vector<double>(6, 0.0)) {
            remembered[2] += 0.01;
            writer->appendLine(moveLine(context, remembered, transition, QStringLiteral("0")));
        }
    }
}

void MultiWeldProgramNodeContribution::artsen350ArcOnScript(Writer writer, bool arcOn)
{
    Context context;
    if (!findContext(context) || !beadsStrike(context))
        return;
    // No row in force: the node reports itself undefined, and no bead is
    // struck with values nobody chose.
    const auto row = beadRow(context);
    if (!row)
        return;
    const bool ownRow = enableProcessParameters;
    const Form form = WelderFormScript::formOf(context.install->weldTypeIndex, context.install->communicationTypeIndex);
    const bool detectionThread = form != Form::Laser && context.start->watchesArc();

    if (!arcOn) {
        writeArcEnd(writer, context, *row, ownRow, detectionThread);
        if (form != Form::Laser)
            writer->appendLine("sleep(off_arc_wait_next_arc_time)");
        return;
    }

    if (form == Form::Laser) {
        WelderFormScript::writeLaserStart(*writer, WelderFormScript::LaserValues::ofRow(*row));
        return;
    }
    // The variable holds the pre-flow only where the weld start struck.
    const double preFlow = context.install->frontGasSupplyTimeParam;
    WelderFormScript::ArcStartValues values = WelderFormScript::ArcStartValues::fromVariables();
    if (form == Form::Io && ownRow) {
        Artsen350 model;
        values = WelderFormScript::ArcStartValues::of(model.actualCurrentToAnalogCurrent(row->craft_current),
            model.voltageConversion(context.install->getActualVoltageToAnalogVoltage(row->craft_voltage)), preFlow);
    } else if (form == Form::Device) {
        values = WelderFormScript::ArcStartValues::of(row->craft_current, row->craft_voltage, preFlow);
    }
    ScriptLines::append(*writer, WelderFormScript::arcStartLines(form, values));
    if (detectionThread)
        context.start->runThreadDetectionArcing(writer, WelderFormScript::detectionThreadName());
}

void MultiWeldProgramNodeContribution::laserWeldArcOffScript(Writer, bool)
{ }
