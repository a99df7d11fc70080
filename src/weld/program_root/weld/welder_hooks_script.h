#pragma once

#include "program_common/welder_form_script.h"

#include <optional>

namespace tesk::velk_scope {
class ScriptWriter;
}

// The stop and pause hooks at the head of a welding program. Both switch the
// welder off. The controller goes on with the interrupted move as soon as the
// program plays again, and no hook runs then: so a pause that switched a
// burning arc (or laser) off leaves a thread behind that strikes it again at
// the first cycle after play, and tells the arc-detection thread to give
// that strike its time. Without it the rest of the seam would be travelled
// with the arc off and the run would end as a success.
class WelderHooksScript
{
public:
    WelderHooksScript() = delete;

    // Device form: the proxy remembers whether the script last switched the
    // arc on, as the welder behind the device service cannot always be
    // asked (the direct driver has no arc input). Written after the proxy's
    // declaration, before the hooks.
    static void writeArcRecord(tesk::velk_scope::ScriptWriter& writer);

    // Without a form (no installation) the hooks switch nothing: no port or
    // proxy would be declared.
    static void writeHooks(
        tesk::velk_scope::ScriptWriter& writer, std::optional<WelderFormScript::Form> form, bool deviceServiceDeclared);

private:
    static void writeStrikeAfterPlay(tesk::velk_scope::ScriptWriter& writer, WelderFormScript::Form form);
};
