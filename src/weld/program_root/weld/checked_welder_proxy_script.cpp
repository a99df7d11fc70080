#include "program_root/weld/checked_welder_proxy_script.h"

#include <iterator>
#include <string>
#include <vector>

#include <velk_scope/script_writer.h>

#include "program_common/script_lines.h"
#include "program_root/weld/welder_hooks_script.h"

namespace {

// The commands that switch the welder or give it a set-point, with what
// weld_agent answers once one is carried out (0; inching through the
// controller: 6).
const char* const kCommandsDone = "local weld_command_done = {setWeldingStatus = 0, setGasStatus = 0, "
                                  "setReverseWireFeed = 0, setCurrent = 0, setVoltage = 0, "
                                  "setVoltageSeparationModel = 0, setPowerWorkingModel = 0, robotReady = 0, "
                                  "resetAddrToZero = 0, errReset = 0, setInchingWireFeed = 6}";

// Each function that ends the run is called by the command's own function,
// which the node's line called: level 3 of its error is that line. None of
// them is a tail call, which would take a level away.
const char* const kWelderNamed[] = {
    kCommandsDone,
    // The switches: a Modbus welder's are made through its own signals on
    // the controller, where the script reads back what the welder was told.
    "local weld_command_signal = {setWeldingStatus = \"STARTWELDING\", setGasStatus = \"GASDETECTION\", "
    "setInchingWireFeed = \"INCHINGWIREFEEDING\"}",
    "local weld_welder_begun = nil",
    // weld_agent names the welder that carries its commands out whole, in
    // one answer: its protocol, its address and the controller it is
    // behind, or the direct driver's welder, each with the selection since
    // which it is driven as it is. Another controller is another welder,
    // whatever its protocol and address, and so is the direct driver; and a
    // welder selected again was switched off, or made anew, by the
    // selection: the one the run began with is the run's.
    "local weld_driven_welder = weld_rpc_device.getDrivenWelder",
    "local function weld_welder_driven()",
    "  return tostring(weld_driven_welder())",
    "end",
    "local function weld_call_text(command, ...)",
    "  local given = {}",
    "  for i, value in ipairs({...}) do given[i] = tostring(value) end",
    "  return command .. \"(\" .. table.concat(given, \",\") .. \")\"",
    "end",
    // -2: the welder changed while a command waited for its turn (it wrote
    // nothing), or weld_agent drives no welder for a reading to read.
    "local function weld_answer_text(answer, reading)",
    "  local why = answer == 1 and \" (it drives no welder)\" or answer == -1 and \" (it did not reach the "
    "controller)\" or answer == -2 and (reading and \" (it drives no welder)\" or \" (it drives another welder than "
    "when it was asked)\") or \"\"",
    "  return tostring(answer) .. why",
    "end",
};

// A Modbus welder: every call goes to it, and its own signals on the
// controller are read back too.
const char* const kModbusWelder[] = {
    "local function weld_welder_of(command, named)",
    "  return named",
    "end",
    // The controller's own signals reach the welder whatever became of
    // weld_agent; the stop hook then makes weld_agent's off calls as well.
    "local function weld_end_run(why)",
    "  modbusSetOutputSignal(\"STARTWELDING\", 0)",
    "  modbusSetOutputSignal(\"GASDETECTION\", 0)",
    "  modbusSetOutputSignal(\"INCHINGWIREFEEDING\", 0)",
    "  weld_arc_commanded = false",
    "  error(why, 3)",
    "end",
};

// The direct driver's welder: weld_agent carries its switches and set-points
// out through the driver, and the rest (readings, the working mode, the
// fault reset) through the welder behind the controller's signals, which it
// names second ("..., its readings from ..."). A call is held to the welder
// it goes to: a change of the other one (a new address, another controller
// for the readings' welder) leaves a run that does not use it welding.
const char* const kDriverWelder[] = {
    "local weld_driver_command = {setWeldingStatus = true, setGasStatus = true, setInchingWireFeed = true, "
    "setReverseWireFeed = true, setCurrent = true, setVoltage = true, setVoltageSeparationModel = true, "
    "robotReady = true}",
    "local weld_readings_named = \", its readings from \"",
    "local function weld_welder_of(command, named)",
    "  local at = string.find(named, weld_readings_named, 1, true)",
    "  if at == nil then",
    "    return named",
    "  elseif weld_driver_command[command] then",
    "    return string.sub(named, 1, at - 1)",
    "  end",
    "  return string.sub(named, at + string.len(weld_readings_named))",
    "end",
    "local function weld_end_run(why)",
    "  weld_arc_commanded = false",
    "  error(why, 3)",
    "end",
};

// The change check, the arc reading and a command's function up to its
// call: the arc's last switch recorded; a switch-off goes out first,
// whichever welder weld_agent drives now is the better for it; nothing else
// goes to a welder the run did not begin with.
const char* const kCheckedCalls[] = {
    "local weld_welder_changed = \"the welder was changed mid-seam: \"",
    "local function weld_welder_change(command)",
    "  if weld_welder_begun == nil then",
    "    return nil",
    "  end",
    "  local driven = weld_welder_driven()",
    "  if weld_welder_of(command, driven) == weld_welder_of(command, weld_welder_begun) then",
    "    return nil",
    "  end",
    "  return \"weld_agent no longer drives the welder the run began with (\" .. weld_welder_begun .. \"): it drives "
    "\" "
    ".. driven",
    "end",
    // An arc that does not burn may be a welder changed under the run; a
    // reading that is neither 0 nor 1 tells nothing of the arc: the run
    // cannot watch it and ends as when it went out.
    "local function weld_checked_arc_reading(call)",
    "  return function(...)",
    "    local answer = call(...)",
    "    local change = answer ~= 1 and weld_welder_change(\"getArcSuccessful\")",
    "    if change then",
    "      weld_end_run(weld_welder_changed .. change .. \"; its arc reading getArcSuccessful() answered \" .. "
    "weld_answer_text(answer, true))",
    "    end",
    "    if answer ~= 0 and answer ~= 1 then",
    "      weld_end_run(\"weld_agent cannot tell whether the arc burns: it answered getArcSuccessful() with \" .. "
    "weld_answer_text(answer, true))",
    "    end",
    "    return answer",
    "  end",
    "end",
    "local function weld_checked_command(command, call, done)",
    "  local signal = weld_command_signal[command]",
    "  return function(...)",
    "    local state = ...",
    "    local off = signal ~= nil and state ~= 1",
    "    if command == \"setWeldingStatus\" then",
    "      weld_arc_commanded = state == 1",
    "    end",
    "    local change = not off and weld_welder_change(command)",
    "    if change then",
    "      weld_end_run(weld_welder_changed .. weld_call_text(command, ...) .. \" was not sent: \" .. change)",
    "    end",
    "    local answer = call(...)",
};

// What a Modbus welder's answer is held to: a command that waited while the
// welder changed is not carried out, or not in time; the run's end says
// that the welder changed.
const char* const kModbusAnswer[] = {
    "    if answer ~= 0 and answer ~= done then",
    "      change = weld_welder_change(command)",
    "      weld_end_run((change and weld_welder_changed or \"\") .. \"the welder did not carry out \" .. "
    "weld_call_text(command, ...) .. \": weld_agent answered \" .. weld_answer_text(answer) .. (change and \"; \" .. "
    "change or \"\"))",
    "    end",
};

// A switch-off, sent to whichever welder weld_agent drives, is compared
// once it has gone: a welder selected since the run began may have been
// switched off, or made anew, under the seam.
const char* const kOffCompared[] = {
    "    change = off and weld_welder_change(command)",
    "    if change then",
    "      weld_end_run(weld_welder_changed .. weld_call_text(command, ...) .. \" went to another welder: \" .. "
    "change)",
    "    end",
};

// A Modbus welder's switch is read back on its own signal: one that does
// not follow went to another welder, selected under the run as it was
// sent, which the end then names.
const char* const kModbusReadBack[] = {
    "    if signal ~= nil then",
    "      local reading = modbusGetSignalStatus(signal)",
    "      if reading ~= (off and 0 or 1) then",
    "        change = weld_welder_change(command)",
    "        weld_end_run((change and weld_welder_changed or \"\") .. \"the welder the run began with did not take \" "
    ".. weld_call_text(command, ...) .. \": weld_agent answered \" .. weld_answer_text(answer) .. \", but its \" .. "
    "signal .. \" signal reads \" .. tostring(reading) .. (change and \"; \" .. change or \": weld_agent no longer "
    "drives it\"))",
    "      end",
    "    end",
};

const char* const kCommandEnd[] = {
    "    return answer",
    "  end",
    "end",
};

const char* const kProxyTail[] = {
    "weld_rpc_service = setmetatable({}, {__index = function(commands, command)",
    "  local call = weld_rpc_device[command]",
    "  local done = weld_command_done[command]",
    "  local checked = call",
    "  if done ~= nil then",
    "    checked = weld_checked_command(command, call, done)",
    "  elseif command == \"getArcSuccessful\" then",
    "    checked = weld_checked_arc_reading(call)",
    "  end",
    "  rawset(commands, command, checked)",
    "  return checked",
    "end})",
    "weld_welder_begins = function()",
    "  weld_welder_begun = weld_welder_driven()",
    "end",
};

} // namespace

void CheckedWelderProxyScript::write(tesk::velk_scope::ScriptWriter& writer, Welder welder)
{
    ScriptLines::append(writer, WelderHooksScript::arcRecordDeclarations());
    // In a block of its own: its names take none of the places the script
    // runtime gives the program's own locals.
    writer.appendLine("local weld_welder_begins");
    writer.appendLine("do");
    writer.increaseIndent();
    const auto append = [&writer](const auto& lines) {
        ScriptLines::append(writer, std::vector<std::string>(std::begin(lines), std::end(lines)));
    };
    const bool modbus = welder == Welder::Modbus;
    append(kWelderNamed);
    if (modbus)
        append(kModbusWelder);
    else
        append(kDriverWelder);
    append(kCheckedCalls);
    if (modbus)
        append(kModbusAnswer);
    append(kOffCompared);
    if (modbus)
        append(kModbusReadBack);
    append(kCommandEnd);
    append(kProxyTail);
    writer.end();
}

std::string CheckedWelderProxyScript::welderBegunLine()
{
    return "weld_welder_begins()";
}
