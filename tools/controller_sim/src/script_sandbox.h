#pragma once

struct lua_State;

namespace controller_sim {

// Closes the ways a script could escape the runtime's stop: code the count
// hook never sees. Finalizers run with hooks off, so metatables with __gc
// are refused; the string patterns and some table and string functions loop
// in C, so work they cannot finish in a few seconds is refused before it
// starts. Call after the libraries are open.
class ScriptSandbox
{
public:
    static void install(lua_State* L);
    // Hides the metatable on the stack's top from getmetatable and
    // setmetatable: a script that added __gc to a built-in type's metatable
    // would have every later object of that type finalized.
    static void lock(lua_State* L);
};

} // namespace controller_sim
