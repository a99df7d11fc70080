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
    // The script by reference: it is the request's own text, of many
    // megabytes for a large program.
    s.Add("loadScript", methodHandle([&runtime](const std::string& script) {
        std::string why, compileError;
        if (!runtime.load(script, why, compileError))
            fail(InvalidParameter, why);
        json answer{{"loaded", true}};
        if (!compileError.empty()) {
            answer["compile_error"] = compileError;
            answer["line"] = ScriptRun::lineOf(compileError);
        }
        return answer;
    }));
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

} // namespace controller_sim
