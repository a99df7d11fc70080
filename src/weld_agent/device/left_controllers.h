#pragma once

#include <chrono>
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
// switch-off handed over on it, until the controller has answered; what
// could not be handed over (the controller not reachable), or was lost with
// the connection, goes again once a second until it goes through. So a
// controller left, however slow or stopped, switches its welder off and
// ends the session as soon as it takes requests again, whatever weld_agent
// does meanwhile: what it has handed over stays with that controller after
// weld_agent has moved on or ended.
class LeftControllers
{
public:
    // One controller left.
    struct Left
    {
        Left();
        ~Left();
        std::string address; // "<ip>,<port>", for the log
        std::unique_ptr<tesk::velk_sdk::RpcClient> client;
        std::unique_ptr<SwitchOffHandover> handover; // on `client`
        std::vector<std::string> offs;
        bool handedOver = false;
        // Its outcome is in the log already.
        bool reported = false;
        std::chrono::steady_clock::time_point nextTry;
        // Held while the client is in use.
        std::mutex use;
    };

    LeftControllers();
    ~LeftControllers();
    LeftControllers(const LeftControllers&) = delete;
    LeftControllers& operator=(const LeftControllers&) = delete;

    // From now on `left` is looked after here until its controller has
    // answered.
    void keep(std::unique_ptr<Left> left);
    // weld_agent ends: what is still to be handed over goes now, once, and
    // nothing is awaited any more (what was handed over stays with the
    // controllers).
    void handOverForTheEnd();

private:
    RetryingWorker::Outcome attempt();
    // One step for `left`, which the caller holds: true once nothing is
    // owed there any more.
    bool settle(Left& left);
    static void report(Left& left);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Left>> lefts_;
    bool ending_ = false;
    std::unique_ptr<RetryingWorker> worker_;
};

} // namespace weld_agent
