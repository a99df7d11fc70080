#include "script_run.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>
#include <thread>

#include <lua.hpp>

#include "compiled_script.h"
#include "end_of_run_switch_off.h"
#include "json_rpc_proxy.h"
#include "lua_guard.h"
#include "modbus_registry.h"
#include "script_builtins.h"
#include "script_messages.h"
#include "script_sandbox.h"
#include "script_timeline.h"
#include "simulated_robot.h"

namespace controller_sim {

namespace {

// Error objects that end a run without being script errors.
char kAbortTag;
char kStopTag;
char kEndedTag; // the run ended during a pause taken where the program stood

constexpr int kHookEvery = 1000; // instructions (or calls) between two looks of the hook
// Calls too: a library loop in C that calls C functions (table.concat
// through an __index that is one) runs no instruction at all.
constexpr int kHookMask = LUA_MASKCOUNT | LUA_MASKCALL;
// Wall time a hook may take: its simulated time limit stands still while a
// hook loops on sleep(0) or computes. A stop or pause hook switches the
// welder off in a few calls. A resume hook strikes again and waits for the
// arc, polling the welder every cycle (some 1,200 device calls of 7 ms each
// in a sanitized build); a stop cuts it at once all the same. What a pause
// or resume hook waits for a slow service's answer goes on the run's clock
// instead (callDevice).
constexpr std::chrono::seconds kHookWallTime{3};
constexpr std::chrono::seconds kResumeHookWallTime{30};

int strictIndex(lua_State* L)
{
    const char* name = lua_tostring(L, 2);
    return luaL_error(L, "undeclared name '%s'", name ? name : "?");
}

int printToTimeline(lua_State* L)
{
    ScriptRun::of(L).recordMessage(L, " ");
    return 0;
}

// The length of the "script:LINE: " that begins an error message, or 0.
// By hand: the message may hold anything the script put in it.
size_t positionLength(const std::string& message)
{
    constexpr std::string_view prefix = "script:";
    if (message.compare(0, prefix.size(), prefix) != 0)
        return 0;
    size_t end = prefix.size();
    while (end < message.size() && message[end] >= '0' && message[end] <= '9')
        ++end;
    if (end == prefix.size() || message.compare(end, 2, ": ") != 0)
        return 0;
    return end + 2;
}

std::string withoutPosition(const std::string& message)
{
    return message.substr(positionLength(message));
}

} // namespace

ScriptRun::ScriptRun(SimulatedRobot& robot, ModbusRegistry& modbus, ScriptTimeline& timeline, RunControl& control,
    Options options, ScriptWelder::Faults faults)
    : robot_(robot)
    , modbus_(modbus)
    , timeline_(timeline)
    , control_(control)
    , options_(options)
    , faults_(faults)
    , memory_(static_cast<std::size_t>(options.memoryLimit), timeline)
{ }

ScriptRun::~ScriptRun()
{
    if (L_)
        lua_close(L_);
}

int ScriptRun::lineOf(const std::string& message)
{
    const size_t length = positionLength(message);
    if (length == 0)
        return 0;
    const char* digits = message.data() + std::string_view("script:").size();
    int line = 0;
    const auto [end, error] = std::from_chars(digits, message.data() + length - 2, line);
    return error == std::errc() ? line : 0;
}

ScriptRun& ScriptRun::of(lua_State* L)
{
    return **static_cast<ScriptRun**>(lua_getextraspace(L));
}

int ScriptRun::callerLine(lua_State* L)
{
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
            return ar.currentline;
    }
    return 0;
}

void ScriptRun::record(lua_State* L, const std::string& kind, std::string_view text, nlohmann::json details)
{
    keep(L, ScriptTimeline::event(now_, kind, L ? callerLine(L) : 0, text, std::move(details)));
}

void ScriptRun::keep(lua_State* L, std::string event)
{
    if (L && !timeline_.full())
        memory_.check(ScriptTimeline::cost(event), "the timeline");
    timeline_.append(std::move(event));
}

void ScriptRun::note(lua_State* L, const std::string& kind, std::string_view text, nlohmann::json details)
{
    timeline_.record(now_, kind, callerLine(L), text, std::move(details));
}

int ScriptRun::compile(const CompiledScript& script)
{
    if (!script.error().empty()) {
        lua_pushlstring(L_, script.error().data(), script.error().size());
        return LUA_ERRSYNTAX;
    }
    memory_.setLimited(true);
    const int status = script.load(L_);
    memory_.setLimited(false);
    return status;
}

void ScriptRun::recordMessage(lua_State* L, const char* separator)
{
    LuaGuard::protect(L, lua_gettop(L), [](lua_State* L, void*) noexcept {
        for (int i = 1; i <= lua_gettop(L); ++i) {
            luaL_tolstring(L, i, nullptr);
            lua_replace(L, i);
        }
    });
    record(L, "message", ScriptMessages::joined(L, separator));
}

void ScriptRun::installEnvironment()
{
    L_ = lua_newstate(ScriptMemory::allocate, &memory_);
    if (!L_)
        throw std::bad_alloc();
    lua_setwarnf(L_, warn, this);
    *static_cast<ScriptRun**>(lua_getextraspace(L_)) = this;
    // The language and its pure libraries; no files, no processes, no
    // loading of other code.
    const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base}, {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const auto& library : libraries) {
        luaL_requiref(L_, library.name, library.func, 1);
        lua_pop(L_, 1);
    }
    // pcall would let a script swallow abort() and stop.
    for (const char* name : {"dofile", "loadfile", "load", "pcall", "xpcall"}) {
        lua_pushnil(L_);
        lua_setglobal(L_, name);
    }
    lua_pushcfunction(L_, LuaGuard::wrap<printToTimeline>);
    lua_setglobal(L_, "print");
    ScriptSandbox::install(L_);
    ScriptBuiltins::install(L_);

    // Strict globals: reading a name nobody declared is an error.
    lua_pushglobaltable(L_);
    lua_createtable(L_, 0, 1);
    lua_pushcfunction(L_, strictIndex);
    lua_setfield(L_, -2, "__index");
    lua_setmetatable(L_, -2);
    lua_pop(L_, 1);

    lua_sethook(L_, watch, kHookMask, kHookEvery);
}

void ScriptRun::lookAtNextInstruction(lua_State* co)
{
    // Lua lets another thread set a hook while the coroutine runs: the
    // count and the mask are single words, and the hook is looked at again
    // before it is called.
    lua_sethook(co, watch, kHookMask, 1);
}

void RunControl::lookNow()
{
    if (running)
        ScriptRun::lookAtNextInstruction(running);
}

void ScriptRun::watch(lua_State* L, lua_Debug* ar)
{
    ScriptRun& run = of(L);
    const int every = lua_gethookcount(L);
    if (ar->event == LUA_HOOKCOUNT)
        run.instructions_ += every;
    else if (++run.instructions_ % kHookEvery != 0) // a call counts as an instruction
        return;
    if (run.instructions_ > run.options_.cycleBudget) {
        int line = callerLine(L);
        if (ar->event == LUA_HOOKCOUNT && lua_getinfo(L, "l", ar))
            line = ar->currentline;
        lua_pushfstring(L, "script:%d: runaway loop: more than %d instructions without sync(), sleep() or a move", line,
            static_cast<int>(run.options_.cycleBudget));
        lua_error(L);
    }
    if (run.runningHook_ && std::chrono::steady_clock::now() > run.hookDeadline_) {
        lua_pushfstring(L, "the %s hook takes too long; it was ended", run.runningHook_);
        lua_error(L);
    }
    // A look asked for by a stop or a pause is taken now. The usual pace
    // comes back before the requests are read, so that one arriving
    // meanwhile asks again.
    const int usual = run.runningHook_ ? 1 : kHookEvery;
    if (every != usual)
        lua_sethook(L, watch, kHookMask, usual);
    if (run.interruptRequested()) {
        lua_pushlightuserdata(L, &kStopTag);
        lua_error(L);
    }
    // A pause is taken where the program stands: here, between two
    // instructions, where Lua lets the coroutine be suspended, or else at
    // the first instruction where it can (it looks at every one until
    // then), or at its next sync, sleep or move. It never becomes a stop.
    if (run.pauseRequested()) {
        if (ar->event == LUA_HOOKCOUNT && lua_isyieldable(L))
            lua_yield(L, 0);
        if (lua_isyieldable(L))
            lookAtNextInstruction(L);
        else
            run.pauseWhereItStands(L);
    }
}

void ScriptRun::pauseWhereItStands(lua_State* L)
{
    // Code a library function calls (a sort's comparator, a metamethod)
    // cannot give the scheduler back its thread until that function ends,
    // which may take minutes: the pause is taken here, the program waiting
    // in place. The pause's hooks run as on any pause; the coroutine's
    // place in the scheduler is given back afterwards.
    const int task = currentTask_;
    {
        std::lock_guard<std::mutex> lock(control_.mutex);
        control_.pause = false;
        control_.resume = false;
    }
    Outcome outcome;
    const bool goesOn = pauseProgram(*listener_, outcome);
    currentTask_ = task;
    instructions_ = 0;
    memory_.setLimited(true);
    {
        std::lock_guard<std::mutex> lock(control_.mutex);
        control_.running = L;
        if (control_.stop || control_.pause)
            control_.lookNow();
    }
    if (goesOn)
        return;
    endedInPause_ = outcome;
    lua_pushlightuserdata(L, &kEndedTag);
    lua_error(L);
}

// Called by Lua's warn() from C: a C++ exception must not leave it, and a
// Lua error only once its C++ objects are gone.
void ScriptRun::warn(void* self, const char* piece, int toBeContinued)
{
    ScriptRun& run = *static_cast<ScriptRun*>(self);
    char why[256];
    if (run.recordWarning(piece, toBeContinued != 0, why))
        return;
    const auto task = run.tasks_.find(run.currentTask_);
    if (task != run.tasks_.end())
        luaL_error(task->second.co, "%s", why);
}

bool ScriptRun::recordWarning(const char* piece, bool toBeContinued, char (&why)[256]) noexcept
{
    try {
        const auto text = messages_.warn(piece, toBeContinued);
        if (!text)
            return true;
        const auto task = tasks_.find(currentTask_);
        record(task == tasks_.end() ? nullptr : task->second.co, "message", "warning: " + *text, {{"warning", true}});
        return true;
    } catch (const std::exception& error) {
        std::snprintf(why, sizeof why, "%s", error.what());
        return false;
    }
}

bool ScriptRun::stopCutsBuiltins()
{
    return !stopping_ && control_.stop;
}

bool ScriptRun::stopRequested()
{
    return control_.stop;
}

bool ScriptRun::interruptRequested()
{
    // Hooks too end on a stop only: a pause during one is taken when the
    // program goes on.
    return !stopping_ && stopRequested();
}

bool ScriptRun::pauseRequested()
{
    return !stopping_ && !runningHook_ && control_.pause;
}

ScriptRun::Task& ScriptRun::addTask(lua_State* co, int ref, Name name, int threadHandle)
{
    Task task;
    task.id = nextTaskId_++;
    task.co = co;
    task.ref = ref;
    task.name = std::move(name);
    task.wake = now_;
    task.order = nextOrder_++;
    task.threadHandle = threadHandle;
    // A coroutine takes its maker's hook, which a stop or pause may have
    // made look at every instruction.
    lua_sethook(co, watch, kHookMask, kHookEvery);
    return tasks_.emplace(task.id, task).first->second;
}

ScriptRun::Task* ScriptRun::nextTask()
{
    Task* next = nullptr;
    for (auto& [id, task] : tasks_) {
        if (!next || task.wake < next->wake || (task.wake == next->wake && task.order < next->order))
            next = &task;
    }
    return next;
}

void ScriptRun::dropTask(int id)
{
    const auto it = tasks_.find(id);
    if (it == tasks_.end())
        return;
    if (it->second.threadHandle >= 0) {
        const auto handle = threads_.find(it->second.threadHandle);
        if (handle != threads_.end() && handle->second.taskId == id)
            handle->second.taskId = -1;
    }
    luaL_unref(L_, LUA_REGISTRYINDEX, it->second.ref);
    releaseEndRoom(it->second);
    tasks_.erase(it);
}

void ScriptRun::releaseEndRoom(Task& task)
{
    memory_.release(task.endRoom);
    task.endRoom = 0;
}

ScriptRun::Step ScriptRun::resume(Task& task, Outcome& outcome)
{
    const int id = task.id;
    lua_State* co = task.co;
    const int args = task.pendingArgs;
    task.pendingArgs = 0;
    currentTask_ = id;
    instructions_ = 0;
    int results = 0;
    memory_.setLimited(true);
    {
        std::lock_guard<std::mutex> lock(control_.mutex);
        control_.running = co;
        // A request that came since the scheduler looked is looked at at once.
        if (control_.stop || control_.pause)
            control_.lookNow();
    }
    const int status = lua_resume(co, L_, args, &results);
    {
        std::lock_guard<std::mutex> lock(control_.mutex);
        control_.running = nullptr;
    }
    memory_.setLimited(false);
    currentTask_ = -1;
    const auto it = tasks_.find(id);
    if (status == LUA_YIELD) {
        lua_pop(co, results);
        if (it != tasks_.end() && it->second.killed)
            dropTask(id);
        return Step::Yielded;
    }
    if (status == LUA_OK) {
        if (it != tasks_.end() && it->second.threadHandle >= 0)
            timeline_.record(now_, "thread", 0, "thread " + ScriptTimeline::cut(*it->second.name) + " ended");
        dropTask(id);
        return Step::Ended;
    }
    if (lua_touserdata(co, -1) == &kAbortTag) {
        outcome.state = "aborted";
        outcome.error = "abort() called";
        outcome.line = abortLine_;
    } else if (lua_touserdata(co, -1) == &kStopTag) {
        outcome.state = "interrupted";
    } else if (lua_touserdata(co, -1) == &kEndedTag) {
        outcome = endedInPause_;
    } else {
        size_t length = 0;
        const char* text = lua_tolstring(co, -1, &length);
        const std::string message
            = text ? std::string(text, std::min(length, ScriptMessages::kMaxLength)) : "error object is not a text";
        outcome.state = "error";
        outcome.line = lineOf(message);
        outcome.error = withoutPosition(message);
        outcome.stack = callLines(co);
        timeline_.record(now_, "error", outcome.line, outcome.error,
            {{"thread", it != tasks_.end() ? ScriptTimeline::cut(*it->second.name) : std::string("?")},
                {"stack", outcome.stack}});
    }
    dropTask(id);
    return Step::Failed;
}

std::vector<int> ScriptRun::callLines(lua_State* co)
{
    // A coroutine that failed keeps its calls until it is collected.
    std::vector<int> lines;
    lua_Debug ar;
    for (int level = 0; lua_getstack(co, level, &ar); ++level) {
        if (lua_getinfo(co, "l", &ar) && ar.currentline > 0)
            lines.push_back(ar.currentline);
    }
    return lines;
}

int ScriptRun::wait(double seconds)
{
    const auto it = tasks_.find(currentTask_);
    if (it == tasks_.end())
        throw ScriptError("a script may not wait here");
    it->second.wake = now_ + seconds;
    it->second.order = nextOrder_++;
    return LuaGuard::kYield;
}

void ScriptRun::abort(lua_State* L)
{
    abortLine_ = callerLine(L);
    note(L, "run", "abort");
}

void* ScriptRun::abortTag()
{
    return &kAbortTag;
}

bool LuaGuard::stopRequested(lua_State* L)
{
    return ScriptRun::of(L).stopCutsBuiltins();
}

int LuaGuard::raiseAbort(lua_State* L)
{
    lua_pushlightuserdata(L, ScriptRun::abortTag());
    return lua_error(L);
}

int LuaGuard::raiseInterrupt(lua_State* L)
{
    lua_pushlightuserdata(L, &kStopTag);
    return lua_error(L);
}

double ScriptRun::waitInHook(std::chrono::steady_clock::time_point wallStart, double simStart, double wake)
{
    // A hook's sleep takes its time in real time too (the resume hook's gas
    // pre-flow): the wall clock counts from the hook's start. A stop that
    // cuts the hook, or the end of the hook's wall time, ends the wait.
    const auto target = wallStart
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(wake - simStart));
    std::unique_lock<std::mutex> lock(control_.mutex);
    control_.changed.wait_until(lock, std::min(target, hookDeadline_), [this] { return !stopping_ && control_.stop; });
    const auto reached = std::chrono::steady_clock::now();
    if (reached >= target)
        return wake;
    return std::clamp(simStart + std::chrono::duration<double>(reached - wallStart).count(), now_, wake);
}

std::chrono::steady_clock::time_point ScriptRun::wallTimeOf(double simTime) const
{
    // Far enough for any run, near enough for the clock's range.
    constexpr double kFarthest = 1e8;
    return wallStart_
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::min(simTime - simStart_, kFarthest)));
}

bool ScriptRun::waitUntil(double simTime)
{
    const auto target = wallTimeOf(simTime);
    std::unique_lock<std::mutex> lock(control_.mutex);
    return !control_.changed.wait_until(lock, target, [this] { return control_.stop || control_.pause; });
}

double ScriptRun::wallClockTime() const
{
    return simStart_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
}

ScriptRun::HookEnd ScriptRun::runHook(const char* hook, Outcome& failure)
{
    if (failedHooks_.count(hook)) {
        timeline_.record(now_, "run", 0, std::string("app:") + hook + " failed before; it is not called again");
        return HookEnd::Failed;
    }
    lua_settop(L_, 0);
    lua_pushglobaltable(L_);
    lua_pushstring(L_, "app");
    lua_rawget(L_, 1);
    bool found = lua_istable(L_, 2);
    if (found) {
        lua_pushstring(L_, hook);
        found = lua_rawget(L_, 2) == LUA_TFUNCTION;
    }
    if (!found) {
        timeline_.record(now_, "run", 0, std::string("the script has no app:") + hook + " hook");
        lua_settop(L_, 0);
        return HookEnd::Done;
    }
    // Stack: globals, app, hook function.
    lua_State* co = lua_newthread(L_);
    const int ref = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_pushvalue(L_, -2); // app
    lua_pushstring(L_, robot_.name().c_str());
    lua_xmove(L_, co, 3); // function, app, robot name
    lua_settop(L_, 0);
    Task& task = addTask(co, ref, std::make_shared<const std::string>(hook), -1);
    task.pendingArgs = 2;
    // A hook is bounded in wall time whatever one instruction of it costs:
    // it looks at the clock at every one (a hook is a few lines).
    lua_sethook(co, watch, kHookMask, 1);
    const int id = task.id;
    timeline_.record(now_, "run", 0, std::string("app:") + hook + "(\"" + robot_.name() + "\")");
    runningHook_ = hook;
    hookWallTime_ = std::string_view(hook) == "call_before_resume" ? kResumeHookWallTime : kHookWallTime;
    hookDeadline_ = std::chrono::steady_clock::now() + hookWallTime_;
    const double start = now_;
    const auto wallStart = std::chrono::steady_clock::now();
    HookEnd end = HookEnd::Done;
    while (tasks_.count(id)) {
        Task& t = tasks_.at(id);
        if (t.wake > now_)
            now_ = options_.realTime ? waitInHook(wallStart, start, t.wake) : t.wake;
        if (!stopping_ && stopRequested()) {
            timeline_.record(now_, "run", 0, std::string("the ") + hook + " hook is cut by the stop");
            dropTask(id);
            end = HookEnd::Cut;
            break;
        }
        // Bounded in simulated time and, for a hook that loops on sleep(0)
        // or computes, in wall time.
        if (now_ - start > options_.hookTimeLimit || std::chrono::steady_clock::now() > hookDeadline_) {
            const std::string why = std::string("the ") + hook + " hook takes too long; it was ended";
            timeline_.record(now_, "error", 0, why);
            failure = {"error", why, 0, now_};
            dropTask(id);
            end = HookEnd::Failed;
            break;
        }
        welder_->advance(now_);
        if (resume(t, failure) == Step::Failed) {
            end = failure.state == "interrupted" ? HookEnd::Cut : HookEnd::Failed;
            if (end == HookEnd::Cut)
                timeline_.record(now_, "run", 0, std::string("the ") + hook + " hook is cut by the stop");
            break;
        }
    }
    runningHook_ = nullptr;
    if (end == HookEnd::Failed)
        failedHooks_.insert(hook);
    return end;
}

ScriptRun::Outcome ScriptRun::execute(const CompiledScript& script, const Listener& listener)
{
    listener_ = &listener;
    Outcome outcome{"finished", "", 0, 0.0};
    const ScriptWelder::Wiring& wiring = script.wiring();
    welder_ = std::make_unique<ScriptWelder>(robot_, modbus_, timeline_, faults_, wiring);
    motion_.joints = robot_.joints();
    motion_.tcpOffset = robot_.tcpOffset();
    motion_.target = robot_.tcpPose();
    installEnvironment();
    timeline_.record(now_, "run", 0, "play", {{"tcp_pose", motion_.target}});

    bool started = false;
    if (!wiring.problem.empty()) {
        outcome = {"error", wiring.problem, wiring.problemLine, 0.0};
        timeline_.record(now_, "error", outcome.line, outcome.error);
    } else if (compile(script) != LUA_OK) {
        const std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "the script does not compile";
        outcome = {"error", withoutPosition(message), lineOf(message), 0.0};
        timeline_.record(now_, "error", outcome.line, outcome.error);
        lua_settop(L_, 0);
    } else {
        started = true;
        lua_State* co = lua_newthread(L_);
        const int ref = luaL_ref(L_, LUA_REGISTRYINDEX);
        lua_xmove(L_, co, 1);
        mainTask_ = addTask(co, ref, std::make_shared<const std::string>("main"), -1).id;
        wallStart_ = std::chrono::steady_clock::now();
        simStart_ = now_;
        for (;;) {
            if (!handleRequests(listener, outcome))
                break;
            Task* task = nextTask();
            if (!task)
                break;
            if (task->wake > now_) {
                const bool holds = holdsBefore(task->wake);
                const double until = holds ? std::max(now_, *options_.holdAt) : task->wake;
                if (options_.realTime && !waitUntil(until)) {
                    // A stop or pause came while the clock ran: it is taken
                    // at the simulated time it came, the arm where it got to.
                    now_ = std::clamp(wallClockTime(), now_, until);
                    continue;
                }
                now_ = until;
                if (holds) {
                    hold(listener);
                    continue;
                }
            }
            welder_->advance(now_);
            const bool main = task->id == mainTask_;
            const Step step = resume(*task, outcome);
            if (step == Step::Failed && outcome.state == "interrupted")
                continue;
            if (step == Step::Failed || (step == Step::Ended && main))
                break;
        }
    }
    endTasksWithTheProgram();
    // An error or an abort stops the program: its stop hook switches the
    // welder off as on a stop (through the controller's own signals when
    // the device service is what failed).
    if (started && (outcome.state == "error" || outcome.state == "aborted")) {
        lua_gc(L_, LUA_GCCOLLECT); // room for the hook after "not enough memory"
        stopProgram(outcome.state == "aborted" ? "stop: the program aborted" : "stop: the program failed");
    }
    EndOfRunSwitchOff::perform({robot_, modbus_, *welder_, timeline_}, modbusSignals_, proxies_, now_);
    arcOn_ = false;
    welder_->release();
    outcome.time = now_;
    std::string end = outcome.state;
    if (!outcome.error.empty() && outcome.error != "stopped")
        end += ": " + outcome.error + (outcome.line ? " (line " + std::to_string(outcome.line) + ")" : "");
    timeline_.record(now_, "run", outcome.line, end, {{"state", outcome.state}});
    return outcome;
}

} // namespace controller_sim
