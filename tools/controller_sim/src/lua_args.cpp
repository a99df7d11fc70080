/*
 * Turns the raw values on a built-in's Lua stack into checked C++ values, and C++ results back
 * into Lua values. A failed check ends in fail(), whose ScriptError unwinds the built-in's C++
 * frame before LuaGuard::wrap raises it in Lua. The push functions allocate in Lua, so each hands
 * its work to LuaGuard::protect as a lambda without captures and passes its data through the
 * context pointer.
 */
#include "lua_args.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "lua_guard.h"

namespace controller_sim {

int LuaArgs::fail(const char* format, ...)
{
    // A longer message is cut at 1023 characters; wrap() copies it into a buffer of the same size.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw ScriptError(text);
}

void LuaArgs::expectCount(lua_State* L, const char* builtin, int count)
{
    expectCount(L, builtin, count, count);
}

void LuaArgs::expectCount(lua_State* L, const char* builtin, int least, int most)
{
    const int given = lua_gettop(L);
    if (given >= least && given <= most)
        return;
    if (least == most)
        fail("%s takes %d argument%s, not %d", builtin, least, least == 1 ? "" : "s", given);
    fail("%s takes %d to %d arguments, not %d", builtin, least, most, given);
}

double LuaArgs::number(lua_State* L, int index, const char* builtin, const char* what)
{
    // The type is compared exactly, since lua_isnumber would also take a text such as "12".
    if (lua_type(L, index) != LUA_TNUMBER)
        fail("%s: the %s must be a number, not %s", builtin, what, luaL_typename(L, index));
    const double value = lua_tonumber(L, index);
    // Infinity and NaN, which a script gets from 1/0 or 0/0, stop here, so callers can compare and
    // compute without checking again.
    if (!std::isfinite(value))
        fail("%s: the %s must be a finite number", builtin, what);
    return value;
}

double LuaArgs::atLeast(lua_State* L, int index, const char* builtin, const char* what, double minimum, bool strictly)
{
    const double value = number(L, index, builtin, what);
    // With minimum 0, a value of 0 passes unless `strictly` is set, which asks for more than 0.
    if (strictly ? !(value > minimum) : !(value >= minimum))
        fail("%s: the %s must be %s %g, not %g", builtin, what, strictly ? "above" : "at least", minimum, value);
    return value;
}

long long LuaArgs::integer(lua_State* L, int index, const char* builtin, const char* what)
{
    // An integer is read as it is, since a double would lose digits beyond 2^53. A float has to be
    // whole: 3.0 gives 3, while 3.5 is refused.
    if (!lua_isinteger(L, index)) {
        const double value = number(L, index, builtin, what);
        if (value != std::floor(value))
            fail("%s: the %s must be a whole number, not %g", builtin, what, value);
        return static_cast<long long>(value);
    }
    return lua_tointeger(L, index);
}

bool LuaArgs::flag(lua_State* L, int index, const char* builtin, const char* what)
{
    if (lua_type(L, index) != LUA_TBOOLEAN)
        fail("%s: the %s must be true or false, not %s", builtin, what, luaL_typename(L, index));
    return lua_toboolean(L, index) != 0;
}

std::string LuaArgs::text(lua_State* L, int index, const char* builtin, const char* what)
{
    return std::string(textView(L, index, builtin, what));
}

std::string_view LuaArgs::textView(lua_State* L, int index, const char* builtin, const char* what)
{
    // A number is refused rather than converted: lua_tolstring would turn it into a text on the
    // stack, which allocates and could raise a Lua error outside protect().
    if (lua_type(L, index) != LUA_TSTRING)
        fail("%s: the %s must be a text, not %s", builtin, what, luaL_typename(L, index));
    // The length comes from Lua, so a text with zero bytes inside is kept whole.
    size_t length = 0;
    const char* data = lua_tolstring(L, index, &length);
    return std::string_view(data, length);
}

std::vector<double> LuaArgs::six(lua_State* L, int index, const char* builtin, const char* what)
{
    // Each element is pushed while the list is read, so a relative index such as -1 would then
    // mean the element and no longer the list.
    index = lua_absindex(L, index);
    if (lua_type(L, index) != LUA_TTABLE)
        fail("%s: the %s must be a list of six numbers, not %s", builtin, what, luaL_typename(L, index));
    const lua_Unsigned length = lua_rawlen(L, index);
    if (length != 6)
        fail("%s: the %s must be a list of six numbers, not of %llu", builtin, what,
            static_cast<unsigned long long>(length));
    std::vector<double> values;
    for (int i = 1; i <= 6; ++i) {
        lua_rawgeti(L, index, i);
        // A throw here leaves the element on the stack, which does no harm as the call ends in a
        // Lua error.
        if (lua_type(L, -1) != LUA_TNUMBER || !std::isfinite(lua_tonumber(L, -1)))
            fail("%s: element %d of the %s is not a finite number", builtin, i, what);
        values.push_back(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return values;
}

std::string LuaArgs::format(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string LuaArgs::format(const std::vector<double>& values)
{
    std::string text = "{";
    // The values 1 and 2.5 give "{1,2.5}", and an empty list gives "{}".
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + format(values[i]);
    return text + "}";
}

void LuaArgs::pushList(lua_State* L, const std::vector<double>& values)
{
    // The context is a pointer to non-const, so the address of this local pointer is passed and
    // the lambda dereferences twice.
    const std::vector<double>* list = &values;
    LuaGuard::protect(
        L, 0,
        [](lua_State* L, void* context) noexcept {
            const std::vector<double>& values = **static_cast<const std::vector<double>**>(context);
            lua_createtable(L, static_cast<int>(values.size()), 0);
            for (size_t i = 0; i < values.size(); ++i) {
                lua_pushnumber(L, values[i]);
                // Lua lists count from 1, so values[0] becomes element 1; the raw set pops the
                // number and leaves the table on top.
                lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
            }
        },
        &list);
}

void LuaArgs::pushText(lua_State* L, std::string_view text)
{
    LuaGuard::protect(
        L, 0,
        [](lua_State* L, void* context) noexcept {
            const std::string_view& text = *static_cast<const std::string_view*>(context);
            lua_pushlstring(L, text.data(), text.size());
        },
        &text);
}

void LuaArgs::pushHandle(lua_State* L, int value, const char* type)
{
    // Carries both values through the single context pointer. It may live in this frame because
    // protect() runs the body before it returns.
    struct Handle
    {
        int value;
        const char* type;
    } handle{value, type};
    LuaGuard::protect(
        L, 0,
        [](lua_State* L, void* context) noexcept {
            const Handle& handle = *static_cast<const Handle*>(context);
            *static_cast<int*>(lua_newuserdatauv(L, sizeof(int), 0)) = handle.value;
            luaL_setmetatable(L, handle.type);
        },
        &handle);
}

} // namespace controller_sim
