// The changes of the welder DeviceOperationModel drives: another protocol,
// the direct driver or back from it, a new welder address, another
// controller. A change switches the welder it leaves off, and no command
// asked before it reaches the welder after it.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <velk_sdk/rpc_client.h>

#include "agent_log.h"
#include "device_operation_model.h"
#include "device_operation_model_p.h"
#include "switch_off_handover.h"
#include "switch_off_text.h"

// ---------------------------------------------------------------- changes of welder

// A welder selected away and back, or again, bears the same name as
// before, but may have been switched off, or made anew, in between: the
// number of the selection since which it is driven tells a caller that
// began with it.
void DeviceOperationModel::noteSelection(Selected selected)
{
    ++d->selections;
    if (selected != Selected::DirectDriversWelder)
        d->signalsWelderSelection = d->selections;
    if (selected != Selected::SignalsWelder)
        d->driversWelderSelection = d->selections;
}

// A command is for the welder driven when it was asked. Once that welder
// is left it is switched off, and nothing of weld_agent reaches it again: a
// switch-on that waited for its turn meanwhile would keep it burning where
// no switch-off can find it, or strike the arc of a welder nobody asked.
void DeviceOperationModel::noteWelderChange(Selected selected, bool signalsWelderLeft)
{
    noteSelection(selected);
    if (selected != Selected::DirectDriversWelder)
        d->signalsWelderChange = d->selections;
    if (selected != Selected::SignalsWelder)
        d->driversWelderChange = d->selections;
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
    noteWelderChange(Selected::Either, before == Welder::Signals);
    return leftDirectDriver;
}

unsigned DeviceOperationModel::welderAskedFor() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->selections;
}

bool DeviceOperationModel::welderChangedSince(unsigned asked, Selected welder) const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    const unsigned changed = welder == Selected::DirectDriversWelder ? d->driversWelderChange : d->signalsWelderChange;
    return changed > asked;
}

bool DeviceOperationModel::notForTheWelderDriven(const char* name, unsigned asked, Selected welder) const
{
    if (!welderChangedSince(asked, welder))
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
// awaited within kLeaveTimeoutMs (for that controller it is an end); a
// controller that does not answer in time, or cannot be reached, is looked
// after until it has taken them (LeftControllers), whatever weld_agent
// does meanwhile. The direct driver's welder is not behind the controller
// and stays driven.
int DeviceOperationModel::setHost(const std::string& written, int port)
{
    using Standing = weld_agent::LeftControllers::Standing;
    const std::optional<std::string> plain = plainIpv4(written);
    if (!plain || !isPort(port))
        return -3;
    const std::string& ip = *plain;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        // The controller driven, selected again: a run that began with its
        // welder tells it all the same, as it does every selection.
        if (ip == d->hostIp && port == d->hostPort) {
            noteSelection(Selected::SignalsWelder);
            return 0;
        }
    }
    // The end's switch-off and logout go to the controller it finds.
    if (refusedForTheEnd("setHost"))
        return -1;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLeaveTimeoutMs);
    std::shared_ptr<weld_agent::LeftControllers::Left> left;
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
    if (!left)
        return 0; // neither a welder switched on there nor a session
    // The end of weld_agent does not wait for it: what went is the
    // controller's.
    const std::string before = "The welder behind the controller " + left->address;
    // One that cannot be reached is not waited for: it is tried again once
    // a second, whatever weld_agent does meanwhile.
    const bool reached = leftControllers_->standingOf(left) != Standing::Unreachable;
    switch (leftControllers_->await(left, reached ? bound : std::chrono::steady_clock::now(), d->ending)) {
    case Standing::Settled: {
        const std::string offs = weld_agent::switchOffText(left->offCodes);
        if (!offs.empty())
            WELD_AGENT_LOG("Welder switched off before the change of controller: " + offs);
        return 0;
    }
    case Standing::Unreachable:
        WELD_AGENT_LOG(before
            + " could not be reached to be switched off before the change of controller: it is switched off once"
              " that controller answers");
        break;
    case Standing::Unanswered:
        WELD_AGENT_LOG(before
            + " could not be switched off before the change of controller: it did not answer in time; it takes the"
              " switch-off and the logout handed to it when it gets to them");
        break;
    case Standing::NotTaken:
        WELD_AGENT_LOG(before
            + " could not be switched off before the change of controller: its answer did not say that it took "
              "the switch-off (" + weld_agent::switchOffText(left->offCodes)
            + "); it goes again until the controller takes it");
        break;
    case Standing::TakenBack:
        WELD_AGENT_LOG(before
            + " had not taken its switch-off when weld_agent came back to it: it goes there before anything else");
        break;
    }
    return -1;
}

// A controller weld_agent has not been logged into since its address was
// set has nothing of weld_agent's switched on: only what it was still owed
// from an earlier stay, and a session, if any. The offs asked there all
// the same go with the change, once: where the controller cannot be
// reached they are given up, as nothing of weld_agent's can burn there.
std::shared_ptr<weld_agent::LeftControllers::Left> DeviceOperationModel::leaveTheController(
    const std::string& newIp, int newPort)
{
    const Welder before = drivenWelder();
    const std::string newAddress = newIp + "," + std::to_string(newPort);
    // A controller weld_agent comes back to before it has taken what it was
    // owed: that goes first there, on the connection it went on, so that
    // nothing sent later can come before it.
    const auto back = leftControllers_->takeBack(newAddress);
    auto left = std::make_unique<weld_agent::LeftControllers::Left>();
    std::string ip;
    int port = 0;
    std::string signalsMove;
    bool owedThere = false;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        ip = d->hostIp;
        port = d->hostPort;
        left->address = ip + "," + std::to_string(port);
        owedThere = d->hostReachedOnce || d->offsOwedFromAnEarlierStay;
        for (const std::string& signal : switchingOutputs())
            if ((d->hostReachedOnce && before == Welder::Signals) || d->owedOffs.count(signal))
                left->offs.push_back(signal);
        if (d->hostReachedOnce || d->loginHeld)
            rememberTheController(left->address);
        // What was due there goes with it; nothing is due at the new one.
        d->owedOffs.clear();
        d->offUnanswered.reset();
        d->writesUnanswered.clear();
        d->unreadOffs.clear();
        d->hostReachedOnce = false;
        d->switchedOnHere = false;
        d->offsOwedFromAnEarlierStay = back && !back->offs.empty();
        d->reachedAt.reset();
        d->loginHeld = false;
        d->sessionHeld = false;
        d->loginPace.reset();
        noteWelderChange(Selected::SignalsWelder);
        left->client = std::exchange(d->client, back ? std::move(back->client) : std::make_unique<tesk::velk_sdk::RpcClient>(0));
        d->hostIp = newIp;
        d->hostPort = newPort;
        if (back)
            for (const std::string& signal : back->offs)
                makeOffDue(signal);
        signalsMove = arriveAtTheController(newAddress);
    }
    if (back && !back->offs.empty()) {
        WELD_AGENT_LOG("Back at the controller " + newAddress
            + ", which has not yet taken its switch-off: it goes there again before anything else");
        switchOffWorker_->wake();
    }
    if (!signalsMove.empty())
        WELD_AGENT_LOG(signalsMove);
    left->handover
        = std::make_unique<weld_agent::SwitchOffHandover>(*left->client, d->credentials, std::move(ip), port);
    left->handedOver = left->handover->handOver(left->offs);
    if (!left->handedOver && !left->offs.empty() && !owedThere)
        WELD_AGENT_LOG("The offs asked at the controller " + left->address
            + " are given up: it cannot be reached, and weld_agent has switched nothing on there");
    if (!left->handedOver && (left->offs.empty() || !owedThere))
        return nullptr;
    return leftControllers_->keep(std::move(left), true);
}

// Within the model lock: what the signals name on the controller left.
void DeviceOperationModel::rememberTheController(const std::string& address)
{
    weld_agent::KnownControllers::Signals held;
    // A move under way leaves some signals at either address.
    if (!d->signalsToMove)
        held.welderAddress = getDeviceIpPort();
    held.inputsRefreshed = d->inputsRefreshed;
    held.registeredOutputs = d->rememberedSignals;
    d->knownControllers.remember(address, std::move(held));
}

// Within the model lock: the welder's signals on the controller come to
// are taken as they were left there. On a controller weld_agent has not
// been logged into (as at its start), or left part-way through a move, the
// welder address they name cannot be told: the SDK names no signal's
// address, and an earlier weld_agent may have moved them, or left some at
// one address and some at another. Where they name, or may name, another
// address than the one weld_agent drives, they move there before any
// welder command goes to that controller. What is to be logged of it.
std::string DeviceOperationModel::arriveAtTheController(const std::string& address)
{
    const auto known = d->knownControllers.recall(address);
    const std::optional<std::string> named = known ? known->welderAddress : std::nullopt;
    const std::string driven = getDeviceIpPort();
    d->signalsToMove = named != driven;
    d->signalBatch.reset();
    d->signalBatchMovesTo.reset();
    d->inputsRefreshed.clear();
    d->rememberedSignals.clear();
    if (!d->signalsToMove && known) {
        d->inputsRefreshed = known->inputsRefreshed;
        d->rememberedSignals = known->registeredOutputs;
    }
    if (!d->signalsToMove)
        return std::string();
    std::string why = "were not registered by this weld_agent, so the welder address they name cannot be told";
    if (named)
        why = "name " + *named;
    else if (known)
        why = "were left part-way through a move";
    return "The welder signals on the controller " + address + " " + why + ": they move to " + driven
        + " before any welder command goes there";
}
