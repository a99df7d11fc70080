// The orderly end of DeviceOperationModel: the welder it drives, or drove
// last, switched off first, every off and the logout handed to the
// controller at once, and nothing of a caller's carried out from then on.

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <velk_sdk/register_control.h>
#include <velk_sdk/velk_exception.h>

#include "agent_log.h"
#include "device_operation_model.h"
#include "device_operation_model_p.h"
#include "guarded_call.h"
#include "switch_off_text.h"

using weld_agent::guarded;

void DeviceOperationModel::shutdown()
{
    switchOffForTheEnd();
    stop();
    disconnect();
    logOutForTheEnd();
}

std::chrono::steady_clock::time_point DeviceOperationModel::endDeadline(int budgetMs) const
{
    std::lock_guard<std::recursive_mutex> lock(d->lock);
    return d->endBegan.value_or(std::chrono::steady_clock::now()) + std::chrono::milliseconds(budgetMs);
}

std::chrono::milliseconds DeviceOperationModel::endTimeLeft(int budgetMs) const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        endDeadline(budgetMs) - std::chrono::steady_clock::now());
    return std::max(left, std::chrono::milliseconds(1));
}

// The logout went to the controller with the switch-off, as the
// switch-off began; only its answer is awaited here, until the end's time
// is up. A controller that is there takes it even when its answer comes
// after the end. Where the end sent nothing to the controller (the direct
// driver's welder, nothing due behind the signals), it hands the logout
// over alone now. A login that was under way then (one its caller gave
// up), answered since, made a session of its own: its logout follows.
void DeviceOperationModel::logOutForTheEnd()
{
    const auto deadline = endDeadline(kEndTimeoutMs);
    auto turn = d->gate.enter(ControllerGate::Priority::Ending, endTimeLeft(kEndTimeoutMs));
    if (!turn)
        return;
    guarded("logout", 0, [&] {
        if (!d->endHandover) {
            d->endHandover = std::make_unique<weld_agent::SwitchOffHandover>(
                *d->client, d->credentials, getHostIP(), getHostPort());
            d->endHandover->handOver({});
        }
        if (d->endHandover->await(deadline) && d->endHandover->handOverLateLogout())
            d->endHandover->await(deadline);
        d->client->disconnect();
        return 0;
    });
}

// Whatever ends the service, the welder must not be left welding: nobody
// else reaches a direct-driver welder, and a script's own switch-off at the
// end of its run comes through this service too. It comes first: requests
// in flight beside a slow controller could otherwise outlast the grace the
// plug-in gives before it kills the service, and a command of theirs that
// came after it would switch the welder on again, hence the refusal. It
// reaches the welder weld_agent drove last: after a selection of a machine
// it does not know, the signals of the welder before are still on the
// controller, and what the selection's own switch-off could not send yet
// is still due. The controllers left before are handed what they are
// still owed too.
void DeviceOperationModel::switchOffForTheEnd()
{
    if (d->ending.exchange(true))
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->endBegan = std::chrono::steady_clock::now();
    }
    bool directDriver = false;
    {
        // A driver command under way ends first; none comes after.
        std::lock_guard<std::mutex> driver(d->driverLock);
        directDriver = switchOffDirectDriver();
    }
    const std::vector<std::string> outputs = directDriver ? std::vector<std::string>() : switchingOutputs();
    // How each output stands, 0 off, -1 not seen taken: the direct
    // driver's are off; the others wait for the controller's answer.
    std::map<std::string, int> offs;
    for (const std::string& signal : switchingOutputs())
        offs[signal] = directDriver ? 0 : -1;
    {
        // From now on a caller's switch-off is part of this one.
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        for (const std::string& signal : outputs)
            d->endOffs[signal] = tesk::common_interface::RequestTimeout;
    }
    if (!directDriver || switchOffsDue()) {
        // One turn for the whole switch-off: it waits for the request under
        // way, and nothing comes between its steps. With the direct driver
        // selected, only what the welder behind the signals still owes
        // from before goes.
        auto turn = d->gate.enter(ControllerGate::Priority::Ending, endTimeLeft(kSwitchOffTimeoutMs));
        if (turn) {
            const auto codes = handOverTheEnd(outputs);
            if (!directDriver)
                for (const std::string& signal : outputs)
                    offs[signal] = codes.count(signal) && codes.at(signal) == tesk::common_interface::Success ? 0 : -1;
        }
    }
    // Where the end had no turn, or nothing of its own to send.
    leftControllers_->handOverForTheEnd(endDeadline(kSwitchOffTimeoutMs));
    if (std::all_of(offs.begin(), offs.end(), [](const auto& off) { return off.second == 0; }))
        WELD_AGENT_LOG("Welder switched off before ending: " + weld_agent::switchOffText(offs));
    else
        WELD_AGENT_LOG("The welder could not be switched off before ending: " + weld_agent::switchOffText(offs));
}

// Within the end's turn. Beside a slow controller the end's time cannot
// wait for one answer after another: the arc's alone could spend it, and
// the gas's off would never go out. So every off due and the logout go to
// the controller in one request, arc first: a controller that takes its
// time, or that stands still and goes on later, carries them all out,
// whether weld_agent is still there or not. Where weld_agent holds no login
// (none yet, one under way, or a controller that lost it) the request
// brings a login of its own, and a connection where there is none: the
// welder's signals are on the controller and may hold the arc on (left by a
// weld_agent that was killed, say), and waiting for a login's answer would
// spend the end's time beside a controller that stands still. Only then is
// the answer awaited, within the switch-off's time.
std::map<std::string, int> DeviceOperationModel::handOverTheEnd(const std::vector<std::string>& outputs)
{
    using namespace tesk::common_interface;
    std::vector<std::string> offs;
    std::string ip;
    int port = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        // The whole welder goes arc first, whatever was tried before, and
        // whatever was taken while the end waited for its turn.
        for (const std::string& signal : outputs)
            makeOffDue(signal);
        d->offUnanswered.reset();
        for (const std::string& signal : switchingOutputs())
            if (d->owedOffs.count(signal))
                offs.push_back(signal);
        ip = d->hostIp;
        port = d->hostPort;
    }
    std::map<std::string, int> codes;
    guarded("switching the welder off before ending", 0, [&] {
        d->endHandover = std::make_unique<weld_agent::SwitchOffHandover>(*d->client, d->credentials, ip, port);
        auto& handover = *d->endHandover;
        const auto deadline = endDeadline(kSwitchOffTimeoutMs);
        const bool handedOver = handover.handOver(offs, deadline);
        // The welder driven first; the welders left were handed theirs as
        // they were left, and only what could not go then goes now.
        leftControllers_->handOverForTheEnd(deadline);
        // A controller restarted meanwhile holds no login of weld_agent's:
        // the offs go again behind a login of their own.
        if (handedOver && handover.await(deadline) && handover.sessionLost()) {
            d->client->disconnect();
            if (handover.handOver(offs, deadline))
                handover.await(deadline);
        }
        codes = handover.offs();
        return 0;
    });
    for (const std::string& signal : offs) {
        const int code = codes.count(signal) ? codes.at(signal) : static_cast<int>(NotConnected);
        codes[signal] = code;
        noteSwitchWrite(signal, 0, code);
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->endOffs[signal] = code;
    }
    if (std::any_of(codes.begin(), codes.end(), [](const auto& c) { return c.second == Success; }))
        noteReached(true);
    return codes;
}

bool DeviceOperationModel::refusedForTheEnd(const char* name) const
{
    if (!d->ending)
        return false;
    WELD_AGENT_LOG(std::string(name) + " refused: weld_agent is ending");
    return true;
}
