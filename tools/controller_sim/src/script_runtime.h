#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "script_run.h"
#include "script_timeline.h"
#include "script_welder.h"

namespace controller_sim {

class ModbusRegistry;
class ScriptCompilation;
class SimulatedRobot;

// The controller's script runtime: holds the script handed over, plays it
// on a thread of its own ("play"), stops or pauses it ("stop", "pause",
// which call the script's hooks) and tells the state of the run and its
// timeline. One run at a time; a new "play" after the end runs the script
// again from the start.
class ScriptRuntime
{
public:
    ScriptRuntime(SimulatedRobot& robot, ModbusRegistry& modbus);
    ~ScriptRuntime();
    ScriptRuntime(const ScriptRuntime&) = delete;
    ScriptRuntime& operator=(const ScriptRuntime&) = delete;

    // Takes a script, compiled on a thread of its own once for all its
    // runs (status() tells when that is done, and the compiler's
    // complaint); refused (false, with the reason) while a run is under
    // way. A script that does not compile is taken all the same (its run
    // ends with the error). A script taken meanwhile abandons the compile.
    bool load(std::string script, std::string& why);
    // The same, waiting for the compile, whose complaint is told.
    bool load(const std::string& script, std::string& why, std::string& compileError);
    // Starts the script, or lets a paused run go on; false with the reason
    // when there is nothing to play or it is running already. A script
    // still being compiled runs once it is.
    bool play(std::string& why);
    // Also cuts a device call of the script in flight.
    void stop();
    void pause();
    // Lets a run that holds at its hold time (the run option "hold_at") go
    // on as if nothing had happened; nothing when it does not hold.
    void release();
    // The word from the text command port.
    void command(const std::string& word);

    // "idle" (no script), "loaded", "running", "paused", then "finished",
    // "error", "aborted" or "stopped"; with the error, its line, the
    // simulated time, the number of timeline events and whether the run
    // holds ("held"); for the script held, "compiling" while it is
    // compiled, then "compile_error" and "line" when it does not compile.
    nlohmann::json status() const;
    const ScriptTimeline& timeline() const { return timeline_; }
    // Waits until no run is under way; false at the time-out.
    bool waitUntilIdle(std::chrono::milliseconds timeout) const;
    // Waits until the run holds at its hold time; false at the time-out or
    // when the run ends first.
    bool waitUntilHeld(std::chrono::milliseconds timeout) const;

    ScriptRun::Options options() const;
    bool setOptions(const nlohmann::json& settings, std::string& why);
    ScriptWelder::Faults welderFaults() const;
    bool setWelderFaults(const nlohmann::json& settings, std::string& why);

private:
    void execute(
        std::shared_ptr<const ScriptCompilation> script, ScriptRun::Options options, ScriptWelder::Faults faults);

    SimulatedRobot& robot_;
    ModbusRegistry& modbus_;
    ScriptTimeline timeline_;
    RunControl control_;

    std::mutex playMutex_; // one play at a time (text port and admin port)
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_; // the run ended or holds
    std::shared_ptr<const ScriptCompilation> script_;
    bool running_ = false;
    bool paused_ = false;
    bool held_ = false;
    ScriptRun::Outcome outcome_;
    ScriptRun::Options options_;
    ScriptWelder::Faults faults_;
    std::thread thread_;
};

} // namespace controller_sim
