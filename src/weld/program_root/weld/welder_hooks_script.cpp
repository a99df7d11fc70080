#include "program_root/weld/welder_hooks_script.h"

#include <string>
#include <vector>

#include <velk_scope/script_writer.h>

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

std::vector<std::string> WelderHooksScript::arcRecordDeclarations()
{
    return {std::string("local ") + kDeviceProxy + " = " + WelderFormScript::deviceProxyName(),
        std::string("local ") + kArcCommanded + " = false"};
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
    if (*form == Form::Device) {
        // Past the check of the welder's proxy (CheckedWelderProxyScript): an
        // off call weld_agent does not carry out, or makes to another welder
        // than the run's, must not end the hook before the next one is made.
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
    // The resume hook reads it at every resume, also before any strike: the
    // script runtime refuses a name never given a value.
    if (writesPreFlowAgain(form, restrike))
        writer.appendLine(std::string(WelderFormScript::preFlowUnderWayName()) + "=false");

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
        ScriptLines::append(writer, WelderFormScript::preFlowAndStrikeLines(form, restrike.preFlowTime));
        if (restrike.confirmed)
            writeArcConfirmation(writer, form);
        if (writesPreFlowAgain(form, restrike))
            writePreFlowAgain(writer, form);
    }
    writer.end();
    writer.end();
}

bool WelderHooksScript::writesPreFlowAgain(std::optional<Form> form, const Restrike& restrike)
{
    // A laser has no gas of its own.
    return form && *form != Form::Laser && restrike.preFlowAgain;
}

void WelderHooksScript::writePreFlowAgain(tesk::velk_scope::ScriptWriter& writer, Form form)
{
    // A pause inside a strike's pre-flow switched the gas off, and the
    // script goes on with what is left of its wait: the gas flows again for
    // the whole pre-flow that strike gives, and stays on for the rest of the
    // wait, which the strike's own lines end with gas off and arc on.
    const std::string underWay = WelderFormScript::preFlowUnderWayName();
    writer.decreaseIndent();
    writer.appendLine("elseif name == \"rob1\" and " + underWay + " then");
    writer.increaseIndent();
    writer.appendLine(WelderFormScript::gasOnLine(form));
    writer.appendLine("sleep(" + underWay + ")");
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
