#include "program_root/weld/welder_hooks_script.h"

#include "program_common/script_lines.h"

#include <velk_scope/script_writer.h>

#include <string>
#include <vector>

using Form = WelderFormScript::Form;

namespace {

const char* const kArcCommanded = "weld_arc_commanded";
const char* const kDeviceProxy = "weld_rpc_device";
const char* const kArcWasOn = "arc_was_on";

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

void WelderHooksScript::writeArcRecord(tesk::velk_scope::ScriptWriter& writer)
{
    const std::string proxy = WelderFormScript::deviceProxyName();
    writer.appendLine(std::string("local ") + kDeviceProxy + " = " + proxy);
    writer.appendLine(std::string("local ") + kArcCommanded + " = false");
    writer.appendLine(proxy + " = setmetatable({}, {__index = " + kDeviceProxy + "})");
    writer.appendLine("function " + proxy + ".setWeldingStatus(state)");
    writer.increaseIndent();
    writer.appendLine(std::string(kArcCommanded) + " = state == 1");
    writer.appendLine(std::string("return ") + kDeviceProxy + ".setWeldingStatus(state)");
    writer.end();
}

void WelderHooksScript::writeHooks(
    tesk::velk_scope::ScriptWriter& writer, std::optional<Form> form, bool deviceServiceDeclared)
{
    std::vector<std::string> offLines;
    if (form)
        offLines = WelderFormScript::offLines(*form, deviceServiceDeclared);
    const auto writeOffLines = [&] { ScriptLines::append(writer, offLines); };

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
        writer.appendLine(std::string("local ") + kArcWasOn + " = " + burningTest(*form));
    writeOffLines();
    if (form)
        writeStrikeAfterPlay(writer, *form);
    writer.end();
    writer.end();
}

void WelderHooksScript::writeStrikeAfterPlay(tesk::velk_scope::ScriptWriter& writer, Form form)
{
    writer.ifCondition(kArcWasOn);
    writer.appendLine(std::string(WelderFormScript::strikePendingName()) + " = true");
    // The thread is resumed only when the program plays on; a stop ends it
    // unrun.
    writer.appendLine("weld_strike_after_pause = thread(function()");
    writer.increaseIndent();
    writer.appendLine(WelderFormScript::arcSwitchLine(form, true));
    writer.decreaseIndent();
    writer.appendLine("end,\"Resume\")");
    writer.appendLine("run(weld_strike_after_pause)");
    writer.end();
}
