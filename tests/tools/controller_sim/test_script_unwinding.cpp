// Lua raises its errors with longjmp, which skips the destructors of the C++
// frames it crosses. An error raised while a built-in runs (by a metamethod
// of the script's, by the instruction count, or because the script's memory
// is full) must not cross the built-in's C++ objects: every run, whatever
// ends it, leaves the heap as it found it. Counted here by the allocations
// this thread still holds after a run (the run goes on the test's thread).

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "compiled_script.h"
#include "fake_device_service.h"
#include "modbus_registry.h"
#include "script_run.h"
#include "script_timeline.h"
#include "simulated_robot.h"

namespace {

thread_local long long liveAllocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    ++liveAllocations;
    return block;
}

// GCC, inlining both, takes the block of this operator new for one of the
// standard operator's and warns of a mismatch where there is none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept
{
    if (!block)
        return;
    --liveAllocations;
    std::free(block);
}
#pragma GCC diagnostic pop

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace {

using controller_sim::ScriptRun;

class BuiltinUnwinding : public ::testing::Test
{
protected:
    // Allocations of this thread that a run of `script` leaves behind; the
    // run's error in `error`.
    long long leftBehind(const std::string& script, std::string& error)
    {
        const long long before = liveAllocations;
        {
            controller_sim::RunControl control;
            ScriptRun run(robot, modbus, timeline, control, options(), {});
            error = run.execute(controller_sim::CompiledScript(script)).error;
        }
        timeline.clear();
        return liveAllocations - before;
    }

    static ScriptRun::Options options()
    {
        ScriptRun::Options o;
        o.cycleBudget = 5000000;
        o.memoryLimit = 16 << 20;
        return o;
    }

    controller_sim::SimulatedRobot robot{"rob1"};
    controller_sim::ModbusRegistry modbus;
    controller_sim::ScriptTimeline timeline;
};

TEST_F(BuiltinUnwinding, ErrorsInsideBuiltinsLeaveNothingBehind)
{
    std::string numbers = "[7";
    for (int i = 1; i < 1000; ++i)
        numbers += ",7";
    const controller_sim_tests::FakeDeviceService service(numbers + "]");
    const std::string pose = "{0.3, -0.2, 0.4, 3.14159, 0, 0}";
    // Read element by element, the three missing elements come through
    // __index, which fails.
    const std::string shortPose = "setmetatable({0.3, -0.2, 0.4}, {__len = function() return 6 end, "
                                  "__index = function(t, i) error('no element ' .. i) end})";
    const std::string failingText = "setmetatable({}, {__tostring = function() error('boom') end})";
    // Slots made beforehand: the only allocations of the loop are the
    // built-in's own result, until the memory is full.
    const std::string slots = "local keep = {}\nfor i = 1, 300000 do keep[i] = false end\n";
    const struct
    {
        const char* name;
        std::string script;
        const char* error;
    } cases[] = {
        {"a pose through __index", "moveLine(" + shortPose + ", 1, 0.1, 0, 0)\n", "the pose must be a list of six"},
        {"waypoints through __index",
            "local w = setmetatable({" + pose + ", " + pose
                + "}, {__len = function() return 3 end, __index = function() error('no waypoint') end})\n"
                  "moveIntersection(w, 1, 0.1, 0.1, 0.05, 0, 0)\n",
            "a list of three poses"},
        {"a message whose __tostring fails", "textmsg(string.rep('a', 100), " + failingText + ")\n", "boom"},
        {"print of a value whose __tostring fails", "print(string.rep('a', 100), " + failingText + ")\n", "boom"},
        {"a message whose __tostring runs away",
            "textmsg(string.rep('a', 100), setmetatable({}, {__tostring = function() while true do end end}))\n",
            "runaway loop"},
        {"a built-in's result past the memory limit",
            slots + "local p = " + pose + "\nfor i = 1, 300000 do keep[i] = poseTrans(p, p) end\n",
            "not enough memory"},
        {"a device answer past the memory limit",
            slots + "local w = sched.jsonrpc.proxy('" + service.url()
                + "')\nfor i = 1, 300000 do keep[i] = w.getNumbers() end\n",
            "not enough memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        leftBehind(c.script, error); // once for what a first run keeps for good
        EXPECT_EQ(leftBehind(c.script, error), 0);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
