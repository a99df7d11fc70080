// The run's device calls: the proxies the script made, a call's time
// limits and cuts, and the run's clock while a call waits.

#include <algorithm>
#include <mutex>

#include "json_rpc_proxy.h"
#include "lua_guard.h"
#include "script_run.h"

namespace controller_sim {

namespace {

// What of a device call's wait takes none of the run's time when the run
// goes as fast as the machine allows: a healthy service answers in a few
// milliseconds, some more on a busy machine, and a run's times should not
// depend on how busy the machine is. Only what a slow service takes beyond
// it goes on the clock.
constexpr std::chrono::duration<double> kQuickAnswer{0.1};
// A call cut short by its time limit fails a moment after the limit, or,
// measured on a busy machine, a moment before it.
constexpr std::chrono::milliseconds kAnswerCutMargin{50};

} // namespace

int ScriptRun::addProxy(std::unique_ptr<JsonRpcProxy> proxy)
{
    proxies_.push_back(std::move(proxy));
    return static_cast<int>(proxies_.size()) - 1;
}

nlohmann::json ScriptRun::callDevice(int proxy, const std::string& method, const nlohmann::json& params)
{
    JsonRpcProxy& service = *proxies_.at(static_cast<size_t>(proxy));
    // Nothing cuts the stop hook, and the run's end waits for it: its calls
    // wait no longer than it has left. A pause or resume hook, which a stop
    // cuts at once, gives a call the whole time a service may take to answer
    // (one that asks a slow controller on the script's behalf takes that
    // controller's time), as the program does: the hook's wall time bounds
    // its own work, and what its calls wait goes on the run's clock, which
    // bounds the hook too (hookTimeLimit).
    std::optional<std::chrono::milliseconds> timeLimit;
    const bool waitCountsOnTheClock = runningHook_ && !stopping_;
    if (runningHook_ && !waitCountsOnTheClock) {
        timeLimit
            = std::chrono::duration_cast<std::chrono::milliseconds>(hookDeadline_ - std::chrono::steady_clock::now());
        if (timeLimit->count() <= 0)
            throw JsonRpcProxy::Failure(std::string("the ") + runningHook_ + " hook has no time left for it");
    }
    const bool cuttable = !stopping_;
    if (cuttable) {
        std::lock_guard<std::mutex> lock(control_.mutex);
        if (control_.stop)
            throw ScriptInterrupt();
        control_.cuttableCall = &service;
    }
    // Whatever the call ends in, the stopping thread must no longer reach
    // the proxy.
    struct Uncut
    {
        RunControl& control;
        bool active;
        ~Uncut()
        {
            if (!active)
                return;
            std::lock_guard<std::mutex> lock(control.mutex);
            control.cuttableCall = nullptr;
        }
    } uncut{control_, cuttable};
    const auto began = std::chrono::steady_clock::now();
    // Only what went on the clock is taken off the hook's wall time: a hook
    // that calls a quick service for ever still ends by its wall time.
    const auto waited = [this, began, waitCountsOnTheClock] {
        const double passed = passWallTime(std::chrono::steady_clock::now() - began);
        if (waitCountsOnTheClock)
            hookDeadline_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(passed));
    };
    try {
        nlohmann::json result = timeLimit ? service.call(method, params, *timeLimit) : service.call(method, params);
        waited();
        return result;
    } catch (const JsonRpcProxy::Failure&) {
        if (cuttable && stopRequested())
            throw ScriptInterrupt();
        waited();
        // The service did answer nothing wrong: the hook's time ran out
        // before its answer came (beside a slow controller, weld_agent
        // takes the controller's time for each call). Saying that it does
        // not answer would send the user looking for a service that runs.
        if (timeLimit && std::chrono::steady_clock::now() - began + kAnswerCutMargin >= *timeLimit)
            throw JsonRpcProxy::Unanswered("no answer from the device service at " + service.url() + " within the "
                + runningHook_ + " hook's time (" + std::to_string(hookWallTime_.count()) + " s in all)");
        throw;
    }
}

double ScriptRun::passWallTime(std::chrono::steady_clock::duration spent)
{
    double passed = std::chrono::duration<double>(spent).count();
    if (!options_.realTime)
        passed -= kQuickAnswer.count();
    if (options_.holdAt && !heldOnce_ && now_ < *options_.holdAt)
        passed = std::min(passed, *options_.holdAt - now_);
    if (passed <= 0.0)
        return 0.0;
    now_ += passed;
    return passed;
}

} // namespace controller_sim
