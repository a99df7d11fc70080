/*
 * Plays a list of fault steps against a simulated controller on a thread of its own: slow answers,
 * a stopped process, a kill with a new start. Beginning a run clears the records of the one
 * before; ending it wakes the thread from its pause and joins it. The thread writes its records
 * under mutex_, and the getters take the same mutex and return copies, so they may be called while
 * steps run.
 */
#include "controller_faults.h"

#include <optional>

#include <signal.h>

#include "support/stopped_process.h"

namespace race {

ControllerFaults::ControllerFaults(controller_sim_testing::ControllerSimProcess& sim, char name)
    : sim_(sim)
    , name_(name)
{ }

ControllerFaults::~ControllerFaults()
{
    end();
}

void ControllerFaults::begin(std::vector<FaultStep> steps)
{
    // The old thread has to be joined first: it would write into the cleared records, and
    // assigning to a joinable std::thread terminates the program.
    end();
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = false;
    applied_.clear();
    killedWrites_ = nlohmann::json::array();
    kills_.clear();
    heldBack_.clear();
    longestDelayMs_ = 0;
    trouble_.clear();
    thread_ = std::thread([this, steps = std::move(steps)] { run(steps); });
}

void ControllerFaults::end()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that a pause about to wait cannot miss the wake-up. The lock is
        // gone before the join, since the thread needs it to finish its notes.
        ending_ = true;
    }
    ended_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool ControllerFaults::pause(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // True when the full time passed, false once ending_ is set. The flag is tested before
    // waiting, so a pause begun after the end returns at once.
    return !ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ending_; });
}

void ControllerFaults::note(const std::string& what)
{
    std::lock_guard<std::mutex> lock(mutex_);
    applied_.emplace_back(Clock::now(), what);
}

void ControllerFaults::killKeepingTheRecord()
{
    // Taken before the writes are fetched, so the recorded kill spans the time in which a write
    // could be missing from killedWrites_.
    const Clock::time_point readAt = Clock::now();
    try {
        const nlohmann::json writes = sim_.admin().modbus().value("coil_writes", nlohmann::json::array());
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& write : writes)
            killedWrites_.push_back(write);
    } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(mutex_);
        trouble_ += std::string("the coil writes before a kill could not be read: ") + e.what() + "\n";
    }
    sim_.kill();
    std::lock_guard<std::mutex> lock(mutex_);
    kills_.push_back({readAt, Clock::now()});
}

void ControllerFaults::noteHeldBack(Clock::time_point from, Clock::time_point until)
{
    std::lock_guard<std::mutex> lock(mutex_);
    heldBack_.push_back({from, until});
}

void ControllerFaults::run(std::vector<FaultStep> steps)
{
    const std::string who = std::string("controller ") + name_ + ": ";
    for (const FaultStep& step : steps) {
        if (!pause(step.pauseBeforeMs))
            break;
        bool going = true;
        switch (step.kind) {
        case FaultStep::Kind::None:
            going = pause(step.forMs);
            break;
        case FaultStep::Kind::Delay: {
            note(who + "answers in " + std::to_string(step.delayMs) + " ms");
            const auto from = Clock::now();
            sim_.admin().setResponseDelay(step.delayMs);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                longestDelayMs_ = std::max(longestDelayMs_, step.delayMs);
            }
            going = pause(step.forMs);
            // Reached also when the pause was cut short. With a delay of 300 ms undone at 5000 ms,
            // the span noted below lasts until 5300 ms.
            sim_.admin().setResponseDelay(0);
            // A request that came just before is answered a delay later.
            noteHeldBack(from, Clock::now() + std::chrono::milliseconds(step.delayMs));
            note(who + "answers at once");
            break;
        }
        case FaultStep::Kind::Stop: {
            note(who + "stopped");
            const auto from = Clock::now();
            {
                // The inner block ends this object's life before the end of the held-back span is
                // read.
                const test_support::StoppedController stopped(sim_.pid());
                going = pause(step.forMs);
            }
            noteHeldBack(from, Clock::now());
            note(who + "continued");
            break;
        }
        case FaultStep::Kind::Restart: {
            const auto from = Clock::now();
            killKeepingTheRecord();
            note(who + "killed");
            going = pause(step.forMs);
            std::string why;
            // Tried even when the run is ending. A failure goes into trouble_ and does not stop
            // the later steps.
            if (!sim_.start(&why)) {
                std::lock_guard<std::mutex> lock(mutex_);
                trouble_ += "it could not be started again: " + why + "\n";
            }
            noteHeldBack(from, Clock::now());
            note(who + "started again");
            break;
        }
        }
        // Tested only here, after the switch, so that a step cut short has still undone its fault.
        if (!going)
            break;
    }
}

std::vector<std::pair<Clock::time_point, std::string>> ControllerFaults::applied() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return applied_;
}

nlohmann::json ControllerFaults::coilWritesOfKilledRuns() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return killedWrites_;
}

std::vector<Kill> ControllerFaults::kills() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return kills_;
}

std::vector<HeldBack> ControllerFaults::heldBack() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return heldBack_;
}

int ControllerFaults::longestDelayMs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return longestDelayMs_;
}

std::string ControllerFaults::trouble() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return trouble_;
}

} // namespace race
