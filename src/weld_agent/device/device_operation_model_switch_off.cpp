// The one switch-off road of DeviceOperationModel: a caller's off, every
// change of welder and the end go through it. An off goes ahead of every
// other request to the controller, is never refused, and once asked for
// stays due until the controller has taken it; the switch-off worker sends
// what is due the moment the controller answers again.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <powersource/welding_machine.h>
#include <velk_sdk/register_control.h>
#include <velk_sdk/velk_exception.h>

#include "agent_log.h"
#include "device_operation_model.h"
#include "device_operation_model_p.h"
#include "guarded_call.h"
#include "switch_off_text.h"

namespace {

using tesk::common_interface::ProtocolError;
using tesk::common_interface::RequestTimeout;
using tesk::common_interface::Success;

// What becomes of an off whose answer could not be read (UnreadOffs' pause).
constexpr const char* kGoesUntilTaken = "it goes again once a second until an answer says it was taken";

} // namespace

const std::vector<std::string>& DeviceOperationModel::switchingOutputs()
{
    static const std::vector<std::string> outputs
        = {"STARTWELDING", "GASDETECTION", "INCHINGWIREFEEDING", "REVERSEDRAWINGANDWIREFEEDING"};
    return outputs;
}

bool DeviceOperationModel::isSwitchingOutput(const std::string& signal)
{
    const auto& outputs = switchingOutputs();
    return std::find(outputs.begin(), outputs.end(), signal) != outputs.end();
}

// A write that was not answered in time may still reach the welder, later
// than anything weld_agent sends after it would: the controller takes the
// requests in order, so an off sent after it comes after it. A write taken
// settles the output (a later on overrides an earlier off), but an off
// asked after the on was asked comes after it, however the answers fall:
// it stays due, and goes before anything else, the whole welder's arc
// first. An off the controller refused found no such output there:
// nothing to switch off. An off answered with what cannot be read stays
// due, and waits its turn among the others so answered (UnreadOffs).
void DeviceOperationModel::noteSwitchWrite(
    const std::string& signal, int value, int code, std::optional<unsigned> offsAskedWhenAsked)
{
    if (!isSwitchingOutput(signal))
        return;
    const auto answered = std::chrono::steady_clock::now();
    bool owed = false;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->switchedOnHere = d->switchedOnHere || value != 0;
        const bool offAskedSince = value != 0 && offsAskedWhenAsked && d->offsAsked[signal] != *offsAskedWhenAsked;
        if (code == Success && offAskedSince) {
            d->owedOffs.insert(signal);
            d->writesUnanswered.erase(signal);
        } else if (code == Success || (value == 0 && controllerReached(code))) {
            d->owedOffs.erase(signal);
            d->writesUnanswered.erase(signal);
        } else if (!controllerReached(code)) {
            d->owedOffs.insert(signal);
            if (code == RequestTimeout)
                d->writesUnanswered.insert(signal);
        }
        owed = d->owedOffs.count(signal) > 0;
        // An off not tried yet goes in the order of the outputs; one whose
        // answer could not be read has had its turn.
        if (owed && value == 0 && code == ProtocolError)
            d->unreadOffs.note(signal, answered);
        else if (!owed || value != 0 || code == RequestTimeout)
            d->unreadOffs.forget(signal);
        auto& late = d->offUnanswered;
        if (late == signal)
            late.reset();
        // An off that timed out behind another off still unanswered may
        // have waited for that answer all its time and never gone out: it
        // counts as not tried, so that it goes before the one that did.
        if (code != RequestTimeout && code != ProtocolError && !controllerReached(code))
            late.reset(); // the connection is gone, and with it what was under way
        else if (owed && value == 0 && code == RequestTimeout && !late)
            late = signal;
    }
    if (owed)
        switchOffWorker_->wake();
}

bool DeviceOperationModel::switchOffsDue() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return !d->owedOffs.empty();
}

bool DeviceOperationModel::offsMayGo() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->sessionHeld && (d->loginHeld || d->switchedOnHere || d->offsOwedFromAnEarlierStay);
}

// An off that was sent and not answered in time is taken by the controller
// when it gets to it, before anything sent after it. Sent first again,
// beside a controller slower than a turn, it would be the only off that
// ever went out: so the offs due that have not been tried go first, arc
// first, and the one tried goes after them.
// Whether a request that timed out went out at all (the one before it may
// still have been under way) cannot be told: an off asked for again takes
// its place in the order again, so a switch-off of the whole welder (a
// change of welder or of its address, the end) goes arc first whatever was
// tried before.
// An off whose answer could not be read went out and was answered: the
// controller is there, and the offs not tried go before it. Sent again at
// once, arc first, it would keep the others from their turns as long as
// the answers could not be read: it waits a pause, and those so answered
// take turns.
std::optional<std::string> DeviceOperationModel::nextDueOff() const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    const auto& late = d->offUnanswered;
    for (const std::string& signal : switchingOutputs())
        if (d->owedOffs.count(signal) && late != signal && !d->unreadOffs.holds(signal))
            return signal;
    if (const auto unread = d->unreadOffs.next(d->owedOffs, std::chrono::steady_clock::now()))
        return unread;
    if (late && d->owedOffs.count(*late))
        return late;
    return std::nullopt;
}

void DeviceOperationModel::makeOffDue(const std::string& signal, OffAsked asked)
{
    d->owedOffs.insert(signal);
    if (asked == OffAsked::AfterTheSwitchOnsBefore)
        ++d->offsAsked[signal];
    if (d->offUnanswered == signal)
        d->offUnanswered.reset();
    d->unreadOffs.forget(signal);
}

unsigned DeviceOperationModel::offsAskedOf(const std::string& signal) const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    const auto asked = d->offsAsked.find(signal);
    return asked == d->offsAsked.end() ? 0 : asked->second;
}

// An off is due from the moment it is asked for: whoever takes the turn
// next sends it, ahead of an off sent again, so that it waits for the
// request under way only. A command that holds the turn came first, and
// its write must not overtake the off: an output it switched on in
// between is due again once it is taken (see noteSwitchWrite). An off that
// gets no turn in time is due all the same: it goes, behind the turn that
// kept it waiting, with the worker.
std::map<std::string, int> DeviceOperationModel::switchOffModbus(const std::vector<std::string>& outputs,
    std::chrono::milliseconds budget, ControllerGate::Priority priority, OffAsked asked)
{
    std::map<std::string, int> codes;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        for (const std::string& signal : outputs)
            makeOffDue(signal, asked);
    }
    auto turn = d->gate.enter(priority, budget);
    if (!turn) {
        switchOffWorker_->wake();
        for (const std::string& signal : outputs)
            codes[signal] = RequestTimeout;
        return codes;
    }
    const auto written = writeDueOffs(std::set<std::string>(outputs.begin(), outputs.end()));
    // What is due behind them goes with the worker.
    if (switchOffsDue())
        switchOffWorker_->wake();
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    for (const std::string& signal : outputs) {
        const auto code = written.find(signal);
        if (code != written.end())
            codes[signal] = code->second;
        else if (!d->owedOffs.count(signal))
            codes[signal] = Success; // another turn had it taken meanwhile
        else
            // Another turn sent it while this one waited, and its answer
            // could not be read: it waits its pause before it goes again.
            codes[signal] = d->unreadOffs.holds(signal) ? ProtocolError : RequestTimeout;
    }
    return codes;
}

std::optional<std::pair<std::string, int>> DeviceOperationModel::writeNextDueOff(const std::set<std::string>& asked)
{
    const auto signal = nextDueOff();
    if (!signal)
        return std::nullopt;
    // Not sent: it goes once it may (see offsMayGo).
    if (!offsMayGo())
        return std::make_pair(*signal, static_cast<int>(tesk::common_interface::NotLoggedIn));
    tesk::velk_sdk::RpcClient* client = nullptr;
    try {
        client = &controller();
    } catch (const tesk::common_interface::VelkException& e) {
        // No time left in the turn: nothing was tried.
        return std::make_pair(*signal, e.code());
    }
    bool sentAgain = false;
    bool answeredUnread = false;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        sentAgain = d->writesUnanswered.count(*signal) > 0;
        answeredUnread = d->unreadOffs.holds(*signal);
    }
    int code = RequestTimeout;
    try {
        code = client->getRegisterControl()->modbusSetOutputSignal(*signal, 0);
    } catch (const tesk::common_interface::VelkException& e) {
        code = e.code();
    }
    noteSwitchWrite(*signal, 0, code);
    // Those asked for, or left by a change of welder, are not news.
    const bool news = asked.count(*signal) == 0;
    if (code == Success) {
        noteReached(true);
        if (news && sentAgain)
            WELD_AGENT_LOG(*signal + " switched off again: a write of it was not answered in time");
        else if (news && answeredUnread)
            WELD_AGENT_LOG(*signal + " switched off again: the controller's answer to its off could not be read");
    } else if (code == ProtocolError && news && !answeredUnread) {
        WELD_AGENT_LOG(
            *signal + " off not known to be taken: the controller's answer could not be read; " + kGoesUntilTaken);
    }
    return std::make_pair(*signal, code);
}

std::map<std::string, int> DeviceOperationModel::writeDueOffs(const std::set<std::string>& asked)
{
    // Their own requests are the offs: none of them waits for the others.
    const bool nested = d->writingDueOffs.exchange(true);
    struct Done
    {
        std::atomic<bool>& flag;
        bool nested;
        ~Done()
        {
            if (!nested)
                flag = false;
        }
    } done{d->writingDueOffs, nested};
    std::map<std::string, int> codes;
    // One whose answer could not be read stays due: it has had its turn.
    const auto askedDue = [&] {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        return std::any_of(asked.begin(), asked.end(),
            [&](const std::string& s) { return d->owedOffs.count(s) > 0 && codes.count(s) == 0; });
    };
    while (asked.empty() || askedDue()) {
        const auto written = writeNextDueOff(asked);
        if (!written)
            break;
        codes[written->first] = written->second;
        // Answered, readably or not: the next goes (one whose answer could
        // not be read waits its pause first).
        if (controllerReached(written->second) || written->second == ProtocolError)
            continue;
        // Not answered in time: the turn's time is spent. Not sent: the
        // controller is not there. Either way the rest stays due as well.
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        for (const std::string& signal : d->owedOffs)
            codes.emplace(signal, written->second);
        break;
    }
    return codes;
}

// Nobody waits for the worker's answer: its turn may wait for a late answer
// longer than a caller's, so that an off is taken once beside a controller
// slower than the request time-out, rather than sent again and again. Each
// off takes a turn of its own, so that the end, or an off asked for
// meanwhile that goes before it, waits for one request at most.
weld_agent::RetryingWorker::Outcome DeviceOperationModel::carryDueOffs()
{
    using Outcome = weld_agent::RetryingWorker::Outcome;
    for (;;) {
        // From the end on, the end sends what is due.
        if (d->ending || !switchOffsDue())
            return Outcome::Done;
        // Those due wait out the pause after an answer that could not be
        // read, or for the login; no turn is taken meanwhile.
        if (!nextDueOff() || !offsMayGo())
            return Outcome::Later;
        auto turn = d->gate.enter(ControllerGate::Priority::SwitchOff, std::chrono::milliseconds(kDueSwitchOffTurnMs));
        if (!turn)
            return Outcome::Again;
        const auto written = writeNextDueOff({});
        if (!written || written->second == ProtocolError)
            continue;
        // Not answered in time: the next attempt waits for that answer first.
        if (written->second == RequestTimeout)
            return Outcome::Again;
        // Not sent for want of a connection or a login: the loop makes them.
        if (!controllerReached(written->second))
            return Outcome::Later;
    }
}

bool DeviceOperationModel::switchOffDirectDriver()
{
    if (!directDriverMode())
        return false;
    weld_agent::guarded("switching the direct driver's welder off", 0, [this] {
        machine_->stopWelding();
        machine_->stopGas();
        machine_->stopWireFeed();
        machine_->stopWireFeedBack();
        return 0;
    });
    return true;
}

void DeviceOperationModel::switchOffBeforeTheChange()
{
    // The selection counted these offs already, as it took the new welder.
    const auto codes = switchOffModbus(switchingOutputs(), std::chrono::milliseconds(kRequestTimeoutMs),
        ControllerGate::Priority::SwitchOff, OffAsked::ForTheWelderLeft);
    if (std::all_of(codes.begin(), codes.end(), [](const auto& c) { return c.second == Success; }))
        WELD_AGENT_LOG("Welder switched off before the change of welder: " + weld_agent::switchOffText(codes));
    else if (switchOffsDue())
        WELD_AGENT_LOG("The welder before the change is switched off once the controller answers ("
            + weld_agent::switchOffText(codes) + ")");
    else
        WELD_AGENT_LOG("The controller holds no switching output of the welder before the change ("
            + weld_agent::switchOffText(codes) + ")");
}

// A caller's off: never refused, the end's included. Through the direct
// driver at once; else ahead of the requests waiting, and due until taken.
// From the end on it is part of the end's, which hands every off over: it
// answers at once how that one stands, rather than wait for a controller
// that may not answer before the end (beside one that stands still, a crowd
// of them would hold the end up for as long as it stands).
int DeviceOperationModel::switchOff(const char* name, const char* signal, int success, const DriverCall& driverCall)
{
    if (const auto answer = byDirectDriver(name, driverCall, false))
        return *answer;
    if (!protocolSelected())
        return 1;
    if (d->ending) {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        const auto off = d->endOffs.find(signal);
        return off != d->endOffs.end() && off->second == tesk::common_interface::Success ? success : -1;
    }
    const auto asked = std::chrono::steady_clock::now();
    const int code = switchOffModbus({signal}, std::chrono::milliseconds(kRequestTimeoutMs)).at(signal);
    if (code == Success) {
        noteAnswerTime(std::chrono::steady_clock::now() - asked);
        noteCallerAtWork();
        return success;
    }
    if (controllerReached(code)) {
        WELD_AGENT_LOG(std::string(name) + " failed: the controller refused the write (" + std::to_string(code) + ")");
        return -1;
    }
    // An answer that could not be read came from a controller that is there.
    const bool answered = code == ProtocolError;
    WELD_AGENT_LOG(std::string(name) + " failed: " + whyNotTaken(code) + " (" + std::to_string(code) + "); "
        + (answered ? kGoesUntilTaken : "it goes once the controller answers"));
    if (!answered) {
        noteReached(false);
        logNotConnected();
    }
    return -1;
}
