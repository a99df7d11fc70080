#include "device_proxy_builtins.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "json_rpc_proxy.h"
#include "jsonrpccxx/request_limits.h"
#include "lua_args.h"
#include "lua_guard.h"
#include "script_run.h"
#include "script_sandbox.h"
#include "script_timeline.h"

namespace controller_sim {

namespace {

using nlohmann::json;

constexpr const char* kProxyType = "controller.jsonrpc.proxy";
constexpr int kMaxAnswerDepth = 64;
// What a proxy takes besides its URL (twice: the URL and its path): the
// HTTP client, measured at some 1.4 KB, and its entry.
constexpr std::size_t kProxyBytes = 2048;

// No service takes a request longer than this: the method's name and the
// arguments as JSON text count against `left`, so that nothing longer is
// copied (for the request and the timeline) outside the script's memory.
void spend(std::size_t& left, std::size_t bytes)
{
    if (bytes > left)
        LuaArgs::fail("device call: arguments of more than %zu bytes cannot be sent", jsonrpccxx::kMaxRequestBytes);
    left -= bytes;
}

// Raw access only: a metamethod of the script's would run, and could raise,
// in the middle of this C++ frame.
json toJson(lua_State* L, int index, std::size_t& left, int depth = 0)
{
    index = lua_absindex(L, index);
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        spend(left, 6);
        return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
        spend(left, 2);
        if (lua_isinteger(L, index))
            return lua_tointeger(L, index);
        return lua_tonumber(L, index);
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        spend(left, length + 3);
        return std::string(text, length);
    }
    case LUA_TNIL:
        spend(left, 5);
        return nullptr;
    case LUA_TTABLE: {
        if (depth > 16)
            LuaArgs::fail("device call: the argument nests too deep");
        spend(left, 2);
        json list = json::array();
        if (!lua_checkstack(L, 2))
            LuaArgs::fail("device call: the argument nests too deep");
        const lua_Unsigned length = lua_rawlen(L, index);
        for (lua_Unsigned i = 1; i <= length; ++i) {
            lua_rawgeti(L, index, static_cast<lua_Integer>(i));
            list.push_back(toJson(L, -1, left, depth + 1));
            lua_pop(L, 1);
        }
        return list;
    }
    default:
        LuaArgs::fail("device call: a %s cannot be sent", luaL_typename(L, index));
    }
}

// In a protected call: pushing allocates. The answer's nesting is bounded
// by the proxy; the Lua stack is checked all the same, as a C function
// starts with room for a few values only.
void push(lua_State* L, const json& value, int depth = 0) noexcept
{
    if (depth > kMaxAnswerDepth || !lua_checkstack(L, 3)) {
        luaL_error(L, "device call: the answer nests too deep");
        return;
    }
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
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    } else if (value.is_object()) {
        // Iterators without a destructor to skip, unlike items()'s.
        lua_createtable(L, 0, static_cast<int>(value.size()));
        for (auto member = value.cbegin(); member != value.cend(); ++member) {
            const std::string& key = member.key();
            lua_pushlstring(L, key.data(), key.size());
            push(L, member.value(), depth + 1);
            lua_rawset(L, -3);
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
    size_t methodLength = 0;
    const char* methodName = lua_tolstring(L, lua_upvalueindex(2), &methodLength);
    std::size_t left = jsonrpccxx::kMaxRequestBytes;
    spend(left, methodLength);
    const std::string method(methodName, methodLength);
    // proxy.method(...) as the scripts write it; proxy:method(...) works too.
    const int first = luaL_testudata(L, 1, kProxyType) ? 2 : 1;
    json params = json::array();
    for (int i = first; i <= lua_gettop(L); ++i)
        params.push_back(toJson(L, i, left));
    ScriptRun& run = ScriptRun::of(L);
    json result;
    std::string call = method + "(";
    for (size_t i = 0; i < params.size(); ++i)
        call += (i ? "," : "") + params[i].dump();
    call += ")";
    try {
        result = run.callDevice(index, method, params);
    } catch (const ScriptInterrupt&) {
        run.note(L, "device", call + " cut by the stop", {{"method", method}, {"params", params}, {"cut", true}});
        throw;
    } catch (const JsonRpcProxy::Unanswered& unanswered) {
        run.note(L, "device", call + meaning(method, params) + ": " + unanswered.what(),
            {{"method", method}, {"params", params}, {"unanswered", true}});
        LuaArgs::fail("%s: %s", method.c_str(), unanswered.what());
    } catch (const JsonRpcProxy::Failure& failure) {
        run.note(L, "device", call + " failed: " + failure.what(),
            {{"method", method}, {"params", params}, {"failed", true}});
        LuaArgs::fail("%s: %s", method.c_str(), failure.what());
    }
    const bool query = method.rfind("get", 0) == 0;
    // The moves count the arc the welder took: a switch the service did not
    // carry out (answering 1 without a welder, -1 without the controller)
    // leaves the arc as it was.
    if (method == "setWeldingStatus" && params.size() == 1 && params[0].is_number_integer() && result == 0)
        run.setArcOn(params[0].get<int>() == 1);
    if (!query) {
        run.record(L, "device", call + meaning(method, params) + " -> " + result.dump(),
            {{"method", method}, {"params", params}, {"result", result}});
        run.welder().deviceCalled(run.now());
    }
    LuaGuard::protect(
        L, 0, [](lua_State* L, void* answer) noexcept { push(L, *static_cast<const json*>(answer)); }, &result);
    return 1;
}

int proxyIndex(lua_State* L)
{
    void* proxy = luaL_testudata(L, 1, kProxyType);
    if (!proxy || lua_type(L, 2) != LUA_TSTRING)
        LuaArgs::fail("a device proxy has only methods, named by text");
    int index = *static_cast<int*>(proxy);
    lua_pushvalue(L, 2);
    LuaGuard::protect(
        L, 1,
        [](lua_State* L, void* index) noexcept {
            lua_pushinteger(L, *static_cast<int*>(index));
            lua_insert(L, 1);
            lua_pushcclosure(L, LuaGuard::wrap<callMethod>, 2);
        },
        &index);
    return 1;
}

int makeProxy(lua_State* L)
{
    LuaArgs::expectCount(L, "sched.jsonrpc.proxy", 1);
    const std::string_view url = LuaArgs::textView(L, 1, "sched.jsonrpc.proxy", "URL");
    ScriptRun& run = ScriptRun::of(L);
    const std::size_t bytes = kProxyBytes + 2 * url.size();
    run.memory().hold(bytes, "a device proxy");
    std::unique_ptr<JsonRpcProxy> proxy;
    try {
        proxy = std::make_unique<JsonRpcProxy>(std::string(url));
    } catch (const std::invalid_argument& bad) {
        run.memory().release(bytes);
        LuaArgs::fail("sched.jsonrpc.proxy: %s", bad.what());
    }
    const int index = run.addProxy(std::move(proxy));
    run.record(L, "device", "proxy of " + ScriptTimeline::cut(url), {{"url", ScriptTimeline::cut(url)}});
    LuaArgs::pushHandle(L, index, kProxyType);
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
