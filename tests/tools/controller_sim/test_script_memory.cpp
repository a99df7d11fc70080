// What a script makes the simulator hold, outside its Lua state as much as
// in it, is bounded by the script's memory limit: the run that would pass it
// ends with "not enough memory", and the simulator then ends cleanly on
// SIGTERM. Measured as the simulator's peak resident memory (VmHWM), each
// case in a simulator of its own.

#include <chrono>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "controller_sim_testing/controller_sim_process.h"
#include "fake_device_service.h"
#include "sim_process_options.h"
#include "support/wait_support.h"

using controller_sim_testing::ControllerSimProcess;
using nlohmann::json;

namespace {

constexpr long long kLimit = 16 << 20; // the least memory limit a run takes
// What the simulator may hold beyond the limit: the events of the
// runtime's own, one move's path or one device answer in the making, and
// the allocator's share.
constexpr long long kSlack = 48 << 20;

// AddressSanitizer keeps freed blocks in quarantine and pads every block:
// under it the resident size tells little of what the simulator holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeTells = false;
#else
constexpr bool kResidentSizeTells = true;
#endif

long long peakBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
}

// Runs the script in a simulator of its own with the memory limit
// `limit`, expects it to end for want of memory, and answers by how much
// the simulator's peak resident memory grew during the run.
long long peakGrowthOfARunPastItsLimit(const std::string& script, long long limit)
{
    ControllerSimProcess sim(controller_sim_tests::simProcessOptions());
    std::string why;
    EXPECT_TRUE(sim.start(&why)) << why;
    auto& admin = sim.admin();
    EXPECT_EQ(admin.call("setRunOptions", {{{"memory_limit", limit}, {"cycle_budget", 1LL << 40}}}), 0);
    const long long before = peakBytes(sim.pid());
    admin.call("loadScript", {script});
    EXPECT_EQ(admin.call("playScript"), 0);
    EXPECT_TRUE(
        test_support::waitUntil([&] { return admin.call("getRun")["state"] != "running"; }, std::chrono::seconds(120)));
    const json run = admin.call("getRun");
    EXPECT_EQ(run["state"], "error") << run.dump();
    EXPECT_NE(run.value("error", std::string()).find("not enough memory"), std::string::npos) << run.dump();
    const long long grown = peakBytes(sim.pid()) - before;
    EXPECT_TRUE(sim.stop()) << "a clean end on SIGTERM, at once";
    return grown;
}

TEST(ScriptMemoryLimit, WhatAScriptMakesTheSimulatorHoldIsBoundedByItsLimit)
{
    const controller_sim_tests::FakeDeviceService service("0");
    // Each would grow the simulator by some 300 MB, far past the limit, did
    // the limit not count it.
    const struct
    {
        const char* name;
        std::string script;
    } cases[] = {
        {"thread names", "local n = string.rep('n', 1 << 20)\nfor i = 1, 300 do thread(function() end, n) end\n"},
        {"weave parameters",
            "local p = '{\"type\":\"SINE\",\"pad\":\"' .. string.rep('x', 60000) .. '\"}'\n"
            "for i = 1, 5000 do weaveStart(p) end\n"},
        {"the tool path points of woven moves",
            "weaveStart('{\"type\":\"SINE\",\"amplitude\":[0.001],\"step\":0.0001}')\n"
            "local a = getTargetTcpPose()\nlocal b = {a[1] + 0.3, a[2], a[3], a[4], a[5], a[6]}\n"
            "for i = 1, 700 do moveLine(b, 1, 10, 0, 0) moveLine(a, 1, 10, 0, 0) end\n"},
        {"device call arguments",
            "local w = sched.jsonrpc.proxy('SERVICE')\nlocal s = string.rep('x', 1 << 19)\n"
            "for i = 1, 600 do w.setName(s) end\n"},
        {"device proxies",
            "local p = {}\nfor i = 1, 150000 do p[i] = sched.jsonrpc.proxy('http://127.0.0.1:1/' .. i) end\n"},
        {"small events in great number", "for i = 1, 199000 do sleep(0) end\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = c.script;
        replaceAll(script, "SERVICE", service.url());
        const long long grown = peakGrowthOfARunPastItsLimit(script, kLimit);
        if (kResidentSizeTells) {
            EXPECT_LT(grown, kLimit + kSlack) << grown / 1024 / 1024 << " MiB";
        }
    }
}

// A small object takes the allocator's header and rounding besides its own
// bytes: a script of many of them once held a quarter more than its limit.
// At a limit large beside what the simulator holds for itself, the peak
// stays within a tenth of it whatever the script is made of.
TEST(ScriptMemoryLimit, ThePeakStaysWithinATenthOfTheLimit)
{
    constexpr long long kWideLimit = 128 << 20;
    const struct
    {
        const char* name;
        const char* script;
    } cases[] = {
        {"many small tables", "local t = {}\nwhile true do t[#t + 1] = {} end\n"},
        {"many short texts", "local t = {}\nwhile true do t[#t + 1] = 's' .. #t end\n"},
        {"messages of 16 MiB",
            "local t = {}\nwhile true do\nt[#t + 1] = string.rep('m', 16 << 20) .. #t\ntextmsg(t[#t])\nend\n"},
        // Each thread's end is told by the runtime when the program ends;
        // those events once came on top of the limit, and every event
        // kept the room its text grew into: 1.8 times the limit.
        {"many running threads of long names",
            "local n = string.rep('n', 8192)\nwhile true do run(thread(function() sync() end, n)) end\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long long grown = peakGrowthOfARunPastItsLimit(c.script, kWideLimit);
        if (kResidentSizeTells) {
            EXPECT_LT(grown, kWideLimit + kWideLimit / 10) << grown / 1024 / 1024 << " MiB";
        }
    }
}

} // namespace
