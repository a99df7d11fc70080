#pragma once

struct lua_State;

namespace controller_sim {

// The controller's built-ins for a script: motion, I/O, the scheduler
// (sleep, sync, threads, abort, the sched table), the app table whose stop
// and pause hooks the controller calls, and the device proxy.
class ScriptBuiltins
{
public:
    static void install(lua_State* L);

private:
    static void installScheduling(lua_State* L);
};

} // namespace controller_sim
