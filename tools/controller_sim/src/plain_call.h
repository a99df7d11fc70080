#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace controller_sim {

// The envelope of a request body that is one plain call of a method: an
// object with an answerable id, "jsonrpc" "2.0" and that method, within the
// request limits, read as the JSON-RPC server reads any request. The admin
// port answers such calls of a few methods straight from their bodies
// (LoadScriptRequest, TimelineRequest); anything else is the server's.
class PlainCall
{
public:
    // The call in `body`, or nothing when the body is not one of `method`.
    static std::optional<PlainCall> read(const std::string& body, const std::string& method);

    const nlohmann::json& id() const { return id_; }
    // The id was spelled -0, which its answer spells alike.
    bool idIsNegativeZero() const { return idIsNegativeZero_; }
    // The call's "params", null when it has none.
    const nlohmann::json& params() const { return params_; }

private:
    nlohmann::json id_;
    bool idIsNegativeZero_ = false;
    nlohmann::json params_;
};

} // namespace controller_sim
