#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "retrying_worker.h"

namespace tesk::velk_sdk {
class RpcClient;
}

namespace weld_agent {

class SwitchOffHandover;

// The controllers weld_agent has left for another one that are still owed
// the switch-off of the welder behind them, or the end of weld_agent's
// session there. Each keeps the client that was connected to it, with the
// switch-off handed over on it, until the controller has taken it; what
// could not be handed over (the controller not reachable), was lost with
// the connection, or was answered with what does not say it was taken (an
// answer that cannot be read, say), goes again once a second until it is
// taken. So a controller left, however slow or stopped, switches its
// welder off and ends the session as soon as it takes requests again,
// whatever weld_agent does meanwhile: what it has handed over stays with
// that controller after weld_agent has moved on or ended. A controller
// weld_agent comes back to before that is taken back, with its client:
// the requests weld_agent sends it then go on the same connection, behind
// what it was handed.
class LeftControllers
{
public:
    using Clock = std::chrono::steady_clock;

    // One controller left. The client, the handover and the offs are the
    // holder's of `use`; the rest is the LeftControllers'.
    struct Left
    {
        Left();
        ~Left();
        std::string address; // "<ip>,<port>"
        std::unique_ptr<tesk::velk_sdk::RpcClient> client;
        std::unique_ptr<SwitchOffHandover> handover; // on `client`
        // The offs still owed, arc first.
        std::vector<std::string> offs;
        bool handedOver = false;
        Clock::time_point nextTry;
        // Held while the client is in use.
        std::mutex use;

        // Where it stands.
        enum class Standing {
            Unreachable, // nothing could be handed over yet
            Unanswered, // handed over, its answer not come
            NotTaken, // answered, but not all was taken: it goes again
            Settled, // the offs taken and the session ended
            TakenBack, // weld_agent came back to it
        };
        Standing standing = Standing::Unreachable;
        // Each off's last code, once the controller has taken them.
        std::map<std::string, int> offCodes;
        bool loggedOut = false;
        // A caller waits for it and tells its outcome itself.
        bool awaited = false;
    };
    using Standing = Left::Standing;

    LeftControllers();
    ~LeftControllers();
    LeftControllers(const LeftControllers&) = delete;
    LeftControllers& operator=(const LeftControllers&) = delete;

    // From now on `left` is looked after here until its controller has
    // taken what it is owed. `awaited`: the caller waits for it (await).
    std::shared_ptr<Left> keep(std::unique_ptr<Left> left, bool awaited);
    // Waits until the controller has taken what it is owed, weld_agent has
    // come back to it, `ending` is set or the deadline has passed; then
    // where it stands. Unless it is settled, its outcome is logged when it
    // comes.
    Standing await(const std::shared_ptr<Left>& left, Clock::time_point deadline, const std::atomic<bool>& ending);
    Standing standingOf(const std::shared_ptr<Left>& left);
    // weld_agent comes back to the controller at `address`: what it is
    // still owed, with the client it went on; nothing when it is owed
    // nothing.
    std::shared_ptr<Left> takeBack(const std::string& address);
    // weld_agent ends: what is still to be handed over goes now, once, by
    // the deadline, and nothing is awaited any more (what was handed over
    // stays with the controllers). Later calls do nothing.
    void handOverForTheEnd(Clock::time_point deadline);

private:
    RetryingWorker::Outcome attempt();
    // One step for `left`, which the caller holds: true once nothing is
    // owed there any more.
    bool settle(Left& left);
    void noteStanding(Left& left, Standing standing);
    static void report(const Left& left);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Left>> lefts_;
    bool ending_ = false;
    std::unique_ptr<RetryingWorker> worker_;
};

} // namespace weld_agent
