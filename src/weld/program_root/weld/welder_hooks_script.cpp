#include "program_root/weld/welder_hooks_script.h"

#include <string>
#include <vector>

#include <velk_scope/script_writer.h>

#include "foundation/script_number.h"
#include "program_common/script_lines.h"

using Form = WelderFormScript::Form;

namespace {

const char* const kArcCommanded = "weld_arc_commanded";
const char* const kDeviceProxy = "weld_rpc_device";
// Set by the pause hook, read by the resume hook: a global, as the hooks
// share no scope.
const char* const kStrikeOnResume = "weld_strike_on_resume";
// The Modbus output signals of the welder's arc and gas, as weld_agent
// registers them on the controller.
const char* const kArcSignal = "STARTWELDING";
const char* const kGasSignal = "GASDETECTION";
const char* const kWireSignal = "INCHINGWIREFEEDING";
// The Modbus welder's proxy: the check every welder command goes through,
// and what weld_agent answers for each command carried out.
const char* const kCheckedCommand = "weld_welder_command";
const char* const kCommandDone = "weld_command_done";
// The commands that switch the welder or give it a set-point; each answers 0
// once carried out (inching through the controller: 6).
const char* const kWelderCommands[] = {"setWeldingStatus", "setGasStatus", "setReverseWireFeed", "setCurrent",
    "setVoltage", "setVoltageSeparationModel", "setPowerWorkingModel", "robotReady", "resetAddrToZero", "errReset"};

// Whether the arc (or laser) burns when the hook runs, before it is
// switched off.
std::string burningTest(Form form)
{
    switch (form) {
    case Form::Io:
        return "getStandardDigitalOutput(arc_port)";
    case Form::Laser:
        return "getStandardDigitalOutput(laser_arc_start_output_io)";
    case Form::Device:
        return kArcCommanded;
    }
    return "false";
}

} // namespace

void WelderHooksScript::writeArcRecord(tesk::velk_scope::ScriptWriter& writer, DeviceWelder deviceWelder)
{
    const std::string proxy = WelderFormScript::deviceProxyName();
    const bool checked = deviceWelder == DeviceWelder::Modbus;
    writer.appendLine(std::string("local ") + kDeviceProxy + " = " + proxy);
    writer.appendLine(std::string("local ") + kArcCommanded + " = false");
    if (!checked) {
        writer.appendLine(proxy + " = setmetatable({}, {__index = " + kDeviceProxy + "})");
        writer.appendLine("function " + proxy + ".setWeldingStatus(state)");
        writer.increaseIndent();
        writer.appendLine(std::string(kArcCommanded) + " = state == 1");
        writer.appendLine(std::string("return ") + kDeviceProxy + ".setWeldingStatus(state)");
        writer.end();
        return;
    }
    writeWelderCommandCheck(writer);
    // Every call reaches the check; its own frame is kept (no tail call), so
    // that the check's error names the line of the node that gave the
    // command.
    writer.appendLine(proxy + " = setmetatable({}, {__index = function(_, command)");
    writer.increaseIndent();
    writer.appendLine("return function(...)");
    writer.increaseIndent();
    writer.appendLine(std::string("local answer = ") + kCheckedCommand + "(command, ...)");
    writer.appendLine("return answer");
    writer.end();
    writer.decreaseIndent();
    writer.appendLine("end})");
    writer.appendLine("function " + proxy + ".setWeldingStatus(state)");
    writer.increaseIndent();
    writer.appendLine(std::string(kArcCommanded) + " = state == 1");
    writer.appendLine(std::string("local answer = ") + kCheckedCommand + "(\"setWeldingStatus\", state)");
    writer.appendLine("return answer");
    writer.end();
}

void WelderHooksScript::writeWelderCommandCheck(tesk::velk_scope::ScriptWriter& writer)
{
    // weld_agent's answer of a command carried out; queries are not held to one.
    std::string done = std::string("local ") + kCommandDone + " = {";
    for (const char* command : kWelderCommands)
        done += std::string(command) + " = 0, ";
    done += "setInchingWireFeed = 6}";
    writer.appendLine(done);
    writer.appendLine(std::string("local function ") + kCheckedCommand + "(command, ...)");
    writer.increaseIndent();
    writer.appendLine(std::string("local answer = ") + kDeviceProxy + "[command](...)");
    writer.appendLine(std::string("local done = ") + kCommandDone + "[command]");
    writer.ifCondition("done == nil or answer == 0 or answer == done");
    writer.appendLine("return answer");
    writer.end();
    // The controller's own signals reach the welder whatever became of
    // weld_agent; the stop hook then makes weld_agent's off calls as well.
    for (const char* signal : {kArcSignal, kGasSignal, kWireSignal})
        writer.appendLine(std::string("modbusSetOutputSignal(\"") + signal + "\", 0)");
    writer.appendLine(std::string(kArcCommanded) + " = false");
    writer.appendLine("local given = {}");
    writer.appendLine("for i, value in ipairs({...}) do given[i] = tostring(value) end");
    writer.appendLine("local why = answer == 1 and \" (it drives no welder)\" or answer == -1 and \" (it did not reach "
                      "the controller)\" or \"\"");
    // Level 3: the line that gave the command, through the proxy's function.
    writer.appendLine("error(\"the welder did not carry out \" .. command .. \"(\" .. table.concat(given, \",\") .. "
                      "\"): weld_agent answered \" .. tostring(answer) .. why, 3)");
    writer.end();
}

std::vector<std::string> WelderHooksScript::offLines(std::optional<Form> form, DeviceWelder deviceWelder)
{
    std::vector<std::string> lines;
    if (!form)
        return lines;
    if (*form == Form::Io) {
        lines.push_back(WelderFormScript::arcOffLine(Form::Io));
        lines.push_back(WelderFormScript::gasOffLine(Form::Io));
    } else if (*form == Form::Laser) {
        lines.push_back(WelderFormScript::laserOffLine());
    }
    if (deviceWelder == DeviceWelder::None)
        return lines;
    // The Modbus welder's own signals, written by the controller: they
    // switch the welder off also when weld_agent is gone.
    if (deviceWelder == DeviceWelder::Modbus) {
        for (const char* signal : {kArcSignal, kGasSignal})
            lines.push_back(std::string("modbusSetOutputSignal(\"") + signal + "\", 0)");
    }
    if (*form == Form::Device && deviceWelder == DeviceWelder::Modbus) {
        // Past the check of the Modbus welder's proxy (writeArcRecord): an
        // off call weld_agent does not carry out must not end the hook before
        // the next one is made.
        for (const char* call : {"setWeldingStatus(2)", "setGasStatus(2)"})
            lines.push_back(std::string(kDeviceProxy) + "." + call);
        return lines;
    }
    lines.push_back(WelderFormScript::arcOffLine(Form::Device));
    lines.push_back(WelderFormScript::gasOffLine(Form::Device));
    return lines;
}

void WelderHooksScript::writeHooks(tesk::velk_scope::ScriptWriter& writer, std::optional<Form> form,
    DeviceWelder deviceWelder, const Restrike& restrike)
{
    const std::vector<std::string> off = offLines(form, deviceWelder);
    const auto writeOffLines = [&] { ScriptLines::append(writer, off); };

    writer.appendLine("function app:call_after_stop(name)");
    writer.increaseIndent();
    writer.appendLine("if name == \"rob1\" then");
    writer.increaseIndent();
    writeOffLines();
    writer.appendLine("if isSpeedFractionCritical then");
    writer.increaseIndent();
    writer.appendLine("speedFractionCritical(false)");
    writer.end();
    writer.end();
    writer.end();

    writer.appendLine("function app:call_after_pause(name)");
    writer.increaseIndent();
    writer.appendLine("if name == \"rob1\" then");
    writer.increaseIndent();
    if (form)
        writer.appendLine(std::string(kStrikeOnResume) + " = " + burningTest(*form));
    writeOffLines();
    writer.end();
    writer.end();

    if (form)
        writeResumeHook(writer, *form, restrike);
}

void WelderHooksScript::writeResumeHook(tesk::velk_scope::ScriptWriter& writer, Form form, const Restrike& restrike)
{
    writer.appendLine("function app:call_before_resume(name)");
    writer.increaseIndent();
    writer.appendLine(std::string("if name == \"rob1\" and ") + kStrikeOnResume + " then");
    writer.increaseIndent();
    writer.appendLine(std::string(kStrikeOnResume) + " = false");
    if (form == Form::Laser) {
        WelderFormScript::writeLaserSwitchOn(writer);
    } else {
        ScriptLines::append(
            writer, WelderFormScript::preFlowAndStrikeLines(form, ScriptNumber::text(restrike.preFlowTime)));
        if (restrike.confirmed)
            writeArcConfirmation(writer, form);
    }
    writer.end();
    writer.end();
}

void WelderHooksScript::writeArcConfirmation(tesk::velk_scope::ScriptWriter& writer, Form form)
{
    // As many strikes as the detection thread allows, each waited for as
    // the thread waits; an arc that never comes ends the run where the arm
    // stands.
    writer.appendLine("local strikes = 1");
    writer.appendLine("local waited");
    WelderFormScript::writeArcWait(writer, form, "waited");
    writer.whileCondition(WelderFormScript::arcMissingGuardTest(form));
    writer.appendLine(WelderFormScript::arcSwitchLine(form, false));
    writer.ifCondition("strikes > on_arc_repeat_times");
    WelderFormScript::writeArcNotStruckAbort(writer, "strikes", WelderFormScript::arcPlaceName());
    writer.end();
    writer.sleep(0.2);
    writer.appendLine(WelderFormScript::arcSwitchLine(form, true));
    writer.appendLine("strikes = strikes + 1");
    WelderFormScript::writeArcWait(writer, form, "waited");
    writer.end();
}
