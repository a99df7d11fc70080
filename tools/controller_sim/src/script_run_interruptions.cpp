// What interrupts a run: a stop, a pause and the play that goes on after
// it, a hold at a chosen time; and the interrupted move the arm goes on
// with.

#include <mutex>
#include <string>

#include "script_run.h"
#include "script_timeline.h"
#include "simulated_robot.h"

namespace controller_sim {

bool ScriptRun::handleRequests(const Listener& listener, Outcome& outcome)
{
    std::unique_lock<std::mutex> lock(control_.mutex);
    if (control_.faults) {
        welder_->setFaults(*control_.faults);
        control_.faults.reset();
    }
    if (control_.stop) {
        lock.unlock();
        stopProgram("stop");
        outcome = {"stopped", "stopped", 0, now_};
        return false;
    }
    if (!control_.pause)
        return true;
    control_.pause = false;
    control_.resume = false;
    lock.unlock();
    return pauseProgram(listener, outcome);
}

bool ScriptRun::pauseProgram(const Listener& listener, Outcome& outcome)
{
    robot_.stop();
    timeline_.record(now_, "run", 0, "pause");
    // The hooks take the run's clock on (a sleep, a slow service's answer)
    // while the program and the arm stand.
    const double pausedAt = now_;
    Outcome failure;
    const HookEnd paused = runHook("call_after_pause", failure);
    if (paused != HookEnd::Done) {
        // Whatever the hook did not do, the arc may still be on: the run
        // ends as on a stop.
        stopProgram(paused == HookEnd::Cut ? "stop" : "stop: the pause hook did not end by itself");
        outcome = {"stopped", paused == HookEnd::Cut ? "stopped" : "the pause hook failed: " + failure.error,
            failure.line, now_};
        return false;
    }
    if (listener.paused)
        listener.paused(true);
    std::unique_lock<std::mutex> lock(control_.mutex);
    control_.changed.wait(lock, [this] { return control_.stop || control_.resume; });
    const bool resumed = control_.resume && !control_.stop;
    control_.resume = false;
    // A welder that broke down during the pause does so before the resume
    // hook strikes.
    if (control_.faults) {
        welder_->setFaults(*control_.faults);
        control_.faults.reset();
    }
    lock.unlock();
    if (listener.paused)
        listener.paused(false);
    if (!resumed)
        return handleRequests(listener, outcome);
    timeline_.record(now_, "run", 0, "play (going on after the pause)");
    // The resume hook runs with the arm standing: a welding program strikes
    // its arc again there, before the rest of its seam is travelled.
    const HookEnd resumeHook = runHook("call_before_resume", failure);
    if (resumeHook == HookEnd::Cut) {
        stopProgram("stop");
        outcome = {"stopped", "stopped", 0, now_};
        return false;
    }
    if (resumeHook == HookEnd::Failed) {
        outcome = failure;
        return false;
    }
    // The program's clock stood still while the hooks ran: whatever the
    // program and its threads waited for, the interrupted move's end too, is
    // that much later. A pause hook's off calls to a service beside a slow
    // controller take seconds; counted against the move, they would have
    // the arm skip that much of its seam.
    const double spent = now_ - pausedAt;
    for (auto& [id, task] : tasks_)
        task.wake += spent;
    motion_.start += spent;
    motion_.end += spent;
    wallStart_ = std::chrono::steady_clock::now();
    simStart_ = now_;
    recordResumedMove();
    finishInterruptedMove();
    return true;
}

void ScriptRun::stopProgram(const std::string& why)
{
    robot_.stop(); // the arm halts where it is
    timeline_.record(now_, "run", 0, why);
    stopping_ = true;
    Outcome ignored;
    runHook("call_after_stop", ignored);
}

bool ScriptRun::holdsBefore(double wake) const
{
    return options_.holdAt && !heldOnce_ && wake > *options_.holdAt;
}

void ScriptRun::hold(const Listener& listener)
{
    heldOnce_ = true;
    // Nothing runs; the arm stands where the move in progress has brought
    // it by now, so that a stop or a pause here is one in the middle of it.
    std::string why;
    if (motion_.end > now_)
        robot_.setJoints(motion_.jointsAt(now_, robot_.kinematics()), why);
    {
        std::lock_guard<std::mutex> lock(control_.mutex);
        control_.release = false;
    }
    if (listener.held)
        listener.held(true);
    std::unique_lock<std::mutex> lock(control_.mutex);
    control_.changed.wait(lock, [this] { return control_.stop || control_.pause || control_.release; });
    const bool released = control_.release && !control_.stop && !control_.pause;
    control_.release = false;
    lock.unlock();
    if (listener.held)
        listener.held(false);
    if (!released)
        return; // the stop or pause is taken at the hold time
    wallStart_ = std::chrono::steady_clock::now();
    simStart_ = now_;
    finishInterruptedMove();
}

void ScriptRun::recordResumedMove()
{
    // Only a move the main program waits for goes on; a sleep has no path.
    const auto main = tasks_.find(mainTask_);
    if (main == tasks_.end() || main->second.wake != motion_.end || motion_.end <= now_)
        return;
    const double left = motion_.end - now_;
    timeline_.record(now_, "move", 0, "going on with the move interrupted by the pause, " + std::to_string(left) + " s",
        {{"type", "resumed"}, {"resumed", true}, {"target", motion_.target}, {"joints", motion_.joints},
            {"duration", left}, {"path", motion_.pathFrom(now_)}, {"arc", arcOn_}, {"weave", motion_.weaving}});
}

void ScriptRun::finishInterruptedMove()
{
    // The arm halted; it goes on along the rest of the move to its target,
    // in the time that move has left, arriving as the run's clock reaches
    // the move's end.
    const double left = motion_.end - now_;
    std::string why;
    if (options_.realTime && left > 0.0)
        robot_.followPath(motion_.jointPath(robot_.kinematics()), motion_.doneAt(now_), wallTimeOf(now_),
            wallTimeOf(motion_.end), why);
    else
        robot_.setJoints(motion_.joints, why);
}

} // namespace controller_sim
