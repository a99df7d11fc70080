#include "left_controllers.h"

#include <algorithm>

#include <velk_sdk/rpc_client.h>

#include "agent_log.h"
#include "switch_off_handover.h"

namespace weld_agent {

namespace {

using Clock = std::chrono::steady_clock;

// A controller that cannot be reached is tried again this often.
constexpr std::chrono::seconds kRetryPause{1};
// How long one look at a controller's answer may hold the worker from the
// others (and from an end that hands over what is still to go).
constexpr std::chrono::milliseconds kAnswerSlice{100};

} // namespace

LeftControllers::Left::Left() = default;
LeftControllers::Left::~Left() = default;

LeftControllers::LeftControllers()
    : worker_(std::make_unique<RetryingWorker>([this] { return attempt(); }, kRetryPause))
{ }

LeftControllers::~LeftControllers()
{
    // Before the clients go: it may be using one.
    worker_->stop();
}

void LeftControllers::keep(std::unique_ptr<Left> left)
{
    std::shared_ptr<Left> kept(std::move(left));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lefts_.push_back(kept);
        if (!ending_) {
            worker_->wake();
            return;
        }
    }
    // Kept after the end began: its one try is now.
    std::lock_guard<std::mutex> use(kept->use);
    if (!kept->handedOver)
        kept->handedOver = kept->handover->handOver(kept->offs);
}

void LeftControllers::handOverForTheEnd()
{
    std::vector<std::shared_ptr<Left>> lefts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        lefts = lefts_;
    }
    // The worker's look at an answer ends within its slice.
    for (const auto& left : lefts) {
        std::lock_guard<std::mutex> use(left->use);
        if (!left->handedOver)
            left->handedOver = left->handover->handOver(left->offs);
    }
    worker_->stop();
}

RetryingWorker::Outcome LeftControllers::attempt()
{
    std::vector<std::shared_ptr<Left>> lefts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ending_)
            return RetryingWorker::Outcome::Done;
        lefts = lefts_;
    }
    // An answer awaited is looked at again at once (each look waits a
    // slice); a controller not reachable after a pause.
    bool awaiting = false;
    std::vector<std::shared_ptr<Left>> done;
    for (const auto& left : lefts) {
        std::lock_guard<std::mutex> use(left->use);
        if (settle(*left))
            done.push_back(left);
        else
            awaiting = awaiting || left->handedOver;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& left : done)
        lefts_.erase(std::find(lefts_.begin(), lefts_.end(), left));
    if (lefts_.empty())
        return RetryingWorker::Outcome::Done;
    return awaiting || lefts_.size() > lefts.size() ? RetryingWorker::Outcome::Again : RetryingWorker::Outcome::Later;
}

bool LeftControllers::settle(Left& left)
{
    const auto now = Clock::now();
    if (!left.handedOver) {
        if (now < left.nextTry)
            return false;
        left.handedOver = left.handover->handOver(left.offs);
        if (!left.handedOver) {
            // Nothing to switch off and no session: nothing owed.
            if (left.offs.empty())
                return true;
            left.nextTry = now + kRetryPause;
            return false;
        }
    }
    if (!left.handover->await(now + kAnswerSlice))
        return false;
    if (left.handover->lost()) {
        left.handedOver = false;
        left.nextTry = now + kRetryPause;
        return false;
    }
    // The session it went in is gone: the next goes with a login of its
    // own, on a new connection.
    if (left.handover->sessionLost()) {
        left.client->disconnect();
        left.handedOver = false;
        left.nextTry = now;
        return false;
    }
    if (left.handover->handOverLateLogout())
        return false;
    report(left);
    return true;
}

void LeftControllers::report(Left& left)
{
    if (std::exchange(left.reported, true))
        return;
    std::string offs;
    for (const auto& [signal, code] : left.handover->offs())
        offs += (offs.empty() ? "" : ", ") + signal + " " + (code == 0 ? std::string("off") : std::to_string(code));
    WELD_AGENT_LOG("The controller " + left.address + " left has answered its switch-off"
        + (offs.empty() ? std::string() : " (" + offs + ")") + (left.handover->loggedOut() ? ", logged out" : ""));
}

} // namespace weld_agent
