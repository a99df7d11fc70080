#include "modbus_builtins.h"

#include <climits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "jsonrpccxx/request_limits.h"
#include "lua_args.h"
#include "lua_guard.h"
#include "modbus_registry.h"
#include "script_run.h"
#include "script_welder.h"
#include "velk_sdk/velk_exception.h"

namespace controller_sim {

namespace {

using namespace tesk::common_interface;

// No registered name is this long (the SDK ports take no such request); the
// timeline keeps a script's longer text cut.
constexpr std::size_t kMaxShownName = 256;

std::string shown(std::string_view name)
{
    return name.size() <= kMaxShownName ? std::string(name) : std::string(name.substr(0, kMaxShownName)) + "...";
}

// A name longer than any request to the SDK ports names no signal: it is
// not copied.
bool couldBeRegistered(std::string_view name)
{
    return name.size() <= jsonrpccxx::kMaxRequestBytes;
}

// The value as the SDK takes it: a whole number, or true and false as 1 and 0.
long long valueOf(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TBOOLEAN)
        return lua_toboolean(L, 2) ? 1 : 0;
    return LuaArgs::integer(L, 2, "modbusSetOutputSignal", "value");
}

int setOutputSignal(lua_State* L)
{
    LuaArgs::expectCount(L, "modbusSetOutputSignal", 2);
    const std::string_view name = LuaArgs::textView(L, 1, "modbusSetOutputSignal", "signal name");
    const long long value = valueOf(L);
    ScriptRun& run = ScriptRun::of(L);
    ModbusRegistry& modbus = run.modbus();
    int result = UnknownName;
    if (value < INT_MIN || value > INT_MAX)
        result = InvalidParameter;
    else if (couldBeRegistered(name))
        result = modbus.setOutputSignal(std::string(name), static_cast<int>(value));
    if (result == Success) {
        run.wroteModbusSignal(std::string(name));
        const auto signal = modbus.signal(std::string(name));
        if (signal && signal->type == 1 && signal->address == SimulatedWelder::kArcCoil)
            run.setArcOn(value != 0);
    }
    run.record(L, "modbus",
        "modbusSetOutputSignal(\"" + shown(name) + "\", " + std::to_string(value) + ") -> " + std::to_string(result),
        {{"signal", shown(name)}, {"value", value}, {"result", result}});
    run.welder().deviceCalled(run.now());
    lua_pushinteger(L, result);
    return 1;
}

int getSignalStatus(lua_State* L)
{
    LuaArgs::expectCount(L, "modbusGetSignalStatus", 1);
    const std::string_view name = LuaArgs::textView(L, 1, "modbusGetSignalStatus", "signal name");
    int value = 0;
    int code = UnknownName;
    if (!couldBeRegistered(name) || !ScriptRun::of(L).modbus().signalStatus(std::string(name), value, code)) {
        lua_pushnil(L);
        lua_pushinteger(L, code);
        return 2;
    }
    lua_pushinteger(L, value);
    return 1;
}

} // namespace

void ModbusBuiltins::install(lua_State* L)
{
    const luaL_Reg functions[] = {{"modbusSetOutputSignal", LuaGuard::wrap<setOutputSignal>},
        {"modbusGetSignalStatus", LuaGuard::wrap<getSignalStatus>}, {nullptr, nullptr}};
    lua_pushglobaltable(L);
    luaL_setfuncs(L, functions, 0);
    lua_pop(L, 1);
}

} // namespace controller_sim
