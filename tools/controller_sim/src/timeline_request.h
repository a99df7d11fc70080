#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace controller_sim {

// A getTimeline call that the admin port answers with the timeline's
// stored event texts spliced into its reply, rather than parsed into
// values and written out again for every page. Only a plain call is read
// so: one object with an answerable id, "jsonrpc" "2.0", "method"
// "getTimeline" and "params" a list of one integer, within the request
// limits. Anything else is left to the JSON-RPC server, which answers it,
// or its error, as any other call.
class TimelineRequest
{
public:
    // The call in `body`, or nothing when the body is not such a call.
    static std::optional<TimelineRequest> read(const std::string& body);

    const nlohmann::json& id() const { return id_; }
    // The id was spelled -0, which its answer spells alike.
    bool idIsNegativeZero() const { return idIsNegativeZero_; }
    // The index of the first event asked for (a negative one asks for the first).
    std::size_t from() const { return from_; }

private:
    nlohmann::json id_;
    bool idIsNegativeZero_ = false;
    std::size_t from_ = 0;
};

} // namespace controller_sim
