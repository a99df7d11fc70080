#pragma once

// One call a client of the race made to weld_agent, with its answer and
// times on both clocks the simulators keep: the steady clock of the
// controller's coil writes and the direct driver's trace clock.

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "race_plan.h"

namespace race {

using Clock = std::chrono::steady_clock;

inline long long steadyMs(Clock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

// The welder weld_agent reports: its protocol, its address and the
// controller behind it, and the welder it names as driven
// (getDrivenWelder), with the selection since which it is.
struct Reported
{
    std::string vendor;
    Address host;
    Address welder;
    std::string driven;
    bool operator==(const Reported& other) const
    {
        return vendor == other.vendor && host == other.host && welder == other.welder && driven == other.driven;
    }
    bool operator!=(const Reported& other) const { return !(*this == other); }
    std::string text() const
    {
        return "vendor \"" + vendor + "\", welder " + welder.key() + ", controller " + host.key() + ", driving "
            + driven;
    }
};

// The client of a call the harness made setting the round up, and of the
// selection an installation made as it opened.
constexpr int kSetup = -1;
constexpr int kInstallation = -2;

// Who made the call, for a report.
std::string callerName(int client);

struct RecordedCall
{
    int client = kSetup; // or a client of the round, from 0
    Operation operation;
    Clock::time_point sent;
    Clock::time_point answered;
    long long sentTraceMs = 0; // the direct driver's trace clock
    long long answeredTraceMs = 0;
    // {"result": ...}, {"error": ...} or {"transport": what failed}
    nlohmann::json reply;
    // What weld_agent reported just before the call and just after it
    // (switch-ons only).
    std::optional<Reported> before;
    std::optional<Reported> after;
    // From the first look's asking to the second look's answer.
    Clock::time_point lookedFrom;
    Clock::time_point lookedUntil;

    bool answeredWith(int value) const { return reply.contains("result") && reply["result"] == value; }
    // Carried out, as weld_agent answers it: 0, and 6 for the wire inching
    // through the controller.
    bool succeeded() const
    {
        return answeredWith(0)
            || (operation.output == 2 && operation.kind == Operation::Kind::SwitchOn && answeredWith(6));
    }
    long long sentMs() const { return steadyMs(sent); }
    long long answeredMs() const { return steadyMs(answered); }
    std::string text(Clock::time_point roundStart) const;
};

} // namespace race
