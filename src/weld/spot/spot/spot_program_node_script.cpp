// The robot script of a spot point: the linear move to the point, the spot
// of the installation's welding type, then the node's children.

#include <QDebug>
#include <stdexcept>

#include "installation/weld_installation_node.h"
#include "program_common/point_move_script.h"
#include "program_common/process_row_list.h"
#include "program_common/script_lines.h"
#include "program_common/weld_root_poses.h"
#include "program_common/welder_form_script.h"
#include "spot/spot/spot_program_node_contribution.h"

using weld_common_datatype::welder::ARC_WELDING;
using weld_common_datatype::welder::LASER_WELDING;

void SpotProgramNodeContribution::generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer)
{
    // A spot fired where the move to its point could not be written would
    // weld wherever the robot happens to be: no root, no move, no spot.
    if (m_node.weldRoot()) {
        moveNormalScript(writer, tesk::velk_scope::MoveNode::MOVE_L);
        const auto install = getInstall();
        if (!install) {
            qWarning() << "{weld}" << QString::fromStdString(getTitle())
                       << ": no welding installation, the spot is not written";
        } else {
            const int type = install->weldTypeIndex;
            if (type == ARC_WELDING || type == LASER_WELDING)
                spotScript(writer, static_cast<WelderType>(type));
        }
    } else {
        qWarning() << "{weld}" << QString::fromStdString(getTitle())
                   << "is not below a weld program root: neither its move nor its spot is written";
    }
    writer->writeChildren();
}

void SpotProgramNodeContribution::moveNormalScript(
    std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, tesk::velk_scope::MoveNode::ConfigType kind)
{
    const auto root = m_node.weldRoot();
    if (!root) {
        qWarning() << "{weld} no weld program root above the spot point: its move is not written";
        return;
    }
    const PointMoveScript::Motion motion{kind, cartesianAcceleration, cartesianSpeed, moveBlend(), motionTime};

    ScriptLines::append(*writer,
        PointMoveScript::pointLines(*root, m_identity.scriptVariableBase(), nodePose, nodeJoints,
            QString::fromStdString(inverseSolutionOfCoordinateSystem), motion));
}

std::shared_ptr<SpotStandardValues> SpotProgramNodeContribution::standardValuesInForce() const
{
    if (!chkSpotStandardParamClicked)
        return nullptr;
    const auto project = parentProject();
    if (!project)
        qWarning() << "{weld} a spot point outside a spot-weld project has no standard values: its own are used";
    return project;
}

SpotProgramNodeContribution::SpotValues SpotProgramNodeContribution::spotValues(WelderType type) const
{
    if (const auto project = standardValuesInForce())
        return project->standardSpotValues(type);
    if (type == LASER_WELDING)
        return {laserSpotTime, spotPeakPower, spotScanningFrequency};
    return {spotTime, spotCurrent, spotVoltage};
}

void SpotProgramNodeContribution::requireWeldableSpot(
    WeldInstallationNode& install, WelderType type, const SpotValues& values)
{
    // The values go to the welder as the node that keeps them holds them:
    // the project's standard values or the spot's own. Values the welder
    // cannot be given leave the program without a script, naming that node
    // and the key.
    const auto project = chkSpotStandardParamClicked ? parentProject() : nullptr;
    const auto holder = std::dynamic_pointer_cast<tesk::velk_scope::ProgramNodeContribution>(project);
    const std::string user = holder ? holder->getTitle() : getTitle();
    if (type == LASER_WELDING) {
        install.requireWeldableValues(user,
            {{project ? "standardLaserPeakPower" : "spotPeakPower", "craft_power", values.first},
                {project ? "standardLaserScanningFrequency" : "spotScanningFrequency", "craft_las_frequency",
                    values.second}});
        return;
    }
    install.requireWeldableValues(user,
        {{project ? "standardSpotCurrent" : "spotCurrent", "craft_current", values.first},
            {project ? "standardSpotVoltage" : "spotVoltage", "craft_voltage", values.second}});
}

void SpotProgramNodeContribution::spotScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, WelderType type)
{
    const auto root = m_node.weldRoot();
    const auto install = getInstall();
    if (!root || !install) {
        qWarning() << "{weld} the spot needs the weld program root and the welding installation: not written";
        return;
    }
    if (type != ARC_WELDING && type != LASER_WELDING)
        return;

    const SpotValues values = spotValues(type);
    if (root->imitatesRun()) {
        WelderFormScript::writeDryRunSpot(*writer, values.time);
        return;
    }
    requireWeldableSpot(*install, type, values);
    if (type == LASER_WELDING) {
        WelderFormScript::writeLaserSpot(*writer, {values.time, values.first, values.second});
        return;
    }

    WelderFormScript::ArcSpot spot;
    spot.time = values.time;
    spot.current = values.first;
    spot.voltage = values.second;
    const auto form = WelderFormScript::formOf(ARC_WELDING, install->communicationTypeIndex);
    spot.preFlowTime = install->frontGasSupplyTimeParam;
    spot.notesPreFlow = root->strikesNotePreFlow();
    if (form == WelderFormScript::Form::Io) {
        spot.analogCurrent = install->getActualCurrentToAnalogCurrent(values.first);
        spot.analogVoltage = install->getActualVoltageToAnalogVoltage(values.second);
    } else {
        // The end values go to weld_agent as the default row holds them: of
        // that row only they are judged. An installation that marks no
        // default row gives the short end: the end values stay 0, and the
        // arc simply goes off. A default row no node can use (deleted, or
        // stored under an id below 0) would end the spot without the
        // burn-back and lag gas it holds, so the spot is refused naming it,
        // as a weld start striking with it is.
        const int id = install->defaultId;
        install->requireWeldableRow(id, getTitle(), ProcessRowLimits::End);
        if (id == ProcessRowList::kNoRow) {
            qWarning() << "{weld} the installation marks no default process row: the spot ends by switching the arc "
                          "off";
        } else if (const auto row = install->processRow(id)) {
            spot.offCurrent = row->craft_off_current;
            spot.offVoltage = row->craft_off_voltage;
            spot.extinguishingTime = row->craft_arc_extinguishing_time;
            spot.fullEnd = !(isZero(spot.offCurrent) && isZero(spot.offVoltage) && isZero(spot.extinguishingTime));
        } else {
            throw std::runtime_error(getTitle() + ": " + unusableDefaultRow());
        }
    }
    WelderFormScript::writeArcSpot(*writer, form, spot);
}

std::string SpotProgramNodeContribution::whyNotDefined()
{
    if (std::string why = WaypointContribution::whyNotDefined(); !why.empty())
        return why;
    return unusableDefaultRow();
}

std::string SpotProgramNodeContribution::unusableDefaultRow()
{
    // Only an arc spot through weld_agent ends with the default row, and a
    // dry run strikes no arc.
    const auto root = m_node.weldRoot();
    const auto install = getInstall();
    if (!root || !install || int(install->weldTypeIndex) != ARC_WELDING || root->imitatesRun()
        || WelderFormScript::formOf(ARC_WELDING, install->communicationTypeIndex) != WelderFormScript::Form::Device)
        return std::string();
    const int id = install->defaultId;
    if (id == ProcessRowList::kNoRow || install->processRow(id))
        return std::string();
    return "it ends the arc with the installation's default " + install->unusableProcessRow(id);
}
