// Hostile scripts on the controller's script runtime: each ends its run with
// an error or runs to its end, the controller stays up, a stop always
// stops, and the memory a script takes is bounded.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "fake_device_service.h"
#include "loopback_services.h"
#include "script_runtime_fixture.h"

using controller_sim_tests::FakeDeviceService;
using nlohmann::json;

namespace {

class HostileScript : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(runtime.setOptions({{"cycle_budget", 2000000}}, why)) << why;
    }

    // Starts a script and stops it once it has run for a moment; the run
    // must end soon after.
    json runAndStop(const std::string& script)
    {
        std::string why, compileError;
        EXPECT_TRUE(runtime.load(script, why, compileError)) << why;
        EXPECT_TRUE(runtime.play(why)) << why;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        runtime.stop();
        EXPECT_TRUE(runtime.waitUntilIdle(std::chrono::seconds(15))) << "the run goes on after stop";
        return runtime.status();
    }
};

struct Case
{
    const char* name;
    std::string script;
    const char* state;
    const char* error; // part of the error, or "" for none
    int line;
};

void expectOutcome(const Case& c, const json& status)
{
    EXPECT_EQ(status["state"], c.state) << status.dump().substr(0, 500);
    if (*c.error) {
        EXPECT_NE(status.value("error", std::string()).find(c.error), std::string::npos)
            << status.dump().substr(0, 500);
    }
    EXPECT_EQ(status.value("line", 0), c.line);
}

TEST_F(HostileScript, OneLineScriptsEndTheRunAndTheControllerStaysUp)
{
    const std::string millionDigits = "error('script:' .. string.rep('9', 1000000) .. ': boom', 0)";
    const Case cases[] = {
        {"port number out of range", "local arc_port = 99999999999\n", "error", "arc_port is not a port number", 1},
        {"40000 leading blanks", std::string(40000, ' ') + "local arc_port = 0\n", "finished", "", 0},
        {"40000 blanks in a declaration", "local arc_port =" + std::string(40000, ' ') + "0\n", "finished", "", 0},
        {"line number out of range", "error('script:99999999999: boom', 0)\n", "error", "boom", 0},
        {"line number of a million digits", millionDigits, "error", "script:999", 0},
        {"proxy URL of 300000 characters",
            "local p = sched.jsonrpc.proxy('http://127.0.0.1:1/' .. string.rep('a', 300000))\n", "finished", "", 0},
        {"proxy host of 300000 characters", "local p = sched.jsonrpc.proxy('http://' .. string.rep('a', 300000))\n",
            "error", "not an http://host:port/path URL", 1},
        {"proxy port of many digits", "local p = sched.jsonrpc.proxy('http://127.0.0.1:' .. string.rep('9', 5000))\n",
            "error", "not an http://host:port/path URL", 1},
        // Parsed, they would take many times their length outside the
        // script's memory, and the timeline keeps them.
        {"weave parameters of 70000 characters",
            "weaveStart('{\"type\":\"SINE\",\"pad\":\"' .. string.rep('x', 70000) .. '\"}')\n", "error",
            "at most 65536 are taken", 1},
        {"weave parameters nested 100 levels",
            "weaveStart('{\"type\":\"SINE\",\"a\":' .. string.rep('[', 100) .. string.rep(']', 100) .. '}')\n", "error",
            "no JSON object", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(c, run(c.script));
    }
    EXPECT_EQ(run("local arc_port = 3\nsetStandardDigitalOutput(arc_port, true)\n")["state"], "finished");
    EXPECT_TRUE(timelineSays("end of run: arc off (digital output 3)"));
}

// Code the count hook never sees: finalizers run with hooks off, and the
// string patterns and some library loops run in C.
TEST_F(HostileScript, WorkOutsideTheHookIsRefusedBeforeItStarts)
{
    const Case cases[] = {
        {"finalizer", "local t = setmetatable({}, {__gc = function() while true do end end})\nt = nil\n", "error",
            "__gc is refused", 1},
        {"finalizer on a built-in type",
            "local p = sched.jsonrpc.proxy('http://127.0.0.1:1/x')\ngetmetatable(p).__gc = function() end\n", "error",
            "index a string value", 2},
        {"backtracking pattern", "local s = string.rep('a', 3000)\nlocal i = s:find('.-.-.-.-b')\n", "error",
            "string.find: the pattern would take too long", 2},
        {"backtracking gsub", "local s = string.rep('a', 100000)\ns = s:gsub('a*a*b', '')\n", "error",
            "string.gsub: the pattern would take too long", 2},
        // Each replacement takes its time too: the doubling text once held
        // a stop off for seconds in a single call, then ran out of memory.
        {"gsub that doubles its text",
            "local s = string.rep('a', 1 << 20)\nwhile true do s = s:gsub('.', '%0%0') end\n", "error",
            "string.gsub: the pattern would take too long on a text of 16777216 characters", 2},
        {"empty string repeated", "local s = string.rep('', 1e15)\nassert(s == '')\n", "finished", "", 0},
        {"moving a huge range", "table.move({}, 1, 1e15, 2)\n", "error", "table.move: more than", 1},
        {"insert below a huge length",
            "local t = setmetatable({}, {__len = function() return 1e15 end})\ntable.insert(t, 1, 0)\n", "error",
            "table.insert: a table of more than", 2},
        // Lua's plain search compares the whole text at every place.
        {"long plain search",
            "local s = string.rep('a', 1 << 24)\nlocal i = s:find(string.rep('a', 1 << 20) .. 'b', 1, true)\n", "error",
            "string.find: the pattern would take too long", 2},
        {"long pattern without specials",
            "local s = string.rep('a', 1 << 24)\nlocal i = s:find(string.rep('a', 1 << 20) .. 'b')\n", "error",
            "string.find: the pattern would take too long", 2},
        {"long match without specials",
            "local s = string.rep('a', 1 << 20)\nlocal m = s:match(string.rep('a', 1 << 14) .. 'b')\n", "error",
            "string.match: the pattern would take too long", 2},
        // Every character of the text is looked for in the whole class.
        {"huge bracket class",
            "local s = string.rep('a', 1 << 20)\nlocal i = s:find('[' .. string.rep('b', 1 << 20) .. ']')\n", "error",
            "string.find: the pattern would take too long", 2},
        // gmatch takes "^" as a character, so the pattern is tried at every
        // place of the text.
        {"gmatch with a caret", "local s = string.rep('^a', 5000)\nfor x in s:gmatch('^.-.-b') do end\n", "error",
            "string.gmatch: the pattern would take too long", 2},
        // Each comparison runs over the whole of two long texts.
        {"sorting long texts",
            "local s = string.rep('a', 1 << 24)\nlocal t = {}\nfor i = 1, 10000 do t[i] = s end\ntable.sort(t)\n",
            "error", "table.sort: sorting", 4},
        // A library loop in C calling a C function: no instruction for the
        // count hook, ever.
        {"endless concatenation through a C function",
            "local t = setmetatable({}, {__index = table.concat})\nlocal s = table.concat(t, '', 1, 1 << 40)\n",
            "error", "runaway loop", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(c, run(c.script));
    }
    // What scripts do with patterns and tables still works.
    EXPECT_EQ(run("local k, v = ('current=180'):match('^(%w+)=(%d+)$')\nassert(k == 'current' and v == '180')\n"
                  "local n = 0\nfor w in ('a b c'):gmatch('%a') do n = n + 1 end\nassert(n == 3)\n"
                  "assert(('x.y'):find('.', 1, true) == 2)\n"
                  "local t = {1, 2, 3}\ntable.insert(t, 4)\ntable.remove(t, 1)\nassert(#t == 3 and t[1] == 2)\n"
                  "assert(string.rep('ab', 3, ',') == 'ab,ab,ab')\n"
                  "local names = {}\nfor i = 1, 10000 do names[i] = 'seam ' .. (10000 - i) end\ntable.sort(names)\n"
                  "assert(names[1] == 'seam 0')\n"
                  "local text = string.rep('x', 1 << 20) .. 'needle'\n"
                  "assert(text:find('needle', 1, true) == (1 << 20) + 1 and text:find('needle') == (1 << 20) + 1)\n")
                  ["state"],
        "finished")
        << runtime.status().dump();
}

// The run ends on stop, stopped or ended by an error, whatever the script
// does: finalizers and pattern matching once kept it running.
TEST_F(HostileScript, StopEndsARunWhateverItDoes)
{
    std::string why;
    ASSERT_TRUE(runtime.setOptions({{"cycle_budget", 1LL << 50}}, why)) << why;
    for (const char* script : {"while true do end\n", "while true do sync() end\n",
             "while true do local t = {} for i = 1, 1000 do t[i] = {} end end\n",
             "local t = setmetatable({}, {__gc = function() while true do end end})\nt = nil\n"
             "while true do local x = {} end\n",
             "while true do local i = string.rep('a', 3000):find('.-.-.-.-b') end\n",
             "local t = setmetatable({}, {__index = table.concat})\nlocal s = table.concat(t, '', 1, 1 << 40)\n"}) {
        SCOPED_TRACE(script);
        const std::string state = runAndStop(script)["state"];
        EXPECT_TRUE(state == "stopped" || state == "error") << state;
    }
}

TEST_F(HostileScript, TheScriptsMemoryIsBounded)
{
    std::string why;
    ASSERT_TRUE(runtime.setOptions({{"memory_limit", 32 << 20}}, why)) << why;
    const Case cases[] = {
        {"one huge string", "local s = string.rep('x', 1 << 30)\n", "error", "not enough memory", 0},
        {"four huge strings",
            "local a, b = string.rep('x', 1 << 24), string.rep('y', 1 << 24)\n"
            "local c, d = string.rep('z', 1 << 24), string.rep('w', 1 << 24)\n",
            "error", "not enough memory", 0},
        {"a table grown in a loop",
            "local t = {}\nwhile true do\nt[#t + 1] = {#t}\nif #t % 1000 == 0 then sync() end\nend\n", "error",
            "not enough memory", 0},
        // What the controller keeps for the script counts too.
        {"thread names", "local n = string.rep('n', 1 << 20)\nfor i = 1, 100 do thread(function() end, n) end\n",
            "error", "not enough memory for a thread", 2},
        {"warnings", "warn('@on')\nlocal w = string.rep('w', 4000)\nfor i = 1, 100000 do warn(w) end\n", "error",
            "not enough memory for the timeline", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectOutcome(c, run(c.script));
    }
    EXPECT_EQ(run("local s = string.rep('x', 1 << 20)\n")["state"], "finished") << "memory freed after a run";
    EXPECT_FALSE(runtime.setOptions({{"memory_limit", 1000}}, why));
}

TEST_F(HostileScript, AHugeMessageCostsItsCutOnly)
{
    ASSERT_EQ(
        run("textmsg(string.rep('x', 100 << 20), 'end')\nprint(1, string.rep('y', 10000))\n")["state"], "finished");
    const json messages = events("message");
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages)
        EXPECT_LT(m["text"].get<std::string>().size(), 4200u);
    EXPECT_NE(messages[0]["text"].get<std::string>().find("(104857603 characters in all)"), std::string::npos);
    EXPECT_NE(messages[1]["text"].get<std::string>().find("(10002 characters in all)"), std::string::npos);
}

TEST_F(HostileScript, ALongTimelineIsAnsweredInPages)
{
    ASSERT_EQ(run("for i = 1, 30000 do print(i, string.rep('z', 100)) end\n")["state"], "finished");
    const size_t all = runtime.timeline().size();
    ASSERT_GT(all, 30000u);
    const json first = runtime.timeline().events(0);
    EXPECT_LT(first.size(), all);
    EXPECT_LT(first.dump().size(), 3u << 20);
    size_t read = 0;
    for (json page; !(page = runtime.timeline().events(read)).empty();)
        read += page.size();
    EXPECT_EQ(read, all);
}

// warn("@on") once wrote the script's text, line ends and all, to the
// simulator's standard error.
TEST_F(HostileScript, WarningsGoToTheTimelineEscaped)
{
    ASSERT_EQ(
        run("warn('not shown')\nwarn('@on')\nwarn('forged\\n', 'line\\27[2J')\nwarn('@off')\nwarn('gone')\n")["state"],
        "finished");
    const json messages = events("message");
    ASSERT_EQ(messages.size(), 1u) << messages.dump();
    EXPECT_EQ(messages[0]["text"], "warning: forged\\x0Aline\\x1B[2J");
    EXPECT_EQ(messages[0]["line"], 3);
}

// The timeline is JSON: a script's text that is no UTF-8 once made every
// answer of the timeline fail.
TEST_F(HostileScript, TextsThatAreNoUtf8AreShownWithReplacements)
{
    ASSERT_EQ(run("textmsg('caf\\233 ', 'ok')\n")["state"], "finished");
    const json messages = events("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["text"], "caf\xEF\xBF\xBD ok");
    EXPECT_NO_THROW(runtime.timeline().events().dump());
}

std::string nested(size_t levels)
{
    return std::string(levels, '[') + "7" + std::string(levels, ']');
}

TEST_F(HostileScript, DeepAnswersAndHugeArgumentsOfDeviceCalls)
{
    {
        FakeDeviceService service(nested(60));
        const json status = run("local w = sched.jsonrpc.proxy('" + service.url()
            + "')\nlocal v = w.getDeep()\nfor i = 1, 60 do v = v[1] end\nassert(v == 7)\n");
        EXPECT_EQ(status["state"], "finished") << status.dump();
    }
    {
        FakeDeviceService service("0");
        const json status = run("local w = sched.jsonrpc.proxy('" + service.url()
            + "')\nlocal v = w.setName(string.rep('x', 100 << 20))\n");
        EXPECT_EQ(status["state"], "error");
        EXPECT_NE(status.value("error", std::string()).find("cannot be sent"), std::string::npos) << status.dump();
        EXPECT_EQ(service.calls(), 2) << "only the end-of-run switch-off";
    }
    // The method's name and all the arguments make one request: over 1 MiB
    // no service takes it, and it would be copied outside the script's
    // memory.
    for (const char* call : {"w.setNames({s, s, s})", "w[string.rep('m', 3 << 19)]()"}) {
        SCOPED_TRACE(call);
        FakeDeviceService service("0");
        const json status = run("local w = sched.jsonrpc.proxy('" + service.url()
            + "')\nlocal s = string.rep('x', 1 << 19)\nlocal v = " + call + "\n");
        EXPECT_EQ(status["state"], "error");
        EXPECT_EQ(status["line"], 3);
        EXPECT_NE(status.value("error", std::string()).find("cannot be sent"), std::string::npos) << status.dump();
        EXPECT_EQ(service.calls(), 2) << "only the end-of-run switch-off";
    }
    for (const size_t levels : {65, 100000}) {
        SCOPED_TRACE(levels);
        FakeDeviceService service(nested(levels));
        const json status = run("local w = sched.jsonrpc.proxy('" + service.url() + "')\nlocal v = w.getDeep()\n");
        EXPECT_EQ(status["state"], "error");
        EXPECT_EQ(status["line"], 2);
        EXPECT_NE(status.value("error", std::string()).find("nesting deeper"), std::string::npos) << status.dump();
    }
}

// A service's error of any shape, or an answer holding a number no double
// holds, ends the run with an error on the call's line that tells what
// came; reading it never fails in turn.
TEST_F(HostileScript, AnswersThatCannotBeReadEndTheRunOnTheirLine)
{
    struct Case
    {
        const char* reply;
        const char* told;
    };
    const Case cases[] = {
        {R"({"jsonrpc":"2.0","id":{{id}},"error":"went wrong"})", "error null: went wrong"},
        {R"({"jsonrpc":"2.0","id":{{id}},"error":{"code":"busy","message":7}})", "error busy: 7"},
        {R"({"jsonrpc":"2.0","id":{{id}},"error":{"code":-1e999,"message":"m"}})", "answered no JSON"},
        {R"({"jsonrpc":"2.0","id":{{id}},"result":1e999})", "answered no JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FakeDeviceService service(c.reply, {}, FakeDeviceService::Reply::Whole);
        const json status = run("local w = sched.jsonrpc.proxy('" + service.url() + "')\nlocal v = w.getCurrent()\n");
        EXPECT_EQ(status["state"], "error");
        EXPECT_EQ(status["line"], 2);
        EXPECT_NE(status.value("error", std::string()).find(c.told), std::string::npos) << status.dump();
    }
}

// The arc-detection thread asks every scheduler cycle: one connection
// serves every call of a proxy.
TEST_F(HostileScript, AProxyKeepsItsConnection)
{
    FakeDeviceService service("0");
    const json status = run(
        "local w = sched.jsonrpc.proxy('" + service.url() + "')\nfor i = 1, 200 do w.getArcSuccessful() sync() end\n");
    ASSERT_EQ(status["state"], "finished") << status.dump();
    EXPECT_EQ(service.calls(), 200 + 2); // and the end-of-run switch-off
    EXPECT_EQ(service.connections(), 1u);
}

// A service that takes connections and never answers: the end-of-run
// switch-off of 50 proxies once took 1,000 s.
TEST_F(HostileScript, TheSwitchOffOfManyProxiesIsBoundedInTime)
{
    const controller_sim_tests::SilentService silent;
    const auto start = std::chrono::steady_clock::now();
    const json status = runAndStop("local p = {}\nfor i = 1, 50 do p[i] = sched.jsonrpc.proxy('" + silent.url()
        + "') end\nwhile true do sync() end\n");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status["state"], "stopped");
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_TRUE(timelineSays("not called: the switch-off time is spent"));
}

} // namespace
