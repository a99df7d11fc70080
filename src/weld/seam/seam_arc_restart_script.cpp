#include "seam/seam_arc_restart_script.h"

#include "foundation/weld_common_datatype.h"
#include "installation/weld_installation_node.h"
#include "program_common/arc_owner.h"
#include "program_common/node_context.h"
#include "program_common/script_lines.h"
#include "program_common/weld_root_poses.h"
#include "program_common/welder_form_script.h"
#include "seam/seam_plan.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

namespace {

std::shared_ptr<WeldParametersProgramNodeContribution> parametersInForce(const NodeContext& tree)
{
    const auto own = tree.treeNode();
    const auto plan = SeamPlan::above(tree);
    return plan ? plan->parametersInForce(own.get()) : nullptr;
}

} // namespace

void SeamArcRestartScript::write(
    const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const NodeContext& tree, int type)
{
    writer->appendLine("speedFractionCritical(true)");
    if (type == weld_common_datatype::welder::ARC_WELDING)
        writeArc(writer, tree);
    else if (type == weld_common_datatype::welder::LASER_WELDING)
        writeLaser(writer, tree);
}

void SeamArcRestartScript::writeArc(
    const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const NodeContext& tree)
{
    using Form = WelderFormScript::Form;
    const auto start = tree.above<ArcOwner>();
    const auto install = tree.installation();
    if (!start || !install || !start->arcEnabledForSeam())
        return;
    const auto parameters = parametersInForce(tree);
    if (!parameters) {
        // The weld start's own strike: its row's values, assigned again.
        start->artsen350ActualScript(writer);
        return;
    }
    // The weld-parameters node assigned the I/O form's variables; the device
    // form takes its values as numbers.
    const Form form = short(install->communicationTypeIndex) == 0 ? Form::Io : Form::Device;
    auto values = form == Form::Device ? parameters->arcProcess().startValues()
                                       : WelderFormScript::ArcStartValues::fromVariables();
    const auto root = tree.weldRoot();
    values.notesPreFlow = root && root->strikesNotePreFlow();
    ScriptLines::append(*writer, WelderFormScript::arcStartLines(form, values));
    if (start->startsDetectionThread())
        start->runThreadDetectionArcing(writer, WelderFormScript::detectionThreadName());
}

void SeamArcRestartScript::writeLaser(
    const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const NodeContext& tree)
{
    const auto start = tree.above<ArcOwner>();
    if (!start || !start->arcEnabledForSeam())
        return;
    const auto parameters = parametersInForce(tree);
    if (!parameters) {
        start->laserWeldActualScript(writer);
        return;
    }
    // The weld-parameters node's values, given the laser variables again: a
    // laser spot between the node and this strike fired with its own, and
    // they are the spot's alone.
    WelderFormScript::writeLaserStart(*writer, parameters->laserValues());
}
