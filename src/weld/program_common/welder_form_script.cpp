/*
 * Builds the script text that ends an arc, switches gas and ramps a laser down, for each way the
 * welder is driven. Most functions only return lines, while writeArcEnd and writeLaserFall put
 * them into a ScriptWriter in running order. The lines refer to ports, process variables and the
 * device proxy by name, so the script must have declared and assigned these before it reaches
 * them.
 */
#include "program_common/welder_form_script.h"

#include <velk_scope/script_writer.h>

#include "foundation/script_number.h"
#include "program_common/script_lines.h"

namespace {

// 2 means off in the device service's protocol.
std::string deviceCall(const char* call)
{
    // The call brings its own parentheses: "setGasStatus(1)" becomes
    // "weld_rpc_service.setGasStatus(1)".
    return std::string(WelderFormScript::deviceProxyName()) + "." + call;
}

} // namespace

WelderFormScript::Form WelderFormScript::formOf(int weldTypeIndex, short communicationTypeIndex)
{
    // The welding type is tested first, so type 1 with communication type 0 gives Laser and not
    // Io.
    if (weldTypeIndex == 1)
        return Form::Laser;
    return communicationTypeIndex == 0 ? Form::Io : Form::Device;
}

const char* WelderFormScript::deviceProxyName()
{
    return "weld_rpc_service";
}

std::string WelderFormScript::arcOffLine(Form form)
{
    switch (form) {
    case Form::Io:
        return "setStandardDigitalOutput(arc_port, false)";
    case Form::Device:
        return deviceCall("setWeldingStatus(2)");
    case Form::Laser:
        return laserOffLine();
    }
    return std::string();
}

std::string WelderFormScript::gasOnLine(Form form)
{
    switch (form) {
    case Form::Io:
        return "setStandardDigitalOutput(gas_port,true)";
    case Form::Device:
        return deviceCall("setGasStatus(1)");
    case Form::Laser:
        // An empty string stands for no gas command, so a caller has to expect a blank result for
        // a laser.
        return std::string();
    }
    return std::string();
}

std::string WelderFormScript::gasOffLine(Form form)
{
    switch (form) {
    case Form::Io:
        // Written without the blank after the comma, as stored programs and
        // the controller's logs have always shown it.
        return "setStandardDigitalOutput(gas_port,false)";
    case Form::Device:
        return deviceCall("setGasStatus(2)");
    case Form::Laser:
        // A laser has no shielding gas output of its own.
        return std::string();
    }
    return std::string();
}

std::string WelderFormScript::laserOffLine()
{
    return "setStandardDigitalOutput(laser_arc_start_output_io, false)";
}

WelderFormScript::ArcEndValues WelderFormScript::ArcEndValues::fromVariables()
{
    // The names fill the struct by position, so they must keep the order of its fields: current,
    // voltage, burn-back, post-flow.
    return {"off_arc_current", "off_arc_voltage", "off_arc_burn_back_time", "off_arc_lag_gas_supply_time"};
}

WelderFormScript::ArcEndValues WelderFormScript::ArcEndValues::of(
    double current, double voltage, double burnBackTime, double postFlowTime)
{
    return {ScriptNumber::text(current), ScriptNumber::text(voltage), ScriptNumber::text(burnBackTime),
        ScriptNumber::text(postFlowTime)};
}

std::vector<std::string> WelderFormScript::arcEndLines(Form form, const ArcEndValues& values)
{
    switch (form) {
    case Form::Io:
        return {"setStandardAnalogOutput(given_current_port," + values.current + ")",
            "setStandardAnalogOutput(given_voltage_port," + values.voltage + ")", "sleep(" + values.burnBackTime + ")",
            "setStandardDigitalOutput(arc_port,false)"};
    case Form::Device:
        // The call text stops at its open parenthesis and the value closes it: a current of "80"
        // gives "weld_rpc_service.setCurrent(80)". The end values are set before the sleep so that
        // they hold during the burn-back, and the arc goes off only after it.
        return {deviceCall("setCurrent(") + values.current + ")",
            deviceCall("setVoltageSeparationModel(") + values.voltage + ")", "sleep(" + values.burnBackTime + ")",
            arcOffLine(Form::Device)};
    case Form::Laser:
        break;
    }
    return {};
}

std::vector<std::string> WelderFormScript::arcEndResetLines(Form form, const ArcEndValues& values)
{
    switch (form) {
    case Form::Io:
        // Gas is switched on again before the wait, so the post-flow runs whatever state the gas
        // output was left in.
        return {"setStandardAnalogOutput(given_current_port,0)", "setStandardAnalogOutput(given_voltage_port,0)",
            gasOnLine(Form::Io), "sleep(" + values.postFlowTime + ")", gasOffLine(Form::Io)};
    case Form::Device:
        return {deviceCall("setCurrent(0)"), deviceCall("setVoltageSeparationModel(0)"), gasOnLine(Form::Device),
            "sleep(" + values.postFlowTime + ")", gasOffLine(Form::Device)};
    case Form::Laser:
        break;
    }
    return {};
}

void WelderFormScript::writeArcEnd(tesk::velk_scope::ScriptWriter& writer, Form form, const ArcEndValues& values,
    const std::function<void()>& afterArcOff)
{
    // For Laser both lists are empty, so only the callback would write anything; a laser is ended
    // through writeLaserFall.
    ScriptLines::append(writer, arcEndLines(form, values));
    // The callback defaults to empty, and calling an empty std::function throws.
    if (afterArcOff)
        afterArcOff();
    ScriptLines::append(writer, arcEndResetLines(form, values));
}

void WelderFormScript::writeLaserFall(tesk::velk_scope::ScriptWriter& writer)
{
    // A fall time of 0 needs its own branch: the cycle count would be 0, the loop would not run,
    // and both outputs would keep their last values.
    writer.ifCondition("slow_fall_number == 0");
    writer.appendLine("setStandardAnalogOutput(peak_power_io,0.0)");
    writer.appendLine("setStandardAnalogOutput(scanning_frequency_io,0.0)");
    writer.elseCondition();
    // A whole number of 0.1 s steps, so that the last step reaches 0 (a
    // fall of 0.3 s is 2.999... steps in floating point).
    writer.appendLine("local number_of_fall_cycles = math.ceil(slow_fall_number / 0.1 - 1e-9)");
    // The loop is opened as text: the writer's own counted loop takes a
    // fixed count, the fall's count is known only when the script runs.
    writer.appendLine("for i=1,number_of_fall_cycles do");
    writer.increaseIndent();
    // Power drops in equal steps that end at 0: with 0.3 s there are 3 cycles, giving 2/3, 1/3 and
    // 0 of the peak. A time between steps is rounded up, so 0.25 s also takes 3 cycles and lasts
    // 0.3 s.
    writer.appendLine(
        "setStandardAnalogOutput(peak_power_io,peak_power_number * (number_of_fall_cycles - i)/number_of_fall_cycles)");
    writer.appendLine("setStandardAnalogOutput(scanning_frequency_io,scanning_frequency_number * "
                      "(number_of_fall_cycles - i)/number_of_fall_cycles)");
    writer.sleep(0.1);
    // This end closes the loop opened as text, and the next one closes the if/else.
    writer.end();
    writer.end();
    // Written after both branches, so the laser output goes off only once power and frequency are
    // at 0, with or without a fall.
    writer.appendLine("setStandardDigitalOutput(laser_arc_start_output_io,false)");
}
