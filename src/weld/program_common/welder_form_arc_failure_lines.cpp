// What a run that a missing arc ends says before it aborts: the run's
// timeline then tells why and where, not only that abort() was called.

#include <cstdio>

#include <velk_scope/script_writer.h>

#include "program_common/welder_form_script.h"

namespace {

// `text` as a script string; a node's title may hold quotes, backslashes or
// anything else a person typed.
std::string scriptString(const std::string& text)
{
    std::string quoted = "\"";
    for (const unsigned char c : text) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
            quoted += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03u", unsigned(c));
            quoted += escaped;
        } else {
            quoted += char(c);
        }
    }
    return quoted + "\"";
}

} // namespace

void WelderFormScript::writeArcNotStruckAbort(
    tesk::velk_scope::ScriptWriter& writer, const std::string& tries, const std::string& place)
{
    writer.appendLine("textmsg(\"the arc did not strike after \", " + tries + ", " + tries
        + " == 1 and \" try\" or \" tries\", " + place + ")");
    writer.appendLine("abort()");
}

void WelderFormScript::writeArcLostAbort(tesk::velk_scope::ScriptWriter& writer, const std::string& place)
{
    writer.appendLine("textmsg(\"the arc went out\", " + place + ")");
    writer.appendLine("abort()");
}

std::string WelderFormScript::arcPlaceText(const std::string& nodeTitle)
{
    return scriptString(" at " + nodeTitle);
}

const char* WelderFormScript::arcPlaceName()
{
    return "weld_arc_place";
}
