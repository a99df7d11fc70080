// The start of a weld in each welder form: set-points, gas pre-flow, arc on,
// the arc-success tests of the detection thread and the laser's slow rise.

#include <velk_scope/script_writer.h>

#include "foundation/script_number.h"
#include "installation/weld_installation_node.h"
#include "program_common/script_lines.h"
#include "program_common/welder_form_script.h"

namespace {

std::string deviceCall(const std::string& call)
{
    return std::string(WelderFormScript::deviceProxyName()) + "." + call;
}

// The variables of the arc process that the seams assign and the
// weld-parameters node re-assigns; the installation declares the re-strike
// count and the prepare time itself.
const char* const kProcessVariables[] = {
    "on_arc_current",
    "on_arc_voltage",
    "on_arc_front_gas_supply_time",
    "off_arc_current",
    "off_arc_voltage",
    "off_arc_burn_back_time",
    "off_arc_lag_gas_supply_time",
    "off_arc_wait_next_arc_time",
};

const char* const kPeakPowerOutput = "setStandardAnalogOutput(peak_power_io,peak_power_number)";
const char* const kScanningFrequencyOutput = "setStandardAnalogOutput(scanning_frequency_io,scanning_frequency_number)";

} // namespace

std::vector<std::string> WelderFormScript::processVariableDeclarations()
{
    std::vector<std::string> lines;
    for (const char* name : kProcessVariables)
        lines.push_back(std::string("local ") + name + "=0");
    // A global, as the resume hook above reads it; each seam's detection
    // thread names its seam there.
    lines.push_back(std::string(arcPlaceName()) + "=\"\"");
    return lines;
}

std::string WelderFormScript::processVariableAssignment(const std::string& name, double value)
{
    return name + "=" + ScriptNumber::text(value);
}

std::string WelderFormScript::arcSwitchLine(Form form, bool on)
{
    switch (form) {
    case Form::Io:
        return on ? "setStandardDigitalOutput(arc_port,true)" : "setStandardDigitalOutput(arc_port,false)";
    case Form::Device:
        return deviceCall(on ? "setWeldingStatus(1)" : "setWeldingStatus(2)");
    case Form::Laser:
        return on ? "setStandardDigitalOutput(laser_arc_start_output_io,true)"
                  : "setStandardDigitalOutput(laser_arc_start_output_io,false)";
    }
    return std::string();
}

WelderFormScript::ArcStartValues WelderFormScript::ArcStartValues::fromVariables()
{
    return {"on_arc_current", "on_arc_voltage", "on_arc_front_gas_supply_time"};
}

WelderFormScript::ArcStartValues WelderFormScript::ArcStartValues::of(
    double current, double voltage, double preFlowTime)
{
    return {ScriptNumber::text(current), ScriptNumber::text(voltage), ScriptNumber::text(preFlowTime)};
}

WelderFormScript::ArcProcess WelderFormScript::ArcProcess::ofRow(
    const weld_common_datatype::weld_node_management::CraftParam& row, double preFlowTime)
{
    return {row.craft_current, row.craft_voltage, preFlowTime, row.craft_off_current, row.craft_off_voltage,
        row.craft_arc_extinguishing_time, row.craft_arc_extinguishing_time};
}

WelderFormScript::ArcProcess WelderFormScript::ArcProcess::inAnalogCommands(WeldInstallationNode& install) const
{
    ArcProcess commands = *this;
    commands.current = install.getActualCurrentToAnalogCurrent(current);
    commands.voltage = install.getActualVoltageToAnalogVoltage(voltage);
    commands.offCurrent = install.getActualCurrentToAnalogCurrent(offCurrent);
    commands.offVoltage = install.getActualVoltageToAnalogVoltage(offVoltage);
    return commands;
}

std::vector<std::string> WelderFormScript::ArcProcess::assignments() const
{
    const std::pair<const char*, double> variables[] = {
        {"on_arc_current", current},
        {"on_arc_voltage", voltage},
        {"on_arc_front_gas_supply_time", preFlowTime},
        {"off_arc_current", offCurrent},
        {"off_arc_voltage", offVoltage},
        {"off_arc_burn_back_time", burnBackTime},
        {"off_arc_lag_gas_supply_time", postFlowTime},
    };
    std::vector<std::string> lines;
    for (const auto& [name, value] : variables)
        lines.push_back(processVariableAssignment(name, value));
    return lines;
}

WelderFormScript::ArcStartValues WelderFormScript::ArcProcess::startValues() const
{
    return ArcStartValues::of(current, voltage, preFlowTime);
}

WelderFormScript::ArcEndValues WelderFormScript::ArcProcess::endValues() const
{
    return ArcEndValues::of(offCurrent, offVoltage, burnBackTime, postFlowTime);
}

std::vector<std::string> WelderFormScript::setPointLines(
    Form form, const std::string& current, const std::string& voltage)
{
    switch (form) {
    case Form::Io:
        return {"setStandardAnalogOutput(given_current_port," + current + ")",
            "setStandardAnalogOutput(given_voltage_port," + voltage + ")"};
    case Form::Device:
        return {deviceCall("setCurrent(" + current + ")"), deviceCall("setVoltageSeparationModel(" + voltage + ")")};
    case Form::Laser:
        break;
    }
    return {};
}

const char* WelderFormScript::preFlowInForceName()
{
    return "weld_pre_flow_in_force";
}

std::string WelderFormScript::preFlowNoteLine(const std::string& preFlowTime)
{
    return std::string(preFlowInForceName()) + "=" + preFlowTime;
}

std::vector<std::string> WelderFormScript::arcStartLines(Form form, const ArcStartValues& values)
{
    if (form == Form::Laser)
        return {};
    std::vector<std::string> lines;
    if (values.notesPreFlow)
        lines.push_back(preFlowNoteLine(values.preFlowTime));
    const auto setPoints = setPointLines(form, values.current, values.voltage);
    lines.insert(lines.end(), setPoints.begin(), setPoints.end());
    const auto strike = preFlowAndStrikeLines(form, values.preFlowTime);
    lines.insert(lines.end(), strike.begin(), strike.end());
    return lines;
}

std::vector<std::string> WelderFormScript::preFlowAndStrikeLines(Form form, const std::string& preFlowTime)
{
    if (form == Form::Laser)
        return {};
    // The gas flows for the pre-flow time and is off again before the arc is
    // struck, in both forms. While it flows the script holds the pre-flow
    // under way: a pause there switches the gas off, and the resume hook
    // lets it flow that whole time again before the strike goes on. It is
    // given up before the gas goes off, so that the hook never leaves gas on
    // that no later line switches off.
    const std::string underWay = preFlowUnderWayName();
    return {underWay + "=" + preFlowTime, gasOnLine(form), "sleep(" + preFlowTime + ")", underWay + "=false",
        gasOffLine(form), arcSwitchLine(form, true)};
}

const char* WelderFormScript::preFlowUnderWayName()
{
    return "weld_pre_flow_under_way";
}

const char* WelderFormScript::strikePendingName()
{
    return "arc_strike_pending";
}

const char* WelderFormScript::detectionThreadName()
{
    return "detection_arcing_thread";
}

std::string WelderFormScript::arcMissingFirstTest(Form form)
{
    return form == Form::Io ? " not getStandardDigitalInput(arc_detection_port)"
                            : deviceCall("getArcSuccessful() == 0");
}

std::string WelderFormScript::arcPresentTest(Form form)
{
    return form == Form::Io ? "getStandardDigitalInput(arc_detection_port)" : deviceCall("getArcSuccessful() == 1");
}

std::string WelderFormScript::arcMissingGuardTest(Form form)
{
    return form == Form::Io ? "not getStandardDigitalInput(arc_detection_port)" : deviceCall("getArcSuccessful() == 0");
}

void WelderFormScript::writeArcWait(
    tesk::velk_scope::ScriptWriter& writer, Form form, const std::string& timer, const std::string& sinceStrike)
{
    // The timer adds up cycle times, which drift from the controller's own
    // clock: a read at "exactly" the preparation time may come a hair
    // before it. The last read comes half a cycle or more after it, so an
    // arc that arrives at the preparation time is always seen.
    writer.appendLine(timer + " = " + sinceStrike);
    writer.whileCondition(arcMissingGuardTest(form) + " and " + timer + " < on_arc_prepare_time + sched.sync_time / 2");
    writer.appendLine(timer + " = " + timer + " + sched.sync_time ");
    writer.sync();
    writer.end();
}

std::string WelderFormScript::arcAwaitedTest(Form form)
{
    return form == Form::Io ? "getStandardDigitalInput(arc_detection_port) == false"
                            : deviceCall("getArcSuccessful() == 0");
}

WelderFormScript::LaserValues WelderFormScript::LaserValues::ofRow(
    const weld_common_datatype::weld_node_management::CraftParam& row)
{
    return {
        row.craft_power, row.craft_las_frequency, row.craft_ramp_time / 1000.0, row.craft_slow_descent_time / 1000.0};
}

std::vector<std::string> WelderFormScript::laserValueLines(const LaserValues& values)
{
    // Plain assignments: the installation declares no laser value.
    return {"peak_power_number=" + ScriptNumber::text(values.peakPower),
        "scanning_frequency_number=" + ScriptNumber::text(values.scanningFrequency),
        "slow_rise_number=" + ScriptNumber::text(values.slowRise),
        "slow_fall_number=" + ScriptNumber::text(values.slowFall)};
}

std::vector<std::string> WelderFormScript::laserOutputLines()
{
    return {kPeakPowerOutput, kScanningFrequencyOutput};
}

std::vector<std::string> WelderFormScript::laserSwitchOnLines(const std::string& power, const std::string& frequency)
{
    return {"setStandardAnalogOutput(peak_power_io," + power + ")", arcSwitchLine(Form::Laser, true),
        "setStandardAnalogOutput(scanning_frequency_io," + frequency + ")"};
}

void WelderFormScript::writeLaserSwitchOn(tesk::velk_scope::ScriptWriter& writer)
{
    // A block of its own, so that the step count stays local to it in a
    // program of many seams and in the resume hook alike.
    writer.appendLine("do");
    writer.increaseIndent();
    // Whole 0.1 s steps, one more for a remainder (the small margin keeps a
    // rise of exactly n steps at n despite the decimal fraction), so the last
    // step reaches the peak power; no step commands more than the peak.
    // Without a rise there is no step, and the first power is the peak.
    writer.appendLine("local number_of_rise_cycles = math.ceil(slow_rise_number / 0.1 - 1e-9)");
    ScriptLines::append(writer,
        laserSwitchOnLines("math.min(peak_power_number,peak_power_number/math.max(number_of_rise_cycles,1))",
            "scanning_frequency_number"));
    writer.appendLine("for i=1,number_of_rise_cycles do");
    writer.increaseIndent();
    writer.appendLine(
        "setStandardAnalogOutput(peak_power_io,math.min(peak_power_number,peak_power_number/number_of_rise_cycles*i))");
    writer.sleep(0.1);
    writer.end();
    writer.appendLine(kPeakPowerOutput);
    writer.end();
}

void WelderFormScript::writeLaserStart(tesk::velk_scope::ScriptWriter& writer, const LaserValues& values)
{
    ScriptLines::append(writer, laserValueLines(values));
    writeLaserSwitchOn(writer);
}
