// The changes of the welder DeviceOperationModel drives: another protocol,
// the direct driver or back from it, a new welder address, another
// controller. A change switches the welder it leaves off, and no command
// asked before it reaches the welder after it.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include <velk_sdk/velk_exception.h>

#include "agent_log.h"
#include "device_operation_model.h"
#include "device_operation_model_p.h"
#include "guarded_call.h"

using weld_agent::guarded;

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
// controller left keeps what it was last told once weld_agent has logged
// out. So it is switched off first, through that controller, and logged out
// of, in one turn that nothing comes between (a command asked before the
// change is not carried out after it): within the end's times for the
// switch-off and the logout, as for that controller it is an end. The
// direct driver's welder is not behind the controller and stays driven.
// A controller that does not take the switch-off in time leaves it with
// whatever went out, and the answer is -1; the new address is taken all the
// same, as the old controller may never answer again.
int DeviceOperationModel::setHost(const std::string& ip, int port)
{
    if (!isDottedIpv4(ip) || !isPort(port))
        return -3;
    std::string left;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        if (ip == d->hostIp && port == d->hostPort)
            return 0;
        left = d->hostIp + "," + std::to_string(d->hostPort);
    }
    // The end's switch-off and logout go to the controller it finds.
    if (refusedForTheEnd("setHost"))
        return -1;
    auto turn = d->gate.enter(
        ControllerGate::Priority::SwitchOff, std::chrono::milliseconds(kSwitchOffTimeoutMs + kLogoutTimeoutMs));
    if (!turn) {
        WELD_AGENT_LOG("setHost failed: the controller " + left
            + " did not answer in time, so the welder behind it could not be switched off; it stays the controller");
        return -1;
    }
    const Welder before = drivenWelder();
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->hostIp = ip;
        d->hostPort = port;
        noteWelderChange(before == Welder::Signals);
    }
    const auto codes
        = before == Welder::Signals ? switchOffModbus(switchingOutputs(), d->gate.remaining()) : writeDueOffs({});
    const bool late = std::any_of(
        codes.begin(), codes.end(), [](const auto& c) { return c.second == tesk::common_interface::RequestTimeout; });
    if (late)
        WELD_AGENT_LOG("The welder behind the controller " + left
            + " could not be switched off before the change of controller: it did not answer in time");
    else if (before == Welder::Signals && switchOffsDue())
        WELD_AGENT_LOG("The welder behind the controller " + left
            + " could not be reached to be switched off before the change of controller");
    else if (before == Welder::Signals)
        WELD_AGENT_LOG("Welder switched off before the change of controller: arc off, gas off, wire off");
    // The logout when there is a login, then the connection closed here,
    // also with the turn's time spent: nothing else goes to that controller.
    guarded("logout", 0, [this] { return controller().logout(); });
    d->client.disconnect();
    // The loop logs in at the new address.
    noteReached(false);
    return late ? -1 : 0;
}
