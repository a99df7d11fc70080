#include "script_sandbox.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <lua.hpp>

namespace controller_sim {

namespace {

// Steps a pattern match may take at most, as estimated below: some seconds
// of work.
constexpr double kMaxPatternSteps = 1e9;
// More elements than a table within the script's memory can hold.
constexpr lua_Integer kMaxElements = lua_Integer(1) << 24;

// These wrappers are plain C-style functions: the originals they call raise
// Lua errors with longjmp, which must not cross a C++ frame with
// destructors.

int originalWithArguments(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

int guardedSetmetatable(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "setmetatable: a metatable with __gc is refused (the controller runs no finalizers)");
        lua_pop(L, 1);
    }
    return originalWithArguments(L);
}

// Where a pattern item ends: a single character class ("x", ".", "%a",
// "[set]") starting at `i`.
size_t classEnd(std::string_view pattern, size_t i)
{
    if (pattern[i] == '%')
        return std::min(pattern.size(), i + 2);
    if (pattern[i] != '[')
        return i + 1;
    ++i;
    if (i < pattern.size() && pattern[i] == '^')
        ++i;
    do {
        if (i >= pattern.size())
            return pattern.size();
        if (pattern[i] == '%')
            ++i;
        ++i;
    } while (i < pattern.size() && pattern[i] != ']');
    return std::min(pattern.size(), i + 1);
}

// The matcher backtracks: every repetition ("*", "+", "-"), balance ("%b")
// and back-reference may scan the rest of the subject for each position
// the items before it try, and an unanchored pattern is tried at every
// start. So the work is bounded by about n^(repetitions + 1), n the
// subject's length; "?" doubles it.
double log10PatternSteps(std::string_view pattern, size_t subjectLength)
{
    const double n = std::log10(static_cast<double>(subjectLength) + 2.0);
    size_t i = 0;
    double exponent = 1.0;
    if (!pattern.empty() && pattern[0] == '^') {
        exponent = 0.0;
        i = 1;
    }
    double doublings = 0.0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < pattern.size()) {
            const char what = pattern[i + 1];
            if (what == 'b') {
                exponent += 1.0;
                i += 4;
                continue;
            }
            if (what == 'f') {
                i = classEnd(pattern, i + 2);
                continue;
            }
            if (what >= '0' && what <= '9') {
                exponent += 1.0;
                i += 2;
                continue;
            }
        }
        i = classEnd(pattern, i);
        if (i < pattern.size()) {
            const char quantifier = pattern[i];
            if (quantifier == '*' || quantifier == '+' || quantifier == '-') {
                exponent += 1.0;
                ++i;
            } else if (quantifier == '?') {
                doublings += 1.0;
                ++i;
            }
        }
    }
    return exponent * n + doublings * std::log10(2.0);
}

bool hasSpecials(std::string_view pattern)
{
    return pattern.find_first_of("^$*+?.([%-") != std::string_view::npos;
}

int guardedPattern(lua_State* L)
{
    size_t subjectLength = 0;
    size_t patternLength = 0;
    const char* subject = lua_tolstring(L, 1, &subjectLength);
    const char* pattern = lua_tolstring(L, 2, &patternLength);
    const bool plain = lua_toboolean(L, lua_upvalueindex(2)) && lua_toboolean(L, 4);
    if (subject && pattern && !plain) {
        const std::string_view text(pattern, patternLength);
        if (hasSpecials(text) && log10PatternSteps(text, subjectLength) > std::log10(kMaxPatternSteps))
            return luaL_error(L, "%s: the pattern would take too long on a text of %d characters",
                lua_tostring(L, lua_upvalueindex(3)), static_cast<int>(std::min<size_t>(subjectLength, 2147483647)));
    }
    return originalWithArguments(L);
}

int guardedRep(lua_State* L)
{
    // Lua copies nothing n times over for an empty result, in a loop the
    // count hook never sees.
    size_t length = 0;
    size_t separatorLength = 0;
    luaL_checklstring(L, 1, &length);
    const lua_Integer n = luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &separatorLength);
    if (n > 0 && length == 0 && (separatorLength == 0 || n == 1)) {
        lua_pushliteral(L, "");
        return 1;
    }
    return originalWithArguments(L);
}

int guardedMove(lua_State* L)
{
    const lua_Integer first = luaL_checkinteger(L, 2);
    const lua_Integer last = luaL_checkinteger(L, 3);
    if (last >= first && (first <= 0 ? last > kMaxElements : last - first >= kMaxElements))
        return luaL_error(L, "table.move: more than %d elements", static_cast<int>(kMaxElements));
    return originalWithArguments(L);
}

// table.insert and table.remove shift every element up to the length,
// which a __len metamethod may make anything.
int guardedShift(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    if (luaL_len(L, 1) > kMaxElements)
        return luaL_error(L, "%s: a table of more than %d elements", lua_tostring(L, lua_upvalueindex(2)),
            static_cast<int>(kMaxElements));
    return originalWithArguments(L);
}

// Replaces library.name by `guard`, which finds the original as upvalue 1,
// then `extra` (pushed before) as upvalue 2 on, and the name last.
void wrap(lua_State* L, const char* library, const char* name, lua_CFunction guard, int extra = 0)
{
    if (library)
        lua_getglobal(L, library);
    else
        lua_pushglobaltable(L);
    const int table = lua_gettop(L);
    lua_getfield(L, table, name);
    for (int i = 0; i < extra; ++i)
        lua_pushvalue(L, table - extra + i);
    lua_pushfstring(L, "%s%s%s", library ? library : "", library ? "." : "", name);
    lua_pushcclosure(L, guard, extra + 2);
    lua_setfield(L, table, name);
    lua_settop(L, table - extra - 1);
}

} // namespace

void ScriptSandbox::lock(lua_State* L)
{
    lua_pushliteral(L, "locked");
    lua_setfield(L, -2, "__metatable");
}

void ScriptSandbox::install(lua_State* L)
{
    wrap(L, nullptr, "setmetatable", guardedSetmetatable);
    // Upvalue 2: whether the fourth argument asks for a plain search.
    for (const char* name : {"find", "match", "gmatch", "gsub"}) {
        lua_pushboolean(L, std::string_view(name) == "find");
        wrap(L, "string", name, guardedPattern, 1);
    }
    wrap(L, "string", "rep", guardedRep);
    wrap(L, "table", "move", guardedMove);
    wrap(L, "table", "insert", guardedShift);
    wrap(L, "table", "remove", guardedShift);
}

} // namespace controller_sim
