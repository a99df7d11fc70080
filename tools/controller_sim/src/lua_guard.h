#pragma once

#include <cstdio>
#include <stdexcept>

#include <lua.hpp>

namespace controller_sim {

// A script error raised by a built-in: the message, without the line.
struct ScriptError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// abort() called by the script.
struct ScriptAbort
{ };

// A stop cut what the built-in was doing (a device call in flight): the
// run stops, as when the script is interrupted between instructions.
struct ScriptInterrupt
{ };

// The built-ins are C++: Lua's errors and yields unwind with longjmp, which
// would skip the destructors of a C++ frame. So a built-in throws
// ScriptError or returns kYield, and this wrapper raises the Lua error or
// yields once the built-in's frame is gone.
class LuaGuard
{
public:
    static constexpr int kYield = -1;

    template <int (*F)(lua_State*)>
    static int wrap(lua_State* L)
    {
        char message[1024];
        bool aborted = false;
        bool interrupted = false;
        int result = 0;
        try {
            result = F(L);
        } catch (const ScriptAbort&) {
            aborted = true;
        } catch (const ScriptInterrupt&) {
            interrupted = true;
        } catch (const std::exception& error) {
            std::snprintf(message, sizeof message, "%s", error.what());
            result = kFailed;
        }
        if (aborted)
            return raiseAbort(L);
        if (interrupted)
            return raiseInterrupt(L);
        if (result == kFailed) {
            luaL_where(L, 1);
            lua_pushstring(L, message);
            lua_concat(L, 2);
            return lua_error(L);
        }
        if (result == kYield) {
            if (!lua_isyieldable(L))
                return luaL_error(L, "a script may not wait here");
            return lua_yield(L, 0);
        }
        return result;
    }

private:
    static constexpr int kFailed = -2;
    static int raiseAbort(lua_State* L);
    static int raiseInterrupt(lua_State* L);
};

} // namespace controller_sim
