/*
 * Gives a script its scheduling functions as Lua globals and has the other built-in groups add
 * theirs. The functions check their arguments and hand the work to the ScriptRun found from the
 * Lua state, which keeps the tasks and the simulated clock. Waiting does not block: the run notes
 * when the task is to wake, and the function returns a value that asks for a yield. Threads reach
 * the script as handles of their own userdata type, holding just a number.
 */
#include "script_builtins.h"

#include "device_proxy_builtins.h"
#include "io_builtins.h"
#include "lua_args.h"
#include "lua_guard.h"
#include "modbus_builtins.h"
#include "motion_builtins.h"
#include "script_run.h"
#include "script_sandbox.h"

namespace controller_sim {

namespace {

constexpr const char* kThreadType = "controller.thread";

int sleepFor(lua_State* L)
{
    LuaArgs::expectCount(L, "sleep", 1);
    const double seconds = LuaArgs::atLeast(L, 1, "sleep", "time", 0.0);
    ScriptRun& run = ScriptRun::of(L);
    // Recorded before the wait, so the event bears the simulated time at which the sleep starts,
    // not the one at which it ends.
    run.record(L, "sleep", "sleep " + LuaArgs::format(seconds) + " s", {{"seconds", seconds}});
    return run.wait(seconds);
}

int syncCycle(lua_State* L)
{
    LuaArgs::expectCount(L, "sync", 0);
    ScriptRun& run = ScriptRun::of(L);
    return run.wait(run.options().syncTime);
}

// Waits one scheduler cycle, just as sync() does.
int syncProgramPoint(lua_State* L)
{
    LuaArgs::expectCount(L, "sched.sync_program_point", 0);
    ScriptRun& run = ScriptRun::of(L);
    return run.wait(run.options().syncTime);
}

int abortProgram(lua_State* L)
{
    LuaArgs::expectCount(L, "abort", 0);
    // This only notes the line and the timeline entry; the exception below is what ends the call.
    ScriptRun::of(L).abort(L);
    throw ScriptAbort();
}

int threadHandleOf(lua_State* L, int index, const char* builtin)
{
    // luaL_testudata gives null for a foreign value instead of raising a Lua error, so the
    // complaint can name the built-in. fail() must not return here, as the handle is read next.
    void* handle = luaL_testudata(L, index, kThreadType);
    if (!handle)
        LuaArgs::fail("%s: not a thread, but %s", builtin, luaL_typename(L, index));
    return *static_cast<int*>(handle);
}

int makeThread(lua_State* L)
{
    LuaArgs::expectCount(L, "thread", 1, 2);
    if (lua_type(L, 1) != LUA_TFUNCTION)
        return LuaArgs::fail("thread: the first argument must be a function, not %s", luaL_typename(L, 1));
    const std::string_view name = lua_gettop(L) == 2 ? LuaArgs::textView(L, 2, "thread", "name") : "thread";
    LuaArgs::pushHandle(L, ScriptRun::of(L).newThread(L, 1, name), kThreadType);
    return 1;
}

int runThread(lua_State* L)
{
    LuaArgs::expectCount(L, "run", 1);
    return ScriptRun::of(L).runThread(L, threadHandleOf(L, 1, "run"));
}

int killThread(lua_State* L)
{
    LuaArgs::expectCount(L, "kill", 1);
    return ScriptRun::of(L).killThread(L, threadHandleOf(L, 1, "kill"));
}

int threadText(lua_State* L)
{
    LuaArgs::pushText(L, "thread " + ScriptRun::of(L).threadName(threadHandleOf(L, 1, "tostring")));
    return 1;
}

int textMessage(lua_State* L)
{
    // No separator, so the arguments run together, whereas print puts a space between them.
    ScriptRun::of(L).recordMessage(L, "");
    return 0;
}

} // namespace

void ScriptBuiltins::install(lua_State* L)
{
    // The scheduling part goes first because it creates the sched table, to which the device proxy
    // adds its entry; run later, it would replace the table and lose that entry.
    installScheduling(L);
    MotionBuiltins::install(L);
    IoBuiltins::install(L);
    ModbusBuiltins::install(L);
    DeviceProxyBuiltins::install(L);
}

void ScriptBuiltins::installScheduling(lua_State* L)
{
    const luaL_Reg functions[] = {{"sleep", LuaGuard::wrap<sleepFor>}, {"sync", LuaGuard::wrap<syncCycle>},
        {"abort", LuaGuard::wrap<abortProgram>}, {"thread", LuaGuard::wrap<makeThread>},
        {"run", LuaGuard::wrap<runThread>}, {"kill", LuaGuard::wrap<killThread>},
        {"textmsg", LuaGuard::wrap<textMessage>}, {nullptr, nullptr}};
    lua_pushglobaltable(L);
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);

    luaL_newmetatable(L, kThreadType);
    lua_pushcfunction(L, LuaGuard::wrap<threadText>);
    lua_setfield(L, -2, "__tostring");
    ScriptSandbox::lock(L);
    lua_pop(L, 1);

    // sched: the program synchronisation point and the cycle time; the
    // device proxy adds sched.jsonrpc.
    lua_createtable(L, 0, 3);
    lua_pushcfunction(L, LuaGuard::wrap<syncProgramPoint>);
    lua_setfield(L, -2, "sync_program_point");
    // A plain number copied at installation: a script that assigns to sched.sync_time does not
    // change how long sync() waits.
    lua_pushnumber(L, ScriptRun::of(L).options().syncTime);
    lua_setfield(L, -2, "sync_time");
    lua_setglobal(L, "sched");

    // The script defines app:call_after_stop(name) and app:call_after_pause(name).
    lua_createtable(L, 0, 2);
    // Left empty for the script to fill. A hook that is still missing when the controller wants to
    // call it is noted in the timeline and counts as done.
    lua_setglobal(L, "app");
}

} // namespace controller_sim
