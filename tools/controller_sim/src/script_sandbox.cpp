#include "script_sandbox.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "library_work.h"

namespace controller_sim {

namespace {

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

int tooLong(lua_State* L, size_t subjectLength)
{
    return luaL_error(L, "%s: the pattern would take too long on a text of %I characters",
        lua_tostring(L, lua_upvalueindex(3)), static_cast<lua_Integer>(subjectLength));
}

// string.find, match, gmatch and gsub. Upvalue 2 tells which: 1 find
// (which searches plainly when asked to, or when the pattern has no special
// character), 2 gmatch (which takes "^" as a character), 3 gsub (which
// replaces each match besides), 0 match.
int guardedPattern(lua_State* L)
{
    size_t subjectLength = 0;
    size_t patternLength = 0;
    const char* subject = lua_tolstring(L, 1, &subjectLength);
    const char* pattern = lua_tolstring(L, 2, &patternLength);
    if (subject && pattern) {
        const lua_Integer which = lua_tointeger(L, lua_upvalueindex(2));
        const std::string_view text(pattern, patternLength);
        const bool plain
            = which == 1 && (lua_toboolean(L, 4) || text.find_first_of("^$*+?.([%-") == std::string_view::npos);
        double steps = plain ? LibraryWork::log10PlainSearchSteps(subjectLength, patternLength)
                             : LibraryWork::log10PatternSteps(text, subjectLength, which != 2);
        if (which == 3) {
            // A number is replaced by its text, of some twenty characters.
            const int kind = lua_type(L, 3);
            const size_t replacementLength = kind == LUA_TSTRING ? static_cast<size_t>(lua_rawlen(L, 3))
                : kind == LUA_TNUMBER                            ? 32
                                                                 : 0;
            steps = LibraryWork::log10Sum(steps, LibraryWork::log10ReplacementSteps(subjectLength, replacementLength));
        }
        if (LibraryWork::tooMuch(steps))
            return tooLong(L, subjectLength);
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

// Without a comparator, table.sort compares in C: numbers, or texts over
// their whole length (a comparator, or an __lt, is code the hook sees).
int guardedSort(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    if (!lua_isnoneornil(L, 2))
        return originalWithArguments(L);
    const lua_Integer count = luaL_len(L, 1);
    if (count > kMaxElements)
        return luaL_error(L, "table.sort: a table of more than %d elements", static_cast<int>(kMaxElements));
    size_t longest = 0;
    for (lua_Integer i = 1; i <= count; ++i) {
        if (lua_rawgeti(L, 1, i) == LUA_TSTRING)
            longest = std::max(longest, static_cast<size_t>(lua_rawlen(L, -1)));
        lua_pop(L, 1);
    }
    if (count > 0 && LibraryWork::tooMuch(LibraryWork::log10SortSteps(static_cast<size_t>(count), longest)))
        return luaL_error(L, "table.sort: sorting %I elements (texts of up to %I characters) would take too long",
            count, static_cast<lua_Integer>(longest));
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
    for (const auto& [name, which] :
        {std::pair<const char*, int>{"find", 1}, {"match", 0}, {"gmatch", 2}, {"gsub", 3}}) {
        lua_pushinteger(L, which);
        wrap(L, "string", name, guardedPattern, 1);
    }
    wrap(L, "string", "rep", guardedRep);
    wrap(L, "table", "move", guardedMove);
    wrap(L, "table", "insert", guardedShift);
    wrap(L, "table", "remove", guardedShift);
    wrap(L, "table", "sort", guardedSort);
}

} // namespace controller_sim
