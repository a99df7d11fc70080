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

// A Lua error that a protected call caught (LuaGuard::protect): its error
// object is on top of the Lua stack, to be raised again once the built-in's
// frame is gone.
struct LuaRaised
{ };

// The built-ins are C++: Lua's errors and yields unwind with longjmp, which
// would skip the destructors of a C++ frame. So a built-in throws
// ScriptError or returns kYield, and this wrapper raises the Lua error or
// yields once the built-in's frame is gone.
//
// Inside a built-in, a Lua call that can raise an error goes through
// protect(): one that allocates (a text, a table, a userdata, a reference),
// runs a metamethod (__index, __len, __tostring, ...) or calls a function
// (where the instruction count may end it). Everything else reads raw
// (lua_rawlen, lua_rawgeti, lua_type, lua_tonumber, texts that are texts).
class LuaGuard
{
public:
    static constexpr int kYield = -1;

    // A protected call's work. It runs as a Lua C function on its own stack,
    // which holds the arguments; whatever it leaves there are its results.
    // A Lua error ends it by longjmp, so it holds no C++ object with a
    // destructor, and it throws nothing.
    using Body = void (*)(lua_State* L, void* context) noexcept;

    // Calls `body` with the top `arguments` values of L's stack, which its
    // results replace. A Lua error (a metamethod's, the memory's, the
    // instruction count's, a stop's) ends only `body`, and is thrown here as
    // LuaRaised, for wrap() to raise again.
    static void protect(lua_State* L, int arguments, Body body, void* context = nullptr);

    template <int (*F)(lua_State*)>
    static int wrap(lua_State* L)
    {
        // A stop takes effect at every call of a built-in, however long the
        // script's loop between two looks of the instruction count.
        if (stopRequested(L))
            return raiseInterrupt(L);
        char message[1024];
        bool aborted = false;
        bool interrupted = false;
        bool raised = false;
        int result = 0;
        try {
            result = F(L);
        } catch (const ScriptAbort&) {
            aborted = true;
        } catch (const ScriptInterrupt&) {
            interrupted = true;
        } catch (const LuaRaised&) {
            raised = true;
        } catch (const std::exception& error) {
            std::snprintf(message, sizeof message, "%s", error.what());
            result = kFailed;
        }
        if (aborted)
            return raiseAbort(L);
        if (interrupted)
            return raiseInterrupt(L);
        if (raised)
            return lua_error(L);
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
    static bool stopRequested(lua_State* L);
    static int raiseAbort(lua_State* L);
    static int raiseInterrupt(lua_State* L);
};

} // namespace controller_sim
