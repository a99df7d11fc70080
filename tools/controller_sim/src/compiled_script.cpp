#include "compiled_script.h"

#include <memory>
#include <new>

#include <lua.hpp>

namespace controller_sim {

namespace {

// Lua's writer: no exception may pass through Lua's C frames.
int appendTo(lua_State*, const void* piece, size_t size, void* chunk) noexcept
{
    try {
        static_cast<std::string*>(chunk)->append(static_cast<const char*>(piece), size);
        return 0;
    } catch (...) {
        return 1;
    }
}

} // namespace

CompiledScript::CompiledScript(const std::string& script)
    : wiring_(ScriptWelder::Wiring::of(script))
{
    const std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
    if (!L)
        throw std::bad_alloc();
    if (luaL_loadbuffer(L.get(), script.data(), script.size(), "=script") != LUA_OK) {
        const char* message = lua_tostring(L.get(), -1);
        error_ = message ? message : "the script does not compile";
        return;
    }
    if (lua_dump(L.get(), appendTo, &chunk_, 0) != 0)
        throw std::bad_alloc();
}

int CompiledScript::load(lua_State* L) const
{
    // Binary only: the bytecode is this class's own, never a client's.
    return luaL_loadbufferx(L, chunk_.data(), chunk_.size(), "=script", "b");
}

} // namespace controller_sim
