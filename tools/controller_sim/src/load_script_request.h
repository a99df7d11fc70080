#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace controller_sim {

// A loadScript call read straight from its request body: the script is
// found in the body and unescaped once into a buffer of its own length,
// where the JSON library would grow a buffer character by character and
// then copy it into a value; a script of many megabytes is taken in a
// fraction of the time. Only a plain call is read so: one object with an
// id, "method" "loadScript" and "params" a list of one text, all of it
// valid JSON within the request limits. Anything else is left to the
// JSON-RPC server, which answers it, or its error, as any other call.
class LoadScriptRequest
{
public:
    // The call in `body`, or nothing when the body is not such a call.
    static std::optional<LoadScriptRequest> read(const std::string& body);

    const nlohmann::json& id() const { return id_; }
    // The id was spelled -0, which its answer spells alike.
    bool idIsNegativeZero() const { return idIsNegativeZero_; }
    // The script, to be moved on.
    std::string& script() { return script_; }
    const std::string& script() const { return script_; }

private:
    nlohmann::json id_;
    bool idIsNegativeZero_ = false;
    std::string script_;
};

} // namespace controller_sim
