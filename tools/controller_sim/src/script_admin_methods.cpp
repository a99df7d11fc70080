#include "script_admin_methods.h"

#include "jsonrpccxx/json_rpc2_server.h"
#include "method_handle.h"
#include "script_runtime.h"
#include "velk_sdk/velk_exception.h"

namespace controller_sim {

using nlohmann::json;
using namespace tesk::common_interface;

void ScriptAdminMethods::registerAll(jsonrpccxx::JsonRpc2Server& s, ScriptRuntime& runtime)
{
    // A plain call comes straight from its body (AdminRpcServer); this one
    // takes any other, in a batch or with an odd envelope.
    s.Add("loadScript",
        methodHandle([&runtime](const std::string& script) { return loadScript(runtime, std::string(script)); }));
    s.Add("playScript", methodHandle([&runtime]() {
        std::string why;
        if (!runtime.play(why))
            fail(InvalidParameter, why);
        return static_cast<int>(Success);
    }));
    s.Add("stopScript", methodHandle([&runtime]() {
        runtime.stop();
        return static_cast<int>(Success);
    }));
    s.Add("pauseScript", methodHandle([&runtime]() {
        runtime.pause();
        return static_cast<int>(Success);
    }));
    s.Add("releaseScript", methodHandle([&runtime]() {
        runtime.release();
        return static_cast<int>(Success);
    }));
    s.Add("getRun", methodHandle([&runtime]() { return runtime.status(); }));
    // As loadScript: a plain call is answered from the timeline's texts
    // (AdminRpcServer), this one answers any other.
    s.Add("getTimeline", methodHandle([&runtime](int from) {
        return runtime.timeline().events(static_cast<size_t>(std::max(from, 0)));
    }));
    s.Add("setRunOptions", methodHandle([&runtime](json settings) {
        std::string why;
        if (!runtime.setOptions(settings, why))
            fail(InvalidParameter, why);
        return static_cast<int>(Success);
    }));
    s.Add("setScriptWelder", methodHandle([&runtime](json settings) {
        std::string why;
        if (!runtime.setWelderFaults(settings, why))
            fail(InvalidParameter, why);
        return static_cast<int>(Success);
    }));
}

json ScriptAdminMethods::loadScript(ScriptRuntime& runtime, std::string script)
{
    std::string why;
    if (!runtime.load(std::move(script), why))
        fail(InvalidParameter, why);
    return json{{"loaded", true}};
}

} // namespace controller_sim
