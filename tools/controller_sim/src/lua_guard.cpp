#include "lua_guard.h"

namespace controller_sim {

namespace {

struct ProtectedCall
{
    LuaGuard::Body body;
    void* context;
};

// Plain C: a Lua error longjmps from the body through here to lua_pcall.
int runProtected(lua_State* L)
{
    const ProtectedCall call = *static_cast<const ProtectedCall*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    call.body(L, call.context);
    return lua_gettop(L);
}

} // namespace

void LuaGuard::protect(lua_State* L, int arguments, Body body, void* context)
{
    ProtectedCall call{body, context};
    // Neither a light C function nor a light userdata allocates.
    if (!lua_checkstack(L, 2))
        throw ScriptError("stack overflow");
    lua_pushcfunction(L, runProtected);
    lua_insert(L, -arguments - 1);
    lua_pushlightuserdata(L, &call);
    if (lua_pcall(L, arguments + 1, LUA_MULTRET, 0) != LUA_OK)
        throw LuaRaised();
}

} // namespace controller_sim
