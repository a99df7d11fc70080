#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program_common/welder_form_script.h"

namespace tesk::velk_scope {
class ScriptWriter;
}

// The stop, pause and resume hooks at the head of a welding program. Stop and
// pause switch the welder off. A pause that switched a burning arc (or laser)
// off has the resume hook strike it again while the arm still stands, before
// the controller goes on with the interrupted move: the rest of the seam is
// welded from where the pause left it, or, when the arc does not come, the
// run ends there instead of travelling it unwelded. A pause inside a strike's
// gas pre-flow has the resume hook let the gas flow that whole pre-flow
// again before the strike goes on.
class WelderHooksScript
{
public:
    WelderHooksScript() = delete;

    // How a paused seam strikes again.
    struct Restrike
    {
        // Script text: the seconds of gas before the arc, the pre-flow in
        // force where the pause came (a number, or the global the strikes
        // note it in).
        std::string preFlowTime = "0";
        // Wait for the arc-success signal, striking again as the detection
        // thread does, and abort when the arc never comes; without it the arm
        // goes on after the strike, as a seam without detection starts.
        bool confirmed = false;
        // A strike of the program may be paused inside its gas pre-flow (not
        // in a dry run, which strikes nothing): on resume the gas flows
        // that whole pre-flow again before the strike goes on.
        bool preFlowAgain = false;
    };

    // The welder behind the device service, where the script declares its
    // proxy: one switched through Modbus signals on the controller, or the
    // direct driver, which weld_agent alone reaches.
    enum class DeviceWelder { None, Modbus, DirectDriver };

    // Device form: the checked proxy (CheckedWelderProxyScript) remembers
    // whether the script last switched the arc on, as the welder behind the
    // device service cannot always be asked (the direct driver has no arc
    // input). What it declares first: weld_agent's own proxy
    // (`weld_rpc_device`, past every check: the hooks' off calls go there,
    // so that each is made whatever weld_agent answers and to whichever
    // welder it drives),
    // and the arc's record.
    static std::vector<std::string> arcRecordDeclarations();

    // Without a form (no installation) the hooks switch nothing: no port or
    // proxy would be declared, and no resume hook is written.
    static void writeHooks(tesk::velk_scope::ScriptWriter& writer, std::optional<WelderFormScript::Form> form,
        DeviceWelder deviceWelder, const Restrike& restrike);

    // The lines of the stop and pause hooks that leave the welder off.
    // Whatever the controller switches itself comes first (the arc and gas
    // outputs, the laser output, the Modbus welder's signals), the device
    // service's calls last: a device call that fails ends the hook there,
    // and the controller's own lines must have run by then.
    static std::vector<std::string> offLines(std::optional<WelderFormScript::Form> form, DeviceWelder deviceWelder);

private:
    static void writeResumeHook(
        tesk::velk_scope::ScriptWriter& writer, WelderFormScript::Form form, const Restrike& restrike);
    static void writeArcConfirmation(tesk::velk_scope::ScriptWriter& writer, WelderFormScript::Form form);
    // The other branch of the resume hook: a pause that came inside a
    // strike's gas pre-flow.
    static bool writesPreFlowAgain(std::optional<WelderFormScript::Form> form, const Restrike& restrike);
    static void writePreFlowAgain(tesk::velk_scope::ScriptWriter& writer, WelderFormScript::Form form);
};
