/*
 * Gives Lua scripts six global functions that read and write the standard digital and analog ports
 * of the simulated robot. Each one checks its argument count, then the port, then any value,
 * before it reaches for the run that belongs to the Lua state. The getters push what the robot
 * holds. The setters store the value first and go on to the timeline only if it differs from the
 * one before; a digital change is also passed to the welder.
 */
#include "io_builtins.h"

#include "lua_args.h"
#include "lua_guard.h"
#include "script_run.h"
#include "simulated_robot.h"

namespace controller_sim {

namespace {

using Bank = SimulatedRobot::Bank;
using AnalogBank = SimulatedRobot::AnalogBank;

// The range is checked while the number is still a long long, since a huge value could land inside
// the range once cast to int. With a count of 8, port 7 passes and port 8 is refused. The cast
// relies on LuaArgs::fail not returning.
int port(lua_State* L, const char* builtin, int count)
{
    const long long p = LuaArgs::integer(L, 1, builtin, "port");
    if (p < 0 || p >= count)
        LuaArgs::fail("%s: there is no port %lld (ports 0 to %d)", builtin, p, count - 1);
    return static_cast<int>(p);
}

int setStandardDigitalOutput(lua_State* L)
{
    LuaArgs::expectCount(L, "setStandardDigitalOutput", 2);
    const int p = port(L, "setStandardDigitalOutput", SimulatedRobot::kStandardDigital);
    const bool on = LuaArgs::flag(L, 2, "setStandardDigitalOutput", "value");
    ScriptRun& run = ScriptRun::of(L);
    // Must be read before the write below, or no change would ever be seen. A port without a value
    // counts as off, so switching it off first is stored but not recorded.
    const bool was = run.robot().digital(Bank::StandardDigitalOutput, p).value_or(false);
    run.robot().setDigital(Bank::StandardDigitalOutput, p, on);
    if (was == on)
        return 0;
    const std::string role = run.welder().wiring().digitalRole(p);
    // Reached only on a real change, so setting an output again to the same value leaves the arc
    // state alone.
    if (role == "arc" || role == "laser")
        run.setArcOn(on);
    // With the role "gas", port 3 switched on reads "gas on (digital output 3 on)"; without a role
    // it reads "digital output 3 on".
    run.record(L, "output",
        (role.empty() ? std::string() : role + (on ? " on" : " off") + " (") + "digital output " + std::to_string(p)
            + (on ? " on" : " off") + (role.empty() ? "" : ")"),
        {{"port", p}, {"value", on}, {"role", role}});
    run.welder().outputSwitched(p, on, run.now());
    return 0;
}

int setStandardAnalogOutput(lua_State* L)
{
    LuaArgs::expectCount(L, "setStandardAnalogOutput", 2);
    const int p = port(L, "setStandardAnalogOutput", SimulatedRobot::kStandardAnalog);
    const double value = LuaArgs::number(L, 2, "setStandardAnalogOutput", "value");
    ScriptRun& run = ScriptRun::of(L);
    const double was = run.robot().analog(AnalogBank::StandardOutput, p).value_or(0.0);
    run.robot().setAnalog(AnalogBank::StandardOutput, p, value);
    // The comparison is exact, with no tolerance: even the smallest step in a set-point gets its
    // own timeline entry.
    if (was == value)
        return 0;
    const std::string role = run.welder().wiring().analogRole(p);
    run.record(L, "output",
        (role.empty() ? std::string() : role + " ") + "analog output " + std::to_string(p) + " = "
            + LuaArgs::format(value),
        {{"analog_port", p}, {"value", value}, {"role", role}});
    return 0;
}

int getStandardDigitalInput(lua_State* L)
{
    LuaArgs::expectCount(L, "getStandardDigitalInput", 1);
    const int p = port(L, "getStandardDigitalInput", SimulatedRobot::kStandardDigital);
    lua_pushboolean(L, ScriptRun::of(L).robot().digital(Bank::StandardDigitalInput, p).value_or(false));
    return 1;
}

int getStandardDigitalOutput(lua_State* L)
{
    LuaArgs::expectCount(L, "getStandardDigitalOutput", 1);
    const int p = port(L, "getStandardDigitalOutput", SimulatedRobot::kStandardDigital);
    lua_pushboolean(L, ScriptRun::of(L).robot().digital(Bank::StandardDigitalOutput, p).value_or(false));
    return 1;
}

int getStandardAnalogInput(lua_State* L)
{
    LuaArgs::expectCount(L, "getStandardAnalogInput", 1);
    const int p = port(L, "getStandardAnalogInput", SimulatedRobot::kStandardAnalog);
    lua_pushnumber(L, ScriptRun::of(L).robot().analog(AnalogBank::StandardInput, p).value_or(0.0));
    return 1;
}

int getStandardAnalogOutput(lua_State* L)
{
    LuaArgs::expectCount(L, "getStandardAnalogOutput", 1);
    const int p = port(L, "getStandardAnalogOutput", SimulatedRobot::kStandardAnalog);
    lua_pushnumber(L, ScriptRun::of(L).robot().analog(AnalogBank::StandardOutput, p).value_or(0.0));
    return 1;
}

} // namespace

void IoBuiltins::install(lua_State* L)
{
    const luaL_Reg functions[] = {{"setStandardDigitalOutput", LuaGuard::wrap<setStandardDigitalOutput>},
        {"setStandardAnalogOutput", LuaGuard::wrap<setStandardAnalogOutput>},
        {"getStandardDigitalInput", LuaGuard::wrap<getStandardDigitalInput>},
        {"getStandardDigitalOutput", LuaGuard::wrap<getStandardDigitalOutput>},
        {"getStandardAnalogInput", LuaGuard::wrap<getStandardAnalogInput>},
        {"getStandardAnalogOutput", LuaGuard::wrap<getStandardAnalogOutput>}, {nullptr, nullptr}};
    // luaL_setfuncs fills the table on top of the stack, here the globals, up to the null pair;
    // the pop leaves the stack as it was.
    lua_pushglobaltable(L);
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

} // namespace controller_sim
