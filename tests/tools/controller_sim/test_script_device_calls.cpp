// How a device call meets the run it is made in: while the script waits
// for a slow service the run's clock goes on, as a controller's does, so
// that the program's moves and waits end meanwhile; and an error raised by
// a call made inside a function tells the lines of the calls around it.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fake_device_service.h"
#include "loopback_services.h"
#include "script_runtime.h"
#include "simulated_controller.h"

using controller_sim_tests::FakeDeviceService;
using controller_sim_tests::unusedLoopbackPort;
using nlohmann::json;

namespace {

// A thread asks a service every scheduler cycle, as the arc-detection
// thread asks weld_agent, while the program waits 2 s and ends. Beside a
// service that takes 0.3 s an answer, the clock stood still while each
// call waited: the 2 s took 500 calls, two and a half minutes of the
// machine's time, and a real-time run's arm stood still meanwhile.
TEST(ScriptDeviceCalls, TheClockGoesOnWhileTheScriptWaitsForASlowService)
{
    FakeDeviceService slow("1", std::chrono::milliseconds(300));
    controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
    controller_sim::ScriptRuntime& runtime = controller.runtime();
    const std::string script = "local service = sched.jsonrpc.proxy('" + slow.url()
        + "')\n"
          "local watch = thread(function()\n"
          "  while true do\n"
          "    service.getArcSuccessful()\n"
          "    sync()\n"
          "  end\n"
          "end, 'watch')\n"
          "run(watch)\n"
          "sleep(2)\n";
    std::string why, compileError;
    ASSERT_TRUE(runtime.load(script, why, compileError)) << why << compileError;
    ASSERT_TRUE(runtime.play(why)) << why;
    const bool ended = runtime.waitUntilIdle(std::chrono::seconds(60));
    if (!ended)
        runtime.stop();
    ASSERT_TRUE(ended) << "still running after a minute, at " << slow.calls() << " calls";
    const json status = runtime.status();
    EXPECT_EQ(status["state"], "finished") << status.dump();
    // The program's 2 s end at the first answer after them.
    EXPECT_GE(status["time"].get<double>(), 2.0);
    EXPECT_LT(status["time"].get<double>(), 2.0 + 2.0);
    EXPECT_LE(slow.calls(), 20) << "each call took no time of the run's";
}

// A call that fails inside a function, here one a program writes for its
// other lines as the weld program writes its device proxy: the error names
// the line of the call, and the run's stack the line that called the
// function, in a thread too.
TEST(ScriptDeviceCalls, AnErrorInsideAFunctionTellsTheLinesOfTheCallsAroundIt)
{
    const std::string proxy
        = "local service = sched.jsonrpc.proxy('http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/x')\n";
    const std::string helper = "local function ask()\n"
                               "  local answer = service.getArcSuccessful()\n"
                               "  return answer\n"
                               "end\n";
    struct Case
    {
        const char* what;
        std::string script;
        std::vector<int> stack;
    };
    const Case cases[] = {
        {"in the program", proxy + helper + "sleep(0.1)\nask()\n", {3, 7}},
        {"in a thread", proxy + helper + "local t = thread(function()\n  sync()\n  ask()\nend, 'watch')\nrun(t)\nsleep(1)\n",
            {3, 8}},
        {"at the program's own line", proxy + "service.setGasStatus(1)\n", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller_sim::SimulatedController controller{controller_sim::SimSettings{}};
        controller_sim::ScriptRuntime& runtime = controller.runtime();
        std::string why, compileError;
        ASSERT_TRUE(runtime.load(c.script, why, compileError)) << why << compileError;
        ASSERT_TRUE(runtime.play(why)) << why;
        ASSERT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(20)));
        const json status = runtime.status();
        EXPECT_EQ(status["state"], "error") << status.dump();
        EXPECT_EQ(status["line"], c.stack.front()) << status.dump();
        EXPECT_EQ(status.value("stack", json::array()), json(c.stack)) << status.dump();
        bool told = false;
        for (const auto& event : runtime.timeline().events())
            told = told || (event["kind"] == "error" && event.value("stack", json::array()) == json(c.stack));
        EXPECT_TRUE(told) << "the timeline's error event holds no stack";
    }
}

} // namespace
