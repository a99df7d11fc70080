#include "weld_start/weld_parameters/weld_parameters_program_node_contribution.h"

#include <QString>

#include <velk_scope/program_api.h>

#include "foundation/script_number.h"
#include "foundation/service_type_name.h"
#include "foundation/weld_node_manage.h"
#include "foundation/weldmanagementfactory.h"
#include "installation/weld_installation_node.h"
#include "installation/weld_installation_node_service.h"
#include "program_common/arc_owner.h"
#include "program_common/script_lines.h"
#include "program_common/weld_root_poses.h"
#include "program_common/welder_form_script.h"
#include "weld_start/weld_parameters/weld_parameters_program_node_view.h"

using namespace tesk::velk_scope;
using weld_common_datatype::weld_node_management::WeldNodeType;

namespace {

std::string line(const char* templ, double value)
{
    return QString::fromUtf8(templ).arg(ScriptNumber::qText(value)).toStdString();
}

} // namespace

WeldParametersProgramNodeContribution::WeldParametersProgramNodeContribution(std::shared_ptr<ProgramApiProvider> api,
    std::shared_ptr<WeldParametersProgramNodeView> view, std::shared_ptr<DataModel> model,
    std::shared_ptr<ProgramCreationContext> context)
    : NodeContribution(api, view)
    , m_model(model)
    , m_context(std::move(context))
    , m_view(std::move(view))
    , weldParamsGussNumberName("weldParamsGussNumberName", 0, model, KeyRule::nodeNumber())
    , weldParamsBasicName("weldParamsBasicName", "WeldParams", model)
    // The ranges the screen's fields take; the set-points are judged by the
    // welder they go to.
    , onVoltagePara("onVoltagePara", 22.0, model, KeyRule::setPoint())
    , onCurrentPara("onCurrentPara", 180.0, model, KeyRule::setPoint())
    , onRepeatTimesPara("onRepeatTimesPara", 1, model, KeyRule::between(1, 10))
    , onPrepareTimePara("onPrepareTimePara", 0.1, model, KeyRule::between(0, 100))
    , onFrontGasSupplyTimePara("onFrontGasSupplyTimePara", 0.1, model, KeyRule::between(0, 100))
    , onFrontWireSupplyTimePara("onFrontWireSupplyTimePara", 0.1, model, KeyRule::time().unscripted())
    , offCurrentPara("offCurrentPara", 0.0, model, KeyRule::setPoint())
    , offVoltagePara("offVoltagePara", 0.0, model, KeyRule::setPoint())
    , offBurnBackTimePara("offBurnBackTimePara", 0.1, model, KeyRule::between(0, 100))
    , offWaitNextArcTimePara("offWaitNextArcTimePara", 0.0, model, KeyRule::between(0, 100))
    , offLagGasSupplyTimePara("offLagGasSupplyTimePara", 0.1, model, KeyRule::between(0, 100))
    , offLagWireSupplyTimePara("offLagWireSupplyTimePara", 0.1, model, KeyRule::time().unscripted())
    , peakPowerNumber("peakPowerNumber", 5.0, model, KeyRule::setPoint())
    , scanningFrequencyNumber("scanningFrequencyNumber", 3.0, model, KeyRule::setPoint())
    , slowRiseNumber("slowRiseNumber", 0.0, model, KeyRule::between(0, 100))
    , slowFallNumber("slowFallNumber", 0.0, model, KeyRule::between(0, 100))
    , chkArcOnSelect("chkArcOnSelect", false, model, KeyRule::screenOnly())
    , chkArcOffSelect("chkArcOffSelect", false, model, KeyRule::screenOnly())
    , pbnArcOnParamSelect("pbnArcOnParamSelect", true, model, KeyRule::screenOnly())
    , pbnArcOffParamSelect("pbnArcOffParamSelect", false, model, KeyRule::screenOnly())
    , rdoUseStandardParamSelect("rdoUseStandardParamSelect", true, model, KeyRule::screenOnly())
{
    m_identity = WeldManagementFactory::getWeldManageInstance()->createWeldNodeManage();
    const auto record = m_identity->getWeldNodeInformationPtr(WeldNodeType::WELD_PARAM_NODE);
    weldParamsBasicName = record->displayName;
}

WeldParametersProgramNodeContribution::~WeldParametersProgramNodeContribution() = default;

std::string WeldParametersProgramNodeContribution::getTitle()
{
    return std::string(weldParamsBasicName) + "_" + std::to_string(static_cast<short>(weldParamsGussNumberName));
}

#define WELD_PARAMS_SETTER(setter, type, key, action)                                                                  \
    void WeldParametersProgramNodeContribution::setter(type value)                                                     \
    {                                                                                                                  \
        record(action, [this, value] { key = value; });                                                                \
    }

WELD_PARAMS_SETTER(setArcOnCurrent, double, onCurrentPara, "set_arc_on_current_param")
WELD_PARAMS_SETTER(setArcOnVoltage, double, onVoltagePara, "set_arc_on_voltage_Param")
WELD_PARAMS_SETTER(setArcOnRepeatTimes, short, onRepeatTimesPara, "set_arc_on_repeat_times_param")
WELD_PARAMS_SETTER(setArcOnPrepareTime, double, onPrepareTimePara, "set_arc_on_prepare_time_param")
WELD_PARAMS_SETTER(
    setArcOnFrontGasSupplyTime, double, onFrontGasSupplyTimePara, "set_arc_on_front_gas_supply_time_param")
WELD_PARAMS_SETTER(setPeakPower, double, peakPowerNumber, "set_peak_power")
WELD_PARAMS_SETTER(setScanningFrequency, double, scanningFrequencyNumber, "set_scanning_frequency")
WELD_PARAMS_SETTER(setSlowRiseTime, double, slowRiseNumber, "set_slow_rise_time")
WELD_PARAMS_SETTER(setSlowFallTime, double, slowFallNumber, "set_slow_fall_time")
WELD_PARAMS_SETTER(setArcOffCurrent, double, offCurrentPara, "set_arc_off_param")
WELD_PARAMS_SETTER(setArcOffVoltage, double, offVoltagePara, "set_arc_off_voltage_param")
WELD_PARAMS_SETTER(setArcOffBurnBackTime, double, offBurnBackTimePara, "set_arc_off_burn_back_time_param")
WELD_PARAMS_SETTER(setArcOffLagGasSupplyTime, double, offLagGasSupplyTimePara, "set_arc_off_lag_gas_supply_time")
WELD_PARAMS_SETTER(setArcOffWaitNextArconTime, double, offWaitNextArcTimePara, "set_wait_next_arcon_time")
WELD_PARAMS_SETTER(setPbnArcOnSelect, bool, pbnArcOnParamSelect, "set_pbn_arc_on_param_clicked")
WELD_PARAMS_SETTER(setPbnArcOffSelect, bool, pbnArcOffParamSelect, "set_pbn_arc_off_param_clicked")
WELD_PARAMS_SETTER(setRdoUseStandardParam, bool, rdoUseStandardParamSelect, "set_rdo_use_standarn_param_clicked")

#undef WELD_PARAMS_SETTER

void WeldParametersProgramNodeContribution::generateScript(Writer writer)
{
    if (auto install = getInstall()) {
        const int weldType = install->weldTypeIndex;
        if (weldType == 0)
            generateArcWeldingScript(writer);
        else if (weldType == 1)
            generateLaserScript(writer);
    }
    writer->writeChildren();
}

void WeldParametersProgramNodeContribution::generateArcWeldingScript(Writer writer)
{
    auto install = getInstall();
    if (!install)
        return;
    // The welder is given these set-points at once (and the end values at
    // the ends that follow): where an arc is struck with them, values it
    // cannot take leave the program without a script, naming the node and
    // the key. Where nothing strikes with them they are not sent at all: a
    // value the welder or the output cannot take would stop the run after
    // the robot moved, and no strike that follows takes them.
    const bool strikes = strikesWithItsValues();
    if (strikes)
        install->requireWeldableValues(getTitle(), arcSetPoints());
    const auto form = WelderFormScript::formOf(0, install->communicationTypeIndex);
    writer->appendLine("--临时修改的起弧工艺参数");
    writer->appendLine(line("on_arc_current = %1", install->getActualCurrentToAnalogCurrent(onCurrentPara)));
    writer->appendLine(line("on_arc_voltage = %1", install->getActualVoltageToAnalogVoltage(onVoltagePara)));
    writer->appendLine(QString("on_arc_repeat_times =%1").arg(int(short(onRepeatTimesPara))).toStdString());
    writer->appendLine(line("on_arc_prepare_time = %1", onPrepareTimePara));
    writer->appendLine(line("on_arc_front_gas_supply_time = %1", onFrontGasSupplyTimePara));
    // In force from here on for the resume hook's strike again too.
    writer->appendLine(WelderFormScript::preFlowNoteLine(ScriptNumber::text(onFrontGasSupplyTimePara)));
    writer->appendLine("--临时修改的熄弧工艺参数");
    writer->appendLine(line("off_arc_current = %1", install->getActualCurrentToAnalogCurrent(offCurrentPara)));
    writer->appendLine(line("off_arc_voltage = %1", install->getActualVoltageToAnalogVoltage(offVoltagePara)));
    writer->appendLine(line("off_arc_lag_gas_supply_time = %1", offLagGasSupplyTimePara));
    writer->appendLine(line("off_arc_burn_back_time = %1", offBurnBackTimePara));
    writer->appendLine(line("off_arc_wait_next_arc_time = %1", offWaitNextArcTimePara));
    // The new set-points go to the welder at once, in the form the
    // installation drives it: the device service takes amperes and volts,
    // and only the I/O form has the analog port variables.
    if (!strikes)
        return;
    const bool io = form == WelderFormScript::Form::Io;
    ScriptLines::append(*writer,
        WelderFormScript::setPointLines(form, io ? "on_arc_current" : ScriptNumber::text(onCurrentPara),
            io ? "on_arc_voltage" : ScriptNumber::text(onVoltagePara)));
}

bool WeldParametersProgramNodeContribution::strikesWithItsValues() const
{
    // A dry run strikes nothing, and under a weld start whose seam strikes
    // no arc (switched off, no row, suppressed) neither a strike again nor
    // an end takes these values; elsewhere they may be in force for one.
    if (const auto root = m_node.weldRoot(); root && root->imitatesRun())
        return false;
    const auto start = m_node.above<ArcOwner>();
    return !start || start->arcEnabledForSeam();
}

WelderFormScript::ArcProcess WeldParametersProgramNodeContribution::arcProcess() const
{
    return {onCurrentPara, onVoltagePara, onFrontGasSupplyTimePara, offCurrentPara, offVoltagePara, offBurnBackTimePara,
        offLagGasSupplyTimePara};
}

WelderFormScript::LaserValues WeldParametersProgramNodeContribution::laserValues() const
{
    return {peakPowerNumber, scanningFrequencyNumber, slowRiseNumber, slowFallNumber};
}

std::vector<WeldInstallationNode::NodeValue> WeldParametersProgramNodeContribution::arcSetPoints() const
{
    return {{"onCurrentPara", "craft_current", onCurrentPara}, {"onVoltagePara", "craft_voltage", onVoltagePara},
        {"offCurrentPara", "craft_off_current", offCurrentPara},
        {"offVoltagePara", "craft_off_voltage", offVoltagePara}};
}

std::vector<WeldInstallationNode::NodeValue> WeldParametersProgramNodeContribution::laserSetPoints() const
{
    return {{"peakPowerNumber", "craft_power", peakPowerNumber},
        {"scanningFrequencyNumber", "craft_las_frequency", scanningFrequencyNumber}};
}

void WeldParametersProgramNodeContribution::generateLaserScript(Writer writer)
{
    // The outputs take these at once, as they are: where the laser is
    // struck with them, a power or frequency they cannot give leaves the
    // program without a script; where nothing is, the outputs are left as
    // they stand (every laser start gives them its own values first).
    const bool strikes = strikesWithItsValues();
    if (auto install = getInstall(); install && strikes)
        install->requireWeldableValues(getTitle(), laserSetPoints());
    ScriptLines::append(*writer, WelderFormScript::laserValueLines(laserValues()));
    // The outputs alone: the laser itself is switched by the seams.
    if (strikes)
        ScriptLines::append(*writer, WelderFormScript::laserOutputLines());
}
