#include "seam/seam_arc_end_script.h"

#include <QDebug>
#include <cmath>

#include "installation/weld_installation_node.h"
#include "program_common/arc_owner.h"
#include "program_common/node_context.h"
#include "program_common/script_lines.h"
#include "program_common/welder_form_script.h"
#include "seam/seam_plan.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

bool SeamArcEndScript::isZero(double value)
{
    return std::fabs(value) < 1e-9;
}

void SeamArcEndScript::write(
    const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const NodeContext& tree, int type)
{
    using Form = WelderFormScript::Form;
    if (type != weld_common_datatype::welder::ARC_WELDING && type != weld_common_datatype::welder::LASER_WELDING)
        return;
    const auto start = tree.above<ArcOwner>();
    const auto install = tree.installation();
    if (!start || !install) {
        qWarning() << "Seam end not written: the segment stands outside a weld start or the host has no welding"
                      " installation";
        return;
    }
    // Dry run, no row, arc switched off: the seam struck nothing to end.
    if (!start->arcEnabledForSeam())
        return;

    if (type == weld_common_datatype::welder::LASER_WELDING) {
        WelderFormScript::writeLaserFall(*writer);
        return;
    }

    const bool killThread = start->startsDetectionThread();
    if (short(install->communicationTypeIndex) == 0) {
        WelderFormScript::writeArcEnd(*writer, Form::Io, WelderFormScript::ArcEndValues::fromVariables(), [&] {
            if (killThread)
                start->killThreadDetectionArcing(writer, WelderFormScript::detectionThreadName());
        });
        return;
    }

    // Device form: the end values in force, as numbers. A weld-parameters
    // node before the end gives its own, as it does to the I/O form's
    // variables; otherwise the row's as stored, one arc-end time serving
    // burn-back and post-flow.
    if (killThread)
        start->killThreadDetectionArcing(writer, WelderFormScript::detectionThreadName());
    writer->sleep(0);
    const auto own = tree.treeNode();
    const auto parameters = SeamPlan::above(tree)->parametersInForce(own.get());
    const auto process = parameters
        ? parameters->arcProcess()
        : WelderFormScript::ArcProcess::ofRow(start->obtainWeldingProcessParameterInformation(), 0);
    if (isZero(process.offCurrent) && isZero(process.offVoltage) && isZero(process.burnBackTime)
        && isZero(process.postFlowTime)) {
        writer->appendLine(WelderFormScript::arcOffLine(Form::Device));
        return;
    }
    WelderFormScript::writeArcEnd(*writer, Form::Device, process.endValues());
}
