// The multi-layer pass's lines of the robot script: per bead the move to its
// start, the arc start, the moves along the bead, the arc end and a lift.

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <optional>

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
#include "weld_start/weld_parameters/weld_parameters_in_force.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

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

// The values the beads strike and end with: the pass's own row, else those
// in force after the weld start: a weld-parameters node written between the
// weld start and the pass, or the weld start's row.
struct MultiWeldProgramNodeContribution::BeadValues
{
    enum class Source { OwnRow, Parameters, WeldStartRow };
    Source source = Source::WeldStartRow;
    CraftParam row; // OwnRow and WeldStartRow
    std::shared_ptr<WeldParametersProgramNodeContribution> parameters;

    WelderFormScript::ArcProcess arcProcess(double preFlowTime) const
    {
        return parameters ? parameters->arcProcess() : WelderFormScript::ArcProcess::ofRow(row, preFlowTime);
    }
    WelderFormScript::LaserValues laserValues() const
    {
        return parameters ? parameters->laserValues() : WelderFormScript::LaserValues::ofRow(row);
    }
};

std::shared_ptr<WeldParametersProgramNodeContribution> MultiWeldProgramNodeContribution::parametersInForce()
{
    // The script runs the weld start's strike (or its values), then its
    // children, then the pattern's children up to the pass.
    const auto own = m_node.treeNode();
    const auto pattern = m_node.parentTreeNode();
    const auto startTree = getWeldStartTreeNode();
    if (!pattern || !startTree)
        return nullptr;
    WeldParametersInForce inForce;
    bool afterStart = false;
    for (const auto& child : pattern->getChildren()) {
        if (NodeContext::sameNode(child, own))
            break;
        afterStart = afterStart || NodeContext::sameNode(child, startTree);
        if (afterStart)
            inForce.follow(child);
    }
    return inForce.current();
}

std::optional<MultiWeldProgramNodeContribution::BeadValues> MultiWeldProgramNodeContribution::beadValues(
    Context& context)
{
    BeadValues values;
    if (enableProcessParameters) {
        const auto rows = getinstallCraftParam();
        const auto chosen = rows.find(parameterID);
        if (chosen == rows.end())
            return std::nullopt;
        values.source = BeadValues::Source::OwnRow;
        values.row = chosen->second;
        return values;
    }
    // The weld start's values only when the weld start's settings strike
    // with them: with its arc switched off or its row "No" the arc values in
    // force are nobody's choice. Its seam may weld nothing itself (the
    // pattern suppresses it for the passes): the beads still strike with
    // what it chose.
    if (!context.start->arcEnabledForSeam())
        return std::nullopt;
    values.parameters = parametersInForce();
    if (values.parameters) {
        values.source = BeadValues::Source::Parameters;
        return values;
    }
    values.row = context.start->obtainWeldingProcessParameterInformation();
    return values;
}

bool MultiWeldProgramNodeContribution::beadHasStartPose(short bead)
{
    return beadStartProblem(bead).empty();
}

std::string MultiWeldProgramNodeContribution::beadStartProblem(short bead)
{
    const std::vector<double> stored = multiWeldStartingPoses;
    const std::vector<bool> taught = allStartPositionEditStatus;
    const auto index = static_cast<std::size_t>(bead);
    const std::string which = "bead " + std::to_string(bead + 1);
    if (bead < 0 || index >= taught.size() || !taught[index])
        return "the start point of " + which + " is not taught";
    if ((index + 1) * 6 > stored.size())
        return "key '" + multiWeldStartingPoses.key() + "' holds no start point for " + which;
    const auto first = stored.begin() + static_cast<long>(index * 6);
    if (!TaughtPointLists::usable(std::vector<double>(first, first + 6)))
        return "key '" + multiWeldStartingPoses.key() + "' holds a value that is not a finite number for " + which;
    return std::string();
}

bool MultiWeldProgramNodeContribution::seamToFollow()
{
    const Path seam = getWeldTrajectory();
    return std::any_of(seam.begin(), seam.end(), [](const NamedPose& point) { return point.first == "Linear"; });
}

std::string MultiWeldProgramNodeContribution::whyBeadsCannotBeWelded()
{
    const short layers = numberOfLayers;
    for (short bead = 0; bead < layers; ++bead) {
        if (std::string why = beadStartProblem(bead); !why.empty())
            return why;
    }
    const auto startTree = getWeldStartTreeNode();
    const auto startNode = NodeContext::contributionOf<ProgramNodeContribution>(startTree);
    const std::string start = startNode ? startNode->getTitle() : std::string();
    if (layers > 0 && !seamToFollow()) {
        return startTree ? "its weld start " + start + " has no linear segment for the beads to follow"
                         : std::string("its weld pattern has no weld start for the beads to follow");
    }
    Context context;
    if (!findContext(context) || !beadsStrike(context) || beadValues(context))
        return std::string();
    // The pass's own row is judged above: without one the beads strike with
    // what the weld start strikes with, and it strikes with nothing.
    return "its beads have no process row to strike with: its weld start " + start + " " + context.start->whyNoArc()
        + "; choose a row for the pass";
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
    // A row the welder cannot be given, where the beads strike with it,
    // leaves the program without a script, naming the node that chose the
    // row: the pass for its own, else the weld start. A weld-parameters
    // node in force is judged where it stands.
    Context context;
    if (findContext(context) && beadsStrike(context) && seamToFollow()) {
        if (const auto values = beadValues(context); values && !values->parameters) {
            const bool own = values->source == BeadValues::Source::OwnRow;
            const auto chooser
                = own ? nullptr : NodeContext::contributionOf<ProgramNodeContribution>(getWeldStartTreeNode());
            context.install->requireWeldableRow(own ? int(parameterID) : context.start->obtainWeldingProcessID(),
                chooser ? chooser->getTitle() : getTitle(), ProcessRowLimits::Strike | ProcessRowLimits::End);
        }
    }
    multiWeldScript(writer);
}

void MultiWeldProgramNodeContribution::writeArcEnd(
    Writer writer, Context& context, const BeadValues& values, bool detectionThread)
{
    const Form form = WelderFormScript::formOf(context.install->weldTypeIndex, context.install->communicationTypeIndex);
    if (form == Form::Laser) {
        WelderFormScript::writeLaserFall(*writer);
        return;
    }
    WelderFormScript::ArcEndValues end = WelderFormScript::ArcEndValues::fromVariables();
    const auto process = values.arcProcess(0);
    if (form == Form::Device)
        end = process.endValues();
    else if (values.source == BeadValues::Source::OwnRow)
        end = process.inAnalogCommands(*context.install).endValues();
    WelderFormScript::writeArcEnd(*writer, form, end, [&] {
        if (detectionThread)
            context.start->killThreadDetectionArcing(writer, WelderFormScript::detectionThreadName());
    });
}

void MultiWeldProgramNodeContribution::writeProcessVariables(Writer writer, Context& context)
{
    // The I/O form's beads strike and end with the process variables: they
    // are given the values in force here, since the weld start assigns them
    // only where its own seam strikes, and a suppressed one not at all. The
    // pass's own row goes out as numbers.
    if (!beadsStrike(context)
        || WelderFormScript::formOf(context.install->weldTypeIndex, context.install->communicationTypeIndex)
            != Form::Io)
        return;
    const auto values = beadValues(context);
    if (!values || values->source == BeadValues::Source::OwnRow)
        return;
    ScriptLines::append(*writer,
        values->arcProcess(context.install->frontGasSupplyTimeParam).inAnalogCommands(*context.install).assignments());
}

void MultiWeldProgramNodeContribution::multiWeldScript(Writer writer)
{
    Context context;
    if (!findContext(context))
        return;
    const double speed = context.start->linearSpeed();
    const QString blend = ScriptNumber::qText(context.start->linearBlend());
    const double transition = transitionSpeed;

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
    writeProcessVariables(writer, context);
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
    // No values in force: the node reports itself undefined, and no bead is
    // struck with values nobody chose.
    const auto values = beadValues(context);
    if (!values)
        return;
    const Form form = WelderFormScript::formOf(context.install->weldTypeIndex, context.install->communicationTypeIndex);
    const bool detectionThread = form != Form::Laser && context.start->watchesArc();

    if (!arcOn) {
        writeArcEnd(writer, context, *values, detectionThread);
        if (form != Form::Laser)
            writer->appendLine("sleep(off_arc_wait_next_arc_time)");
        return;
    }

    if (form == Form::Laser) {
        WelderFormScript::writeLaserStart(*writer, values->laserValues());
        return;
    }
    const auto process = values->arcProcess(context.install->frontGasSupplyTimeParam);
    WelderFormScript::ArcStartValues start = WelderFormScript::ArcStartValues::fromVariables();
    if (form == Form::Io && values->source == BeadValues::Source::OwnRow) {
        // The pass's own row through the analog outputs, converted once by
        // the installation's machine, as the weld start converts a row:
        // the same row reaches the welder as the same current and voltage.
        start = process.inAnalogCommands(*context.install).startValues();
    } else if (form == Form::Device) {
        start = process.startValues();
    }
    start.notesPreFlow = context.root->strikesNotePreFlow();
    ScriptLines::append(*writer, WelderFormScript::arcStartLines(form, start));
    // A bead whose arc does not strike is named, not the weld start whose
    // thread watches it.
    if (detectionThread)
        context.start->runThreadDetectionArcing(writer, WelderFormScript::detectionThreadName(), getTitle());
}

void MultiWeldProgramNodeContribution::laserWeldArcOffScript(Writer, bool)
{ }
