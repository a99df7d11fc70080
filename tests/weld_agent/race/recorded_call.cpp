/*
 * Renders a recorded call as one report line, with times counted from the round's start.
 */
#include "recorded_call.h"

#include <sstream>

namespace race {

std::string callerName(int client)
{
    // Tested before the sign, since kInstallation is -2 and would otherwise read as setup.
    if (client == kInstallation)
        return "installation";
    return client < 0 ? std::string("setup") : "client " + std::to_string(client);
}

std::string RecordedCall::text(Clock::time_point roundStart) const
{
    std::ostringstream out;
    const auto since = [&](Clock::time_point at) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(at - roundStart).count();
    };
    out << callerName(client) << ": " << operation.text() << " sent " << since(sent) << " ms, answered "
        << since(answered) << " ms: ";
    if (reply.contains("result"))
        out << reply["result"].dump();
    else
        out << reply.dump();
    if (before)
        out << " [before: " << before->text() << "]";
    // Left out when equal to the first look, so a before alone can mean nothing changed.
    if (after && (!before || *after != *before))
        out << " [after: " << after->text() << "]";
    return out.str();
}

} // namespace race
