#pragma once

struct lua_State;

namespace controller_sim {

// sched.jsonrpc.proxy(url): an object whose every method is a JSON-RPC
// request to the service at the URL, with the call's arguments as
// positional parameters. A service that does not answer, or answers an
// error, ends the run with a script error on the calling line.
class DeviceProxyBuiltins
{
public:
    static void install(lua_State* L);
};

} // namespace controller_sim
