#include "seam/seam_arc_end_script.h"

#include "installation/weld_installation_node.h"
#include "program_common/welder_form_script.h"
#include "seam/seam_node_tree.h"
#include "weld_start/weld_start/weldstart_program_node_contribution.h"

#include <QDebug>
#include <QString>

#include <cmath>

namespace {

const char* const kDetectionThread = "detection_arcing_thread";

std::string number(double value)
{
    return QString::number(value, 'g', 6).toStdString();
}

void appendAll(const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const std::vector<std::string>& lines)
{
    for (const auto& line : lines)
        writer->appendLine(line);
}

} // namespace

bool SeamArcEndScript::isZero(double value)
{
    return std::fabs(value) < 1e-9;
}

void SeamArcEndScript::write(
    const std::shared_ptr<tesk::velk_scope::ScriptWriter>& writer, const SeamNodeTree& tree, int type)
{
    using Form = WelderFormScript::Form;
    if (type != weld_common_datatype::welder::ARC_WELDING && type != weld_common_datatype::welder::LASER_WELDING)
        return;
    const auto start = tree.weldStart();
    const auto install = tree.installation();
    if (!start || !install) {
        qWarning() << "Seam end not written: the segment stands outside a weld start or the host has no welding"
                      " installation";
        return;
    }
    // Dry run, no row, arc switched off: the weld start struck nothing to end.
    if (!start->writesArcStart())
        return;

    if (type == weld_common_datatype::welder::LASER_WELDING) {
        WelderFormScript::writeLaserFall(*writer);
        return;
    }

    const bool killThread = start->startsDetectionThread();
    if (short(install->communicationTypeIndex) == 0) {
        const auto values = WelderFormScript::ArcEndValues::fromVariables();
        appendAll(writer, WelderFormScript::arcEndLines(Form::Io, values));
        if (killThread)
            start->killThreadDetectionArcing(writer, kDetectionThread);
        appendAll(writer, WelderFormScript::arcEndResetLines(Form::Io, values));
        return;
    }

    // Device form: the row's end values as stored; one arc-end time serves
    // burn-back and post-flow.
    if (killThread)
        start->killThreadDetectionArcing(writer, kDetectionThread);
    writer->sleep(0);
    const auto row = start->obtainWeldingProcessParameterInformation();
    if (isZero(row.craft_off_current) && isZero(row.craft_off_voltage) && isZero(row.craft_arc_extinguishing_time)) {
        writer->appendLine(WelderFormScript::arcOffLine(Form::Device));
        return;
    }
    WelderFormScript::ArcEndValues values;
    values.current = number(row.craft_off_current);
    values.voltage = number(row.craft_off_voltage);
    values.burnBackTime = number(row.craft_arc_extinguishing_time);
    values.postFlowTime = values.burnBackTime;
    appendAll(writer, WelderFormScript::arcEndLines(Form::Device, values));
    appendAll(writer, WelderFormScript::arcEndResetLines(Form::Device, values));
}
