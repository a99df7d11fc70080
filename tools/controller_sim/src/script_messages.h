#pragma once

#include <optional>
#include <string>

struct lua_State;

namespace controller_sim {

// What a script says, as the timeline keeps it: the arguments of print and
// textmsg joined and cut to the first 4,096 characters, and warnings as
// Lua's own warning function collects them (silent until "@on"), with
// control characters escaped, so that nothing of the script's reaches the
// simulator's output in a form that could forge a line.
class ScriptMessages
{
public:
    static constexpr std::size_t kMaxLength = 4096;

    // The texts on L's stack (the arguments, converted as tostring() does
    // beforehand) as one text, joined by `separator`; a message of any
    // length costs no more than its cut.
    static std::string joined(lua_State* L, const char* separator);

    // A piece of a warning; the whole warning once its last piece has come
    // and warnings are on.
    std::optional<std::string> warn(const char* piece, bool toBeContinued);

private:
    bool on_ = false;
    std::string pending_;
};

} // namespace controller_sim
