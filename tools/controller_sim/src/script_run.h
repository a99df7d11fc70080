#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_options.h"
#include "script_memory.h"
#include "script_messages.h"
#include "script_motion.h"
#include "script_welder.h"

struct lua_State;
struct lua_Debug;

namespace controller_sim {

class CompiledScript;
class JsonRpcProxy;
class ModbusRegistry;
class ScriptTimeline;
class SimulatedRobot;

// Requests from outside to a run in progress (the text port's "stop" and
// "pause", "play" to go on after a pause, a release from a hold, and new
// welder faults), the device call in flight that a stop cuts, and the
// coroutine that runs the script's code. Written under `mutex`; the run's
// instruction hook reads `stop` and `pause` without it.
struct RunControl
{
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> stop{false};
    std::atomic<bool> pause{false};
    bool resume = false;
    bool release = false;
    std::optional<ScriptWelder::Faults> faults;
    JsonRpcProxy* cuttableCall = nullptr;
    lua_State* running = nullptr;

    // Under `mutex`, after a stop or pause is asked for: one instruction
    // of the script may take long (a library call on a text of many
    // megabytes), so the running coroutine's hook is made to look at the
    // requests at its next instruction instead of some thousand later.
    void lookNow();
};

// One run of a robot script on the simulated controller: a Lua 5.4 state
// with the controller's built-ins, the cooperative threads of the script on
// one scheduler, and the simulated clock. The main program and every
// script thread are coroutines; a built-in that takes time (a move, sleep,
// sync) suspends its coroutine until the clock reaches its end, and the
// scheduler always resumes the coroutine that is due first. Runs on the
// caller's thread until the program ends. Whatever ends it, the welder ends
// switched off: a stop, an error or abort() run the script's stop hook, a
// pause hook that fails stops the run, and the runtime's own switch-off
// comes last.
class ScriptRun
{
public:
    using Options = RunOptions;
    using Motion = ScriptMotion;

    struct Outcome
    {
        Outcome() = default;
        Outcome(std::string state, std::string error, int line, double time)
            : state(std::move(state))
            , error(std::move(error))
            , line(line)
            , time(time)
        { }

        std::string state; // "finished", "error", "aborted", "stopped"
        std::string error;
        int line = 0;
        double time = 0.0;
        // For an error: the script lines of the calls it passed through,
        // from the innermost out (the line of a function's call, then the
        // line that called that function, ...).
        std::vector<int> stack;
    };

    // What the run tells its owner as it goes: it pauses and goes on, it
    // holds at its hold time and goes on.
    struct Listener
    {
        std::function<void(bool)> paused;
        std::function<void(bool)> held;
    };

    ScriptRun(SimulatedRobot& robot, ModbusRegistry& modbus, ScriptTimeline& timeline, RunControl& control,
        Options options, ScriptWelder::Faults faults);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The line number in an error message "script:LINE: ...", or 0.
    static int lineOf(const std::string& message);

    // Runs the script to its end.
    Outcome execute(const CompiledScript& script, const Listener& listener = {});

    // --- for the built-ins --------------------------------------------------
    static ScriptRun& of(lua_State* L);
    SimulatedRobot& robot() { return robot_; }
    ModbusRegistry& modbus() { return modbus_; }
    ScriptWelder& welder() { return *welder_; }
    Motion& motion() { return motion_; }
    ScriptMemory& memory() { return memory_; }
    const Options& options() const { return options_; }
    double now() const { return now_; }
    // In real time, when the wall clock reaches the simulated time
    // `simTime`: the run waits for it, and the arm ends a move then.
    std::chrono::steady_clock::time_point wallTimeOf(double simTime) const;
    // The script line of the Lua code that called the running built-in.
    static int callerLine(lua_State* L);
    // An event of the script's (L the calling coroutine): it counts
    // against the script's memory, and throws ScriptError when it does not
    // fit. Without L, one of the runtime's own.
    void record(lua_State* L, const std::string& kind, std::string_view text,
        nlohmann::json details = nlohmann::json::object());
    // The same for an event made by ScriptTimeline::event().
    void keep(lua_State* L, std::string event);
    // The same for what ends the script's code another way (an abort, a
    // device call that failed or was cut): counted, never refused, so that
    // the run ends as it was to.
    void note(lua_State* L, const std::string& kind, std::string_view text,
        nlohmann::json details = nlohmann::json::object());
    // The arguments of print or textmsg, as text joined by `separator`, as
    // a "message" event. Their __tostring runs protected.
    void recordMessage(lua_State* L, const char* separator);
    // Suspends the calling coroutine for `seconds` of simulated time; the
    // built-in returns what this returns (LuaGuard::kYield).
    int wait(double seconds);
    // Records the abort; the built-in then throws ScriptAbort.
    void abort(lua_State* L);
    static void* abortTag();
    // Whether a stop is to end the built-in that is called now.
    bool stopCutsBuiltins();
    // Makes the coroutine's hook look at the stop and pause requests at its
    // next instruction; safe from another thread while the coroutine runs.
    static void lookAtNextInstruction(lua_State* co);

    // The welder's arc as the script commanded it (I/O output or device call).
    bool arcOn() const { return arcOn_; }
    void setArcOn(bool on) { arcOn_ = on; }
    // A Modbus output signal the script wrote by name: the end of the run
    // switches it off when it is the welder's arc or gas coil.
    void wroteModbusSignal(const std::string& name) { modbusSignals_.insert(name); }

    // Script threads: a handle made by thread(), started by run(), ended by
    // kill(). A handle and its name count against the script's memory.
    int newThread(lua_State* L, int functionIndex, std::string_view name);
    const std::string& threadName(int handle) const;
    int runThread(lua_State* L, int handle);
    int killThread(lua_State* L, int handle);

    // Device proxies made by sched.jsonrpc.proxy; the run owns them (the
    // built-in counts them against the script's memory).
    int addProxy(std::unique_ptr<JsonRpcProxy> proxy);
    // The call's result. A call in the stop hook waits no longer than the
    // hook has left; one in a pause or resume hook as long as the program's
    // calls, its wait counted against the hook's simulated time, not its
    // wall time. A stop cuts a call in flight (ScriptInterrupt), but for the
    // stop's own hook. Throws JsonRpcProxy::Failure. The run's clock goes on
    // while the script waits for the answer (see passWallTime).
    nlohmann::json callDevice(int proxy, const std::string& method, const nlohmann::json& params);

private:
    using Name = std::shared_ptr<const std::string>;
    struct Task
    {
        int id = 0;
        lua_State* co = nullptr;
        int ref = 0; // keeps the coroutine alive
        Name name; // shared with the thread's handle
        double wake = 0.0;
        unsigned long long order = 0;
        int threadHandle = -1;
        bool killed = false;
        int pendingArgs = 0;
        // Held against the script's memory for the event of its end.
        std::size_t endRoom = 0;
    };
    struct ThreadHandle
    {
        int functionRef = 0;
        Name name;
        int taskId = -1;
    };
    enum class Step { Yielded, Ended, Failed };
    // How a hook ended: by itself, in an error, an abort or past its time,
    // or cut by a stop.
    enum class HookEnd { Done, Failed, Cut };

    void installEnvironment();
    int compile(const CompiledScript& script);
    Task& addTask(lua_State* co, int ref, Name name, int threadHandle);
    Task* nextTask();
    Step resume(Task& task, Outcome& outcome);
    void dropTask(int id);
    // Ends every task still running when the program ends, telling the
    // end of each thread among them.
    void endTasksWithTheProgram();
    void releaseEndRoom(Task& task);
    bool waitUntil(double simTime);
    // The script waited `spent` on the wall clock for something outside it
    // (a device call): the run's clock goes on by as much, as a controller's
    // does while a call keeps its script waiting, so that a move in progress
    // ends meanwhile. As fast as the machine allows, the first tenth of a
    // second of each wait takes none (kQuickAnswer). The clock passes no
    // hold time. The simulated seconds it went on by.
    double passWallTime(std::chrono::steady_clock::duration spent);
    // The script lines of the calls that `co` stands in, innermost first.
    static std::vector<int> callLines(lua_State* co);
    // In real time, waits until the wall clock reaches the simulated time
    // `wake` of a hook that began at `simStart`; the simulated time reached.
    double waitInHook(std::chrono::steady_clock::time_point wallStart, double simStart, double wake);
    // The simulated time the wall clock has come to, in real time.
    double wallClockTime() const;
    bool handleRequests(const Listener& listener, Outcome& outcome);
    bool pauseProgram(const Listener& listener, Outcome& outcome);
    // A pause that finds L inside code a library function calls, where L
    // cannot yield: taken there, L waiting in place. Raises a Lua error
    // that ends L when the run ends during the pause.
    void pauseWhereItStands(lua_State* L);
    // A stop of the program: the arm halts where it is, the stop hook runs.
    void stopProgram(const std::string& why);
    // A failed hook leaves `failure` with the error or abort.
    HookEnd runHook(const char* hook, Outcome& failure);
    bool holdsBefore(double wake) const;
    void hold(const Listener& listener);
    void recordResumedMove();
    void finishInterruptedMove();
    static void watch(lua_State* L, lua_Debug* ar);
    static void warn(void* self, const char* piece, int toBeContinued);
    // False, with the reason, when the warning does not fit the script's
    // memory.
    bool recordWarning(const char* piece, bool toBeContinued, char (&why)[256]) noexcept;
    bool stopRequested();
    // Whether a stop is to end the code that runs now.
    bool interruptRequested();
    // Whether the program's own code is to be suspended where it stands for
    // a pause.
    bool pauseRequested();

    SimulatedRobot& robot_;
    ModbusRegistry& modbus_;
    ScriptTimeline& timeline_;
    RunControl& control_;
    const Options options_;
    const ScriptWelder::Faults faults_;
    std::unique_ptr<ScriptWelder> welder_;

    ScriptMemory memory_;
    ScriptMessages messages_;

    lua_State* L_ = nullptr;
    double now_ = 0.0;
    long long instructions_ = 0;
    bool arcOn_ = false;
    int abortLine_ = 0;
    // The hook that runs, and the wall-clock time it must end by.
    const char* runningHook_ = nullptr;
    std::chrono::steady_clock::time_point hookDeadline_;
    std::chrono::seconds hookWallTime_{};
    std::set<std::string> failedHooks_;
    // The run stops: its stop hook and its switch-off are what a stop may
    // not cut.
    bool stopping_ = false;
    bool heldOnce_ = false;
    const Listener* listener_ = nullptr;
    // How a run that ended during a pause taken in place ended.
    Outcome endedInPause_;
    Motion motion_;

    std::map<int, Task> tasks_;
    int currentTask_ = -1;
    int mainTask_ = -1;
    int nextTaskId_ = 1;
    unsigned long long nextOrder_ = 0;
    std::map<int, ThreadHandle> threads_;
    int nextThread_ = 1;
    std::vector<std::unique_ptr<JsonRpcProxy>> proxies_;
    std::set<std::string> modbusSignals_;

    std::chrono::steady_clock::time_point wallStart_;
    double simStart_ = 0.0;
};

} // namespace controller_sim
