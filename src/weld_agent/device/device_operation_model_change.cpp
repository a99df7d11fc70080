// The changes of the welder DeviceOperationModel drives: another protocol,
// the direct driver or back from it, a new welder address, another
// controller. A change switches the welder it leaves off, and no command
// asked before it reaches the welder after it.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <velk_sdk/rpc_client.h>

#include "agent_log.h"
#include "device_operation_model.h"
#include "device_operation_model_p.h"
#include "switch_off_handover.h"

// ---------------------------------------------------------------- changes of welder

// A command is for the welder driven when it was asked. Once that welder
// is left it is switched off, and nothing of weld_agent reaches it again: a
// switch-on that waited for its turn meanwhile would keep it burning where
// no switch-off can find it, or strike the arc of a welder nobody asked.
void DeviceOperationModel::noteWelderChange(bool signalsWelderLeft)
{
    ++d->welderChanges;
    if (signalsWelderLeft)
        for (const std::string& signal : switchingOutputs())
            makeOffDue(signal);
}

// The direct driver's welder is switched off first when it is left:
// weld_agent will not reach it again, and its own reaction to the silent
// heartbeat is the last resort, not the rule. A command looks at the mode
// under the driver lock, so one under way ends before the switch-off and
// one that waited for the lock finds the direct driver left, or, when it
// waited for the driver's connection, the change made.
bool DeviceOperationModel::changeWelder(
    Welder before, const std::function<void()>& select, const std::function<void()>& prepare)
{
    std::lock_guard<std::mutex> driver(d->driverLock);
    const bool leftDirectDriver = switchOffDirectDriver();
    if (prepare)
        prepare();
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    select();
    noteWelderChange(before == Welder::Signals);
    return leftDirectDriver;
}

unsigned DeviceOperationModel::welderAskedFor() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->welderChanges;
}

bool DeviceOperationModel::welderChangedSince(unsigned asked) const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->welderChanges != asked;
}

bool DeviceOperationModel::notForTheWelderDriven(const char* name, unsigned asked) const
{
    if (!welderChangedSince(asked))
        return false;
    WELD_AGENT_LOG(std::string(name)
        + " not carried out: weld_agent drives another welder than when it was asked (the welder, its address or the "
          "controller changed)");
    return true;
}

// ---------------------------------------------------------------- controller

// Another controller is another welder: the one behind the signals of the
// controller left keeps what it was last told once weld_agent drives
// another. So that controller is handed its welder's switch-off (arc, gas,
// wire inching and retract, with whatever else was due there) and
// weld_agent's logout, all in one request on the connection weld_agent held
// there, and the new address is taken in the same step: a command asked
// before the change is not carried out after it, and nothing of the new
// controller comes between. Sent one after the other, the offs would each
// wait for an answer, and beside a slow controller, or one that stands
// still for a while, the later ones would never go out. The answer is
// awaited within the end's times (for that controller it is an end); a
// controller that does not answer in time, or cannot be reached, is looked
// after until it has taken them (LeftControllers), whatever weld_agent
// does meanwhile. The direct driver's welder is not behind the controller
// and stays driven.
int DeviceOperationModel::setHost(const std::string& ip, int port)
{
    if (!isDottedIpv4(ip) || !isPort(port))
        return -3;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        if (ip == d->hostIp && port == d->hostPort)
            return 0;
    }
    // The end's switch-off and logout go to the controller it finds.
    if (refusedForTheEnd("setHost"))
        return -1;
    const auto bound
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSwitchOffTimeoutMs + kLogoutTimeoutMs);
    std::unique_ptr<weld_agent::LeftControllers::Left> left;
    {
        // A request under way is no reason to wait (the switch-off goes
        // behind it), but the turn that made it is: beside a controller that
        // stands still, the switch-off worker's lasts longest. For that
        // controller this is an end: it goes before the turns waiting.
        auto turn = d->gate.enter(
            ControllerGate::Priority::Ending, std::chrono::milliseconds(kDueSwitchOffTurnMs + kRequestTimeoutMs / 5));
        if (!turn) {
            WELD_AGENT_LOG("setHost failed: the controller " + getHostIP() + "," + std::to_string(getHostPort())
                + " did not answer in time, so the welder behind it could not be switched off; it stays the "
                  "controller");
            return -1;
        }
        if (refusedForTheEnd("setHost"))
            return -1;
        left = leaveTheController(ip, port);
    }
    if (!left->handedOver) {
        if (left->offs.empty())
            return 0; // neither a welder switched on there nor a session
        WELD_AGENT_LOG("The welder behind the controller " + left->address
            + " could not be reached to be switched off before the change of controller: it is switched off once"
              " that controller answers");
        leftControllers_->keep(std::move(left));
        return -1;
    }
    // The end of weld_agent does not wait for it: what went is the
    // controller's.
    bool answered = false;
    while (!answered && !d->ending && std::chrono::steady_clock::now() < bound)
        answered
            = left->handover->await(std::min(bound, std::chrono::steady_clock::now() + std::chrono::milliseconds(100)));
    const bool off = answered && left->handover->offsSettled();
    if (off) {
        left->reported = true;
        if (!left->offs.empty())
            WELD_AGENT_LOG("Welder switched off before the change of controller: arc off, gas off, wire off");
    } else if (answered && (left->handover->lost() || left->handover->sessionLost())) {
        WELD_AGENT_LOG("The welder behind the controller " + left->address
            + " could not be reached to be switched off before the change of controller: it is switched off once"
              " that controller answers");
    } else {
        WELD_AGENT_LOG("The welder behind the controller " + left->address
            + " could not be switched off before the change of controller: it did not answer in time; it takes the"
              " switch-off and the logout handed to it when it gets to them");
    }
    leftControllers_->keep(std::move(left));
    return off ? 0 : -1;
}

// A controller weld_agent has not been logged into since its address was
// set has nothing of weld_agent's switched on: only a session, if any, is
// owed there.
std::unique_ptr<weld_agent::LeftControllers::Left> DeviceOperationModel::leaveTheController(
    const std::string& newIp, int newPort)
{
    const Welder before = drivenWelder();
    auto left = std::make_unique<weld_agent::LeftControllers::Left>();
    std::string ip;
    int port = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        ip = d->hostIp;
        port = d->hostPort;
        left->address = ip + "," + std::to_string(port);
        if (d->hostReachedOnce)
            for (const std::string& signal : switchingOutputs())
                if (before == Welder::Signals || d->owedOffs.count(signal))
                    left->offs.push_back(signal);
        // What was due there goes with it; nothing is due at the new one.
        d->owedOffs.clear();
        d->offUnanswered.reset();
        d->hostReachedOnce = false;
        d->reachedAt.reset();
        noteWelderChange(false);
        left->client = std::exchange(d->client, std::make_unique<tesk::velk_sdk::RpcClient>(0));
        d->hostIp = newIp;
        d->hostPort = newPort;
    }
    left->handover
        = std::make_unique<weld_agent::SwitchOffHandover>(*left->client, d->credentials, std::move(ip), port);
    left->handedOver = left->handover->handOver(left->offs);
    return left;
}
