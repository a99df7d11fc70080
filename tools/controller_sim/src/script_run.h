#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "script_welder.h"

struct lua_State;
struct lua_Debug;

namespace controller_sim {

class JsonRpcProxy;
class ModbusRegistry;
class ScriptTimeline;
class SimulatedRobot;

// Requests from outside to a run in progress (the text port's "stop" and
// "pause", "play" to go on after a pause, and new welder faults).
struct RunControl
{
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool pause = false;
    bool resume = false;
    std::optional<ScriptWelder::Faults> faults;
};

// One run of a robot script on the simulated controller: a Lua 5.4 state
// with the controller's built-ins, the cooperative threads of the script on
// one scheduler, and the simulated clock. The main program and every
// script thread are coroutines; a built-in that takes time (a move, sleep,
// sync) suspends its coroutine until the clock reaches its end, and the
// scheduler always resumes the coroutine that is due first. Runs on the
// caller's thread until the program ends.
class ScriptRun
{
public:
    struct Options
    {
        bool realTime = false; // keep pace with the wall clock
        double syncTime = 0.004; // one scheduler cycle, in seconds
        long long cycleBudget = 20'000'000; // Lua instructions without sync, sleep or a move
        double hookTimeLimit = 60.0; // simulated seconds a stop, pause or resume hook may take
        long long memoryLimit = 256LL << 20; // bytes the script's Lua state may hold

        nlohmann::json toJson() const;
        bool update(const nlohmann::json& settings, std::string& why);
    };

    struct Outcome
    {
        std::string state; // "finished", "error", "aborted", "stopped"
        std::string error;
        int line = 0;
        double time = 0.0;
    };

    // The script's motion state: where the tool is going, the joints that
    // get it there, the tool offset, the weave in force.
    struct Motion
    {
        std::vector<double> target;
        std::vector<double> joints;
        std::vector<double> tcpOffset;
        int circlePathMode = 0;
        bool speedFractionCritical = false;
        bool weaving = false;
        std::string weaveType;
        double weaveAmplitude = 0.0;
        double weaveWavelength = 0.0;
        double weaveDistance = 0.0;
        // The last move's recorded tool path and the simulated times it
        // starts and ends: a move a pause interrupts is told on with its rest.
        nlohmann::json path = nlohmann::json::array();
        double start = 0.0;
        double end = 0.0;
    };

    ScriptRun(SimulatedRobot& robot, ModbusRegistry& modbus, ScriptTimeline& timeline, RunControl& control,
        Options options, ScriptWelder::Faults faults);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The compiler's complaint about a script ("script:LINE: ..."), or nothing.
    static std::optional<std::string> compileError(const std::string& script);
    // The line number in an error message "script:LINE: ...", or 0.
    static int lineOf(const std::string& message);

    // Runs the script to its end. `paused(true/false)` tells the owner when
    // the run pauses and goes on.
    Outcome execute(const std::string& script, const std::function<void(bool)>& paused = {});

    // --- for the built-ins --------------------------------------------------
    static ScriptRun& of(lua_State* L);
    SimulatedRobot& robot() { return robot_; }
    ScriptWelder& welder() { return *welder_; }
    Motion& motion() { return motion_; }
    const Options& options() const { return options_; }
    double now() const { return now_; }
    // The script line of the Lua code that called the running built-in.
    static int callerLine(lua_State* L);
    void record(lua_State* L, const std::string& kind, const std::string& text,
        nlohmann::json details = nlohmann::json::object());
    // The arguments of print or textmsg, as text joined by `separator`, as
    // a "message" event.
    void recordMessage(lua_State* L, const char* separator);
    // Suspends the calling coroutine for `seconds` of simulated time; the
    // built-in returns what this returns (LuaGuard::kYield).
    int wait(double seconds);
    // Records the abort; the built-in then throws ScriptAbort.
    void abort(lua_State* L);
    static void* abortTag();

    // The welder's arc as the script commanded it (I/O output or device call).
    bool arcOn() const { return arcOn_; }
    void setArcOn(bool on) { arcOn_ = on; }

    // Script threads: a handle made by thread(), started by run(), ended by kill().
    int newThread(lua_State* L, int functionIndex, const std::string& name);
    std::string threadName(int handle) const;
    int runThread(lua_State* L, int handle);
    int killThread(lua_State* L, int handle);

    // Device proxies made by sched.jsonrpc.proxy; the run owns them.
    int addProxy(std::unique_ptr<JsonRpcProxy> proxy);
    JsonRpcProxy& proxy(int index);

private:
    struct Task
    {
        int id = 0;
        lua_State* co = nullptr;
        int ref = 0; // keeps the coroutine alive
        std::string name;
        double wake = 0.0;
        unsigned long long order = 0;
        int threadHandle = -1;
        bool killed = false;
        int pendingArgs = 0;
    };
    struct ThreadHandle
    {
        int functionRef = 0;
        std::string name;
        int taskId = -1;
    };
    enum class Step { Yielded, Ended, Failed };

    void installEnvironment();
    int compile(const std::string& script);
    Task& addTask(lua_State* co, int ref, const std::string& name, int threadHandle);
    Task* nextTask();
    Step resume(Task& task, Outcome& outcome);
    void dropTask(int id);
    bool waitUntil(double simTime);
    bool handleRequests(const std::function<void(bool)>& paused, Outcome& outcome);
    // False when the hook ended in an error or an abort, which `failure`
    // then holds.
    bool runHook(const char* hook, Outcome& failure);
    void recordResumedMove();
    void finishInterruptedMove();
    void switchWelderOff();
    static void countHook(lua_State* L, lua_Debug* ar);
    static void* allocate(void* self, void* block, size_t oldSize, size_t newSize);
    static void warn(void* self, const char* piece, int toBeContinued);
    bool interruptRequested();

    SimulatedRobot& robot_;
    ModbusRegistry& modbus_;
    ScriptTimeline& timeline_;
    RunControl& control_;
    const Options options_;
    const ScriptWelder::Faults faults_;
    std::unique_ptr<ScriptWelder> welder_;

    // Held by the Lua state; the limit holds while script code runs, so
    // that the runtime's own work after a full memory cannot fail.
    size_t memoryUsed_ = 0;
    bool memoryLimited_ = false;
    bool warningsOn_ = false;
    std::string warning_;

    lua_State* L_ = nullptr;
    double now_ = 0.0;
    long long instructions_ = 0;
    bool arcOn_ = false;
    bool inHook_ = false;
    int abortLine_ = 0;
    Motion motion_;

    std::map<int, Task> tasks_;
    int currentTask_ = -1;
    int mainTask_ = -1;
    int nextTaskId_ = 1;
    unsigned long long nextOrder_ = 0;
    std::map<int, ThreadHandle> threads_;
    int nextThread_ = 1;
    std::vector<std::unique_ptr<JsonRpcProxy>> proxies_;

    std::chrono::steady_clock::time_point wallStart_;
    double simStart_ = 0.0;
};

} // namespace controller_sim
