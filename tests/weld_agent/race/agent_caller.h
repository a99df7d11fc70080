#pragma once

// The race's line to weld_agent: each call on a connection of its own, with
// a client's patience far past weld_agent's longest answer (setHost's),
// timed and recorded.

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "recorded_call.h"

namespace race {

class AgentCaller
{
public:
    explicit AgentCaller(int port);

    // The reply of one call: {"result": ...}, {"error": ...} or
    // {"transport": what failed}.
    nlohmann::json call(const std::string& method, const nlohmann::json& params = nlohmann::json::array()) const;
    // The operation, recorded; a switch-on between two looks at what
    // weld_agent reports.
    RecordedCall carryOut(const Operation& operation, int client) const;
    // vendor, welder and controller as weld_agent reports them, and the
    // welder it names as driven, in one batch; nothing when it does not
    // answer.
    std::optional<Reported> reported() const;

private:
    std::string send(const std::string& body) const;

    int port_;
};

} // namespace race
