// Script threads: their handles, their start as a task of the run and
// their end, by a kill or with the program.

#include <string_view>

#include <lua.hpp>

#include "lua_guard.h"
#include "script_run.h"
#include "script_timeline.h"

namespace controller_sim {

namespace {

// What a thread handle takes besides its name: its entry, and the task it
// runs as.
constexpr std::size_t kThreadBytes = 512;
// The longest a simulated time takes in an event's text.
constexpr std::size_t kLongestTime = 24;
// How a running thread's start is told, and its end with the program, the
// longest its end is told in.
constexpr const char* kStarted = " started";
constexpr const char* kEndsWithTheProgram = " ends with the program";

} // namespace

int ScriptRun::newThread(lua_State* L, int functionIndex, std::string_view name)
{
    const std::size_t bytes = kThreadBytes + name.size();
    memory_.hold(bytes, "a thread");
    int ref = LUA_NOREF;
    try {
        lua_pushvalue(L, functionIndex);
        LuaGuard::protect(
            L, 1, [](lua_State* L, void* ref) noexcept { *static_cast<int*>(ref) = luaL_ref(L, LUA_REGISTRYINDEX); },
            &ref);
        const int handle = nextThread_++;
        threads_[handle] = {ref, std::make_shared<const std::string>(name), -1};
        return handle;
    } catch (...) {
        memory_.release(bytes);
        throw;
    }
}

const std::string& ScriptRun::threadName(int handle) const
{
    static const std::string unknown = "?";
    const auto it = threads_.find(handle);
    return it == threads_.end() ? unknown : *it->second.name;
}

int ScriptRun::runThread(lua_State* L, int handle)
{
    ThreadHandle& thread = threads_.at(handle);
    const std::string shown = ScriptTimeline::cut(*thread.name);
    if (thread.taskId >= 0 && tasks_.count(thread.taskId))
        throw ScriptError("run: the thread " + shown + " is running already");
    struct Coroutine
    {
        int functionRef;
        lua_State* co;
        int ref;
    } made{thread.functionRef, nullptr, LUA_NOREF};
    LuaGuard::protect(
        L, 0,
        [](lua_State* L, void* context) noexcept {
            Coroutine& made = *static_cast<Coroutine*>(context);
            made.co = lua_newthread(L);
            made.ref = luaL_ref(L, LUA_REGISTRYINDEX);
            lua_rawgeti(made.co, LUA_REGISTRYINDEX, made.functionRef);
        },
        &made);
    // The runtime tells the thread's end itself, and what the runtime
    // records is never refused: room for it is held from the start, so
    // that the ends of many threads cannot take the simulator past the
    // script's memory limit. The end's event is the start's, but for a
    // longer text and a later time.
    std::string started = ScriptTimeline::event(now_, "thread", callerLine(L), "thread " + shown + kStarted);
    const std::size_t endRoom
        = ScriptTimeline::cost(started) + std::string_view(kEndsWithTheProgram).size() + kLongestTime;
    memory_.hold(endRoom, "a thread");
    Task& task = addTask(made.co, made.ref, thread.name, handle);
    task.endRoom = endRoom;
    thread.taskId = task.id;
    keep(L, std::move(started));
    return 0;
}

int ScriptRun::killThread(lua_State* L, int handle)
{
    ThreadHandle& thread = threads_.at(handle);
    const std::string shown = ScriptTimeline::cut(*thread.name);
    const auto it = tasks_.find(thread.taskId);
    if (thread.taskId < 0 || it == tasks_.end()) {
        record(L, "thread", "kill " + shown + ": not running");
        return 0;
    }
    releaseEndRoom(it->second); // the kill is the thread's end
    record(L, "thread", "thread " + shown + " killed");
    if (thread.taskId == currentTask_) {
        it->second.killed = true;
        return LuaGuard::kYield;
    }
    dropTask(thread.taskId);
    return 0;
}

void ScriptRun::endTasksWithTheProgram()
{
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        const int id = (it++)->first;
        if (tasks_.at(id).threadHandle >= 0)
            timeline_.record(
                now_, "thread", 0, "thread " + ScriptTimeline::cut(*tasks_.at(id).name) + kEndsWithTheProgram);
        dropTask(id);
    }
}

} // namespace controller_sim
