#include "left_controllers.h"

#include <algorithm>

#include <velk_sdk/rpc_client.h>

#include "agent_log.h"
#include "switch_off_handover.h"
#include "switch_off_text.h"

namespace weld_agent {

namespace {

// A controller that cannot be reached, or did not take it all, is tried
// again this often.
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

std::shared_ptr<LeftControllers::Left> LeftControllers::keep(std::unique_ptr<Left> left, bool awaited)
{
    std::shared_ptr<Left> kept(std::move(left));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        kept->awaited = awaited;
        kept->standing = kept->handedOver ? Standing::Unanswered : Standing::Unreachable;
        lefts_.push_back(kept);
        if (!ending_) {
            worker_->wake();
            return kept;
        }
    }
    // Kept after the end began: its one try is now.
    std::lock_guard<std::mutex> use(kept->use);
    if (!kept->handedOver)
        kept->handedOver = kept->handover->handOver(kept->offs);
    return kept;
}

LeftControllers::Standing LeftControllers::await(
    const std::shared_ptr<Left>& left, Clock::time_point deadline, const std::atomic<bool>& ending)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto decided = [&] {
        return left->standing == Standing::Settled || left->standing == Standing::TakenBack || ending_ || ending;
    };
    // `ending` is the caller's: looked at every slice.
    while (!decided() && Clock::now() < deadline)
        changed_.wait_until(lock, std::min(deadline, Clock::now() + kAnswerSlice));
    // From now on the worker tells the outcome, when it comes.
    if (left->standing != Standing::Settled)
        left->awaited = false;
    return left->standing;
}

LeftControllers::Standing LeftControllers::standingOf(const std::shared_ptr<Left>& left)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return left->standing;
}

std::shared_ptr<LeftControllers::Left> LeftControllers::takeBack(const std::string& address)
{
    std::shared_ptr<Left> found;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto at = std::find_if(
            lefts_.begin(), lefts_.end(), [&](const auto& left) { return left->address == address; });
        if (at == lefts_.end())
            return nullptr;
        found = *at;
        lefts_.erase(at);
    }
    // The worker's look at it ends first: it may be sending or reading.
    std::lock_guard<std::mutex> use(found->use);
    std::lock_guard<std::mutex> lock(mutex_);
    if (found->standing == Standing::Settled)
        found->offs.clear();
    found->standing = Standing::TakenBack;
    changed_.notify_all();
    return found;
}

void LeftControllers::handOverForTheEnd(Clock::time_point deadline)
{
    std::vector<std::shared_ptr<Left>> lefts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ending_)
            return;
        ending_ = true;
        lefts = lefts_;
    }
    changed_.notify_all();
    // The worker's look at an answer ends within its slice.
    for (const auto& left : lefts) {
        std::lock_guard<std::mutex> use(left->use);
        if (!left->handedOver)
            left->handedOver = left->handover->handOver(left->offs, deadline);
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
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (left->standing == Standing::TakenBack)
                continue;
        }
        if (!settle(*left)) {
            awaiting = awaiting || left->handedOver;
            continue;
        }
        done.push_back(left);
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            left->standing = Standing::Settled;
            tell = !left->awaited;
        }
        changed_.notify_all();
        if (tell)
            report(*left);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& left : done) {
        const auto at = std::find(lefts_.begin(), lefts_.end(), left);
        if (at != lefts_.end())
            lefts_.erase(at);
    }
    if (lefts_.empty())
        return RetryingWorker::Outcome::Done;
    return awaiting || lefts_.size() > lefts.size() ? RetryingWorker::Outcome::Again : RetryingWorker::Outcome::Later;
}

void LeftControllers::noteStanding(Left& left, Standing standing)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        left.standing = standing;
    }
    changed_.notify_all();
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
            noteStanding(left, Standing::Unreachable);
            return false;
        }
        noteStanding(left, Standing::Unanswered);
    }
    if (!left.handover->await(now + kAnswerSlice))
        return false;
    auto& handover = *left.handover;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [signal, code] : handover.offs())
            left.offCodes[signal] = code;
    }
    if (handover.lost()) {
        left.offs = handover.offsOwed();
        left.handedOver = false;
        left.nextTry = now + kRetryPause;
        noteStanding(left, Standing::Unreachable);
        return false;
    }
    // The session it went in is gone: the next goes with a login of its
    // own, on a new connection.
    if (handover.sessionLost()) {
        left.offs = handover.offsOwed();
        left.client->disconnect();
        left.handedOver = false;
        left.nextTry = now;
        noteStanding(left, Standing::NotTaken);
        return false;
    }
    // Answered with what does not say that an off was taken (refused, or
    // not to be read): it is still owed, and goes again.
    if (!handover.offsSettled()) {
        left.offs = handover.offsOwed();
        left.handedOver = false;
        left.nextTry = now + kRetryPause;
        noteStanding(left, Standing::NotTaken);
        return false;
    }
    if (handover.handOverLateLogout())
        return false;
    left.offs.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    left.loggedOut = left.loggedOut || handover.loggedOut();
    return true;
}

void LeftControllers::report(const Left& left)
{
    const std::string offs = switchOffText(left.offCodes);
    WELD_AGENT_LOG("The controller " + left.address + " left has answered its switch-off"
        + (offs.empty() ? std::string() : " (" + offs + ")") + (left.loggedOut ? ", logged out" : ""));
}

} // namespace weld_agent
