/*
 * Builds the texts that a script's messages and warnings leave in the timeline, keeping their size
 * bounded while they are collected. A warning may come in several pieces, which gather in pending_
 * until the last one.
 */
#include "script_messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <lua.hpp>

namespace controller_sim {

std::string ScriptMessages::joined(lua_State* L, const char* separator)
{
    std::string text;
    std::size_t length = 0;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        // Texts only: converting anything else may raise a Lua error.
        std::size_t part = 1;
        const char* piece = lua_type(L, i) == LUA_TSTRING ? lua_tolstring(L, i, &part) : "?";
        if (i > 1) {
            length += std::strlen(separator);
            if (text.size() <= kMaxLength)
                text += separator;
        }
        // One byte beyond the limit may be kept, while length counts everything. A single argument
        // of 5000 bytes leaves 4097 here and ends as its first 4096 with a note of the 5000.
        if (text.size() <= kMaxLength)
            text.append(piece, std::min(part, kMaxLength + 1 - text.size()));
        length += part;
    }
    if (length > kMaxLength)
        text = text.substr(0, kMaxLength) + "... (" + std::to_string(length) + " characters in all)";
    return text;
}

std::optional<std::string> ScriptMessages::warn(const char* piece, bool toBeContinued)
{
    // Only a warning that comes in one piece can be a control message; an unknown one is dropped.
    if (pending_.empty() && !toBeContinued && piece[0] == '@') {
        // A control message, as in Lua's own warning function.
        if (std::string_view(piece) == "@on")
            on_ = true;
        else if (std::string_view(piece) == "@off")
            on_ = false;
        return std::nullopt;
    }
    if (pending_.size() < kMaxLength)
        pending_.append(piece, std::min(std::strlen(piece), kMaxLength - pending_.size()));
    if (toBeContinued)
        return std::nullopt;
    std::string text;
    // Emptied even while warnings are off, so that a silenced warning does not run into the next.
    text.swap(pending_);
    if (!on_)
        return std::nullopt;
    std::string printable;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // A line feed becomes \x0A, while bytes from 0x80 up pass unchanged.
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            printable += escaped;
        } else {
            printable += c;
        }
    }
    return printable;
}

} // namespace controller_sim
