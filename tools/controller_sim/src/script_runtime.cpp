/*
 * Plays a loaded script on a worker thread and lets other threads steer and watch it. load() hands
 * over a compilation, play() starts execute() with it, and execute() waits for the compile, runs
 * the script and stores its outcome. Requests reach the run as flags in control_, under
 * control_.mutex; the run reports back through listener callbacks that set paused_ and held_ under
 * mutex_, which also guards the script, outcome and settings. Where both locks are held, mutex_ is
 * taken first, and play() takes playMutex_ before either.
 */
#include "script_runtime.h"

#include "compiled_script.h"
#include "json_rpc_proxy.h"
#include "script_compilation.h"

namespace controller_sim {

ScriptRuntime::ScriptRuntime(SimulatedRobot& robot, ModbusRegistry& modbus)
    : robot_(robot)
    , modbus_(modbus)
{ }

// The stop comes before the join because a run that is paused or holds waits without a time limit
// until a request wakes it. A run that has ended still leaves a joinable thread, and destroying
// that would terminate the process.
ScriptRuntime::~ScriptRuntime()
{
    stop();
    if (thread_.joinable())
        thread_.join();
}

bool ScriptRuntime::load(std::string script, std::string& why)
{
    // Declared before the lock so that it is destroyed after it: locals go in reverse order.
    std::shared_ptr<const ScriptCompilation> abandoned;
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) {
        why = "a script is running; stop it first";
        return false;
    }
    // The compile of the script before, if still under way, ends once
    // it is let go of, outside the lock.
    abandoned = std::move(script_);
    script_ = std::make_shared<const ScriptCompilation>(std::move(script));
    // With an empty outcome, status() tells "loaded" instead of how the last run ended.
    outcome_ = {};
    timeline_.clear();
    return true;
}

bool ScriptRuntime::load(const std::string& script, std::string& why, std::string& compileError)
{
    if (!load(std::string(script), why))
        return false;
    // A share of its own keeps the compilation alive if another load replaces script_ during the
    // wait, which is done without the lock so that status() and the other calls go on.
    std::shared_ptr<const ScriptCompilation> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held = script_;
    }
    held->wait();
    compileError = held->error();
    return true;
}

bool ScriptRuntime::play(std::string& why)
{
    std::lock_guard<std::mutex> playLock(playMutex_);
    std::unique_lock<std::mutex> lock(mutex_);
    // Only the request is made here; paused_ stays true until the run's thread takes it up and
    // calls the listener.
    if (running_ && paused_) {
        std::lock_guard<std::mutex> controlLock(control_.mutex);
        control_.resume = true;
        control_.changed.notify_all();
        return true;
    }
    if (running_) {
        why = "the script is running already";
        return false;
    }
    if (!script_) {
        why = "no script has been handed over";
        return false;
    }
    // The last run's thread must be joined before thread_ is assigned again, or std::thread
    // terminates the process. While mutex_ is let go for the join, playMutex_ keeps a second play
    // from joining or starting a thread too.
    if (thread_.joinable()) {
        lock.unlock();
        thread_.join();
        lock.lock();
    }
    {
        // stop() sets its flag even when nothing runs; left standing, it would end the new run at
        // once.
        std::lock_guard<std::mutex> controlLock(control_.mutex);
        control_.stop = false;
        control_.pause = false;
        control_.resume = false;
        control_.faults.reset(); // the run starts with faults_
    }
    timeline_.clear();
    outcome_ = {};
    running_ = true;
    paused_ = false;
    held_ = false;
    // The thread gets copies of the settings, so a later setOptions() counts from the next play
    // on.
    thread_ = std::thread(&ScriptRuntime::execute, this, script_, options_, faults_);
    return true;
}

void ScriptRuntime::stop()
{
    std::lock_guard<std::mutex> controlLock(control_.mutex);
    control_.stop = true;
    control_.lookNow();
    // A hung service would hold the stop for the call's read time-out. The
    // run clears the call under this lock before its proxy can go away.
    if (control_.cuttableCall)
        control_.cuttableCall->interrupt();
    control_.changed.notify_all();
}

void ScriptRuntime::release()
{
    std::lock_guard<std::mutex> controlLock(control_.mutex);
    // A release that comes too early has no effect, since hold() clears the flag before it waits.
    control_.release = true;
    control_.changed.notify_all();
}

void ScriptRuntime::pause()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A pause asked for during a pause would stay set and still be standing after the play.
    if (!running_ || paused_)
        return;
    std::lock_guard<std::mutex> controlLock(control_.mutex);
    control_.pause = true;
    control_.lookNow();
    control_.changed.notify_all();
}

void ScriptRuntime::command(const std::string& word)
{
    std::string why;
    if (word == "play")
        play(why);
    else if (word == "stop")
        stop();
    else if (word == "pause")
        pause();
}

void ScriptRuntime::execute(
    std::shared_ptr<const ScriptCompilation> script, ScriptRun::Options options, ScriptWelder::Faults faults)
{
    // A play that came while the script was compiled starts it once it
    // is; a stop meanwhile ends the run before anything ran.
    ScriptRun::Outcome outcome{"stopped", "stopped", 0, 0.0};
    // The wait goes in slices of 20 ms so that a stop during a long compile is noticed within
    // about one slice.
    while (!script->wait(std::chrono::milliseconds(20)) && !control_.stop) { }
    const std::shared_ptr<const CompiledScript> compiled = script->done() ? script->result() : nullptr;
    if (!script->done())
        timeline_.record(0.0, "run", 0, "stop: before the script was compiled", {{"state", outcome.state}});
    else if (!compiled)
        outcome = {"error", CompiledScript::kNoMemory, 0, 0.0};
    if (compiled) {
        ScriptRun run(robot_, modbus_, timeline_, control_, options, faults);
        ScriptRun::Listener listener;
        // The run calls its listeners with control_.mutex let go; calling them under it would
        // reverse the lock order and could deadlock with play() or pause().
        listener.paused = [this](bool paused) {
            std::lock_guard<std::mutex> lock(mutex_);
            paused_ = paused;
        };
        listener.held = [this](bool held) {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = held;
            changed_.notify_all();
        };
        outcome = run.execute(*compiled, listener);
    }
    // Outcome and flags change under one lock, so a waiter that sees the run ended also finds its
    // outcome. The run object is already destroyed here, before another play can start.
    std::lock_guard<std::mutex> lock(mutex_);
    outcome_ = outcome;
    running_ = false;
    paused_ = false;
    held_ = false;
    changed_.notify_all();
}

nlohmann::json ScriptRuntime::status() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string state = "idle";
    // A play that still waits for the compile counts as "running", with "compiling" true beside
    // it.
    if (running_)
        state = paused_ ? "paused" : "running";
    else if (!outcome_.state.empty())
        state = outcome_.state;
    else if (script_)
        state = "loaded";
    nlohmann::json status{{"state", state}, {"held", running_ && held_}, {"events", timeline_.size()},
        {"options", options_.toJson()}, {"welder", faults_.toJson()}};
    if (script_) {
        status["compiling"] = !script_->done();
        if (const std::string error = script_->error(); !error.empty()) {
            status["compile_error"] = error;
            status["line"] = ScriptRun::lineOf(error);
        }
    }
    if (!running_ && !outcome_.state.empty()) {
        status["time"] = outcome_.time;
        if (!outcome_.error.empty()) {
            status["error"] = outcome_.error;
            // Replaces the line of a compile error set above, if there was one.
            status["line"] = outcome_.line;
            if (!outcome_.stack.empty())
                status["stack"] = outcome_.stack;
        }
    }
    return status;
}

bool ScriptRuntime::waitUntilIdle(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return !running_; });
}

bool ScriptRuntime::waitUntilHeld(std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return held_ || !running_; });
    // The wait also ends when the run does, so the state is checked again to tell the two apart.
    return running_ && held_;
}

ScriptRun::Options ScriptRuntime::options() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
}

bool ScriptRuntime::setOptions(const nlohmann::json& settings, std::string& why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return options_.update(settings, why);
}

ScriptWelder::Faults ScriptRuntime::welderFaults() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

bool ScriptRuntime::setWelderFaults(const nlohmann::json& settings, std::string& why)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!faults_.update(settings, why))
        return false;
    // The run works on its own copy of the faults, so a change is left in control_ for it to pick
    // up; a second change before that replaces the first.
    if (running_) {
        std::lock_guard<std::mutex> control(control_.mutex);
        control_.faults = faults_;
    }
    return true;
}

} // namespace controller_sim
