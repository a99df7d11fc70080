#include "device_proxy_builtins.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "json_rpc_proxy.h"
#include "jsonrpccxx/request_limits.h"
#include "lua_args.h"
#include "lua_guard.h"
#include "script_run.h"
#include "script_sandbox.h"

namespace controller_sim {

namespace {

using nlohmann::json;

constexpr const char* kProxyType = "controller.jsonrpc.proxy";
constexpr int kMaxAnswerDepth = 64;

json toJson(lua_State* L, int index, int depth = 0)
{
    index = lua_absindex(L, index);
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
        if (lua_isinteger(L, index))
            return lua_tointeger(L, index);
        return lua_tonumber(L, index);
    case LUA_TSTRING: {
        // No service takes a request this long; copied for the request and
        // the timeline, it would cost memory outside the script's limit.
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        if (length > jsonrpccxx::kMaxRequestBytes)
            LuaArgs::fail("device call: a text of more than %zu bytes cannot be sent", jsonrpccxx::kMaxRequestBytes);
        return std::string(text, length);
    }
    case LUA_TNIL:
        return nullptr;
    case LUA_TTABLE: {
        if (depth > 16)
            LuaArgs::fail("device call: the argument nests too deep");
        json list = json::array();
        if (!lua_checkstack(L, 2))
            LuaArgs::fail("device call: the argument nests too deep");
        // Raw access: a metamethod of the script's would run, and could
        // raise, in the middle of this C++ frame.
        const lua_Unsigned length = lua_rawlen(L, index);
        for (lua_Unsigned i = 1; i <= length; ++i) {
            lua_rawgeti(L, index, static_cast<lua_Integer>(i));
            list.push_back(toJson(L, -1, depth + 1));
            lua_pop(L, 1);
        }
        return list;
    }
    default:
        LuaArgs::fail("device call: a %s cannot be sent", luaL_typename(L, index));
    }
}

// The answer's nesting is bounded by the proxy; the Lua stack is checked
// all the same, as a C function starts with room for a few values only.
void push(lua_State* L, const json& value, int depth = 0)
{
    if (depth > kMaxAnswerDepth || !lua_checkstack(L, 3))
        LuaArgs::fail("device call: the answer nests too deep");
    if (value.is_boolean())
        lua_pushboolean(L, value.get<bool>());
    else if (value.is_number_integer())
        lua_pushinteger(L, value.get<lua_Integer>());
    else if (value.is_number())
        lua_pushnumber(L, value.get<double>());
    else if (value.is_string())
        lua_pushlstring(L, value.get_ref<const std::string&>().data(), value.get_ref<const std::string&>().size());
    else if (value.is_array()) {
        lua_createtable(L, static_cast<int>(value.size()), 0);
        for (size_t i = 0; i < value.size(); ++i) {
            push(L, value[i], depth + 1);
            lua_seti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    } else if (value.is_object()) {
        lua_createtable(L, 0, static_cast<int>(value.size()));
        for (const auto& [key, member] : value.items()) {
            push(L, member, depth + 1);
            lua_setfield(L, -2, key.c_str());
        }
    } else {
        lua_pushnil(L);
    }
}

// What a welder command means, for the timeline.
std::string meaning(const std::string& method, const json& params)
{
    const int state = params.size() == 1 && params[0].is_number_integer() ? params[0].get<int>() : 0;
    const char* onOff = state == 1 ? " on" : state == 2 ? " off" : "";
    if (method == "setWeldingStatus" && *onOff)
        return std::string(": arc") + onOff;
    if (method == "setGasStatus" && *onOff)
        return std::string(": gas") + onOff;
    return "";
}

int callMethod(lua_State* L)
{
    const int index = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    const std::string method = lua_tostring(L, lua_upvalueindex(2));
    // proxy.method(...) as the scripts write it; proxy:method(...) works too.
    const int first = luaL_testudata(L, 1, kProxyType) ? 2 : 1;
    json params = json::array();
    for (int i = first; i <= lua_gettop(L); ++i)
        params.push_back(toJson(L, i));
    ScriptRun& run = ScriptRun::of(L);
    json result;
    std::string call = method + "(";
    for (size_t i = 0; i < params.size(); ++i)
        call += (i ? "," : "") + params[i].dump();
    call += ")";
    try {
        result = run.callDevice(index, method, params);
    } catch (const ScriptInterrupt&) {
        run.record(L, "device", call + " cut by the stop", {{"method", method}, {"params", params}, {"cut", true}});
        throw;
    } catch (const JsonRpcProxy::Failure& failure) {
        run.record(L, "device", call + " failed: " + failure.what(),
            {{"method", method}, {"params", params}, {"failed", true}});
        LuaArgs::fail("%s: %s", method.c_str(), failure.what());
    }
    const bool query = method.rfind("get", 0) == 0;
    if (method == "setWeldingStatus" && params.size() == 1 && params[0].is_number_integer())
        run.setArcOn(params[0].get<int>() == 1);
    if (!query) {
        run.record(L, "device", call + meaning(method, params) + " -> " + result.dump(),
            {{"method", method}, {"params", params}, {"result", result}});
        run.welder().deviceCalled(run.now());
    }
    push(L, result);
    return 1;
}

int proxyIndex(lua_State* L)
{
    const int index = *static_cast<int*>(luaL_checkudata(L, 1, kProxyType));
    if (lua_type(L, 2) != LUA_TSTRING)
        LuaArgs::fail("a device proxy has only methods, named by text");
    lua_pushinteger(L, index);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, LuaGuard::wrap<callMethod>, 2);
    return 1;
}

int makeProxy(lua_State* L)
{
    LuaArgs::expectCount(L, "sched.jsonrpc.proxy", 1);
    const std::string url = LuaArgs::text(L, 1, "sched.jsonrpc.proxy", "URL");
    std::unique_ptr<JsonRpcProxy> proxy;
    try {
        proxy = std::make_unique<JsonRpcProxy>(url);
    } catch (const std::invalid_argument& bad) {
        LuaArgs::fail("sched.jsonrpc.proxy: %s", bad.what());
    }
    ScriptRun& run = ScriptRun::of(L);
    run.record(L, "device", "proxy of " + url, {{"url", url}});
    const int index = run.addProxy(std::move(proxy));
    *static_cast<int*>(lua_newuserdatauv(L, sizeof(int), 0)) = index;
    luaL_setmetatable(L, kProxyType);
    return 1;
}

} // namespace

void DeviceProxyBuiltins::install(lua_State* L)
{
    luaL_newmetatable(L, kProxyType);
    lua_pushcfunction(L, LuaGuard::wrap<proxyIndex>);
    lua_setfield(L, -2, "__index");
    ScriptSandbox::lock(L);
    lua_pop(L, 1);

    lua_getglobal(L, "sched");
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, LuaGuard::wrap<makeProxy>);
    lua_setfield(L, -2, "proxy");
    lua_setfield(L, -2, "jsonrpc");
    lua_pop(L, 1);
}

} // namespace controller_sim
