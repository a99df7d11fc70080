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

// The logout was handed to the controller behind the switch-off's writes,
// as the switch-off began; only its answer is awaited here, within 2 s of
// the switch-off's end. A controller that is there takes it even when its
// answer comes after the end. Where the end sent nothing to the controller
// (the direct driver's welder, nothing due behind the signals), it hands
// the logout over alone now.
int DeviceOperationModel::logOutForTheEnd()
{
    const auto deadline = endDeadline(kSwitchOffTimeoutMs + kLogoutTimeoutMs);
    const auto left = [&deadline] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    };
    auto turn = d->gate.enter(ControllerGate::Priority::Ending, std::max(left(), std::chrono::milliseconds(1)));
    if (!turn)
        return tesk::common_interface::RequestTimeout;
    return guarded("logout", static_cast<int>(tesk::common_interface::NotConnected), [&] {
        bool handedOver = false;
        {
            std::lock_guard<std::recursive_mutex> lock(d->lock);
            handedOver = d->logoutHandedOver;
        }
        if (!handedOver) {
            d->client.handOver(true);
            const int sent = controller().logout();
            d->client.handOver(false);
            if (sent != tesk::common_interface::RequestTimeout)
                return sent; // not logged in: nothing to end
        }
        const auto codes = d->client.awaitHandedOver(static_cast<int>(std::max<long long>(left().count(), 0)));
        d->client.disconnect();
        return codes.empty() ? static_cast<int>(tesk::common_interface::NotLoggedIn) : codes.back();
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
// is still due.
void DeviceOperationModel::switchOffForTheEnd()
{
    if (d->ending.exchange(true))
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->endBegan = std::chrono::steady_clock::now();
    }
    int arc = -1;
    int gas = -1;
    bool directDriver = false;
    {
        // A driver command under way ends first; none comes after.
        std::lock_guard<std::mutex> driver(d->driverLock);
        directDriver = switchOffDirectDriver();
    }
    if (directDriver)
        arc = gas = 0;
    if (!directDriver || switchOffsDue()) {
        // One turn for the whole switch-off: it waits for the request under
        // way, and nothing comes between its steps.
        auto turn = d->gate.enter(ControllerGate::Priority::Ending, std::chrono::milliseconds(kSwitchOffTimeoutMs));
        if (turn) {
            // Arc, gas and wire (with what else is due), one request each,
            // the arc first; with the direct driver selected, only what the
            // welder behind the signals still owes from before.
            const auto codes = handOverTheEnd(directDriver ? std::vector<std::string>() : switchingOutputs());
            if (!directDriver) {
                arc = codes.at("STARTWELDING") == 0 ? 0 : -1;
                gas = codes.at("GASDETECTION") == 0 ? 0 : -1;
            }
        }
    }
    if (arc == 0 && gas == 0)
        WELD_AGENT_LOG("Welder switched off before ending: arc off, gas off");
    else
        WELD_AGENT_LOG("The welder could not be switched off before ending: arc " + std::to_string(arc) + ", gas "
            + std::to_string(gas));
}

// Within the end's turn. Beside a slow controller the end's time cannot
// wait for one answer after another: the arc's alone could spend it, and
// the gas's off would never go out. So every off due and the logout are
// handed to the controller at once, in that order, arc first, one request
// each: a controller that takes its time, or that stands still and goes on
// later, carries them all out, whether weld_agent is still there or not.
// Only then are their answers awaited, within the switch-off's time. The
// login comes first when weld_agent holds none (a login under way is
// awaited instead): the writes need its session.
std::map<std::string, int> DeviceOperationModel::handOverTheEnd(const std::vector<std::string>& outputs)
{
    using namespace tesk::common_interface;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        for (const std::string& signal : outputs)
            d->owedOffs.insert(signal);
        // The whole welder goes arc first, whatever was tried before.
        d->offUnanswered.reset();
    }
    std::map<std::string, int> codes;
    for (const std::string& signal : switchingOutputs())
        if (std::find(outputs.begin(), outputs.end(), signal) != outputs.end())
            codes[signal] = RequestTimeout;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<std::string> handedOver;
        const int sent = guarded("switching the welder off before ending", static_cast<int>(RequestTimeout), [&] {
            d->client.handOver(true);
            struct Back
            {
                tesk::velk_sdk::RpcClient& client;
                ~Back() { client.handOver(false); }
            } back{d->client};
            for (const std::string& signal : switchingOutputs()) {
                if (!switchOffsDue())
                    break;
                {
                    std::lock_guard<std::recursive_mutex> lock(d->lock);
                    if (!d->owedOffs.count(signal))
                        continue;
                }
                const int code = controller().getRegisterControl()->modbusSetOutputSignal(signal, 0);
                if (code != RequestTimeout)
                    return code; // not sent: no login, no connection
                handedOver.push_back(signal);
            }
            if (controller().logout() == RequestTimeout) {
                std::lock_guard<std::recursive_mutex> lock(d->lock);
                d->logoutHandedOver = true;
            }
            return static_cast<int>(Success);
        });
        if (sent == NotLoggedIn || sent == NotConnected) {
            if (attempt == 0 && logInForTheEnd())
                continue;
            for (auto& code : codes)
                code.second = sent;
            break;
        }
        const auto answers = d->client.awaitHandedOver(static_cast<int>(d->gate.remaining().count()));
        bool refusedForLogin = false;
        for (std::size_t i = 0; i < handedOver.size(); ++i) {
            const int code = i < answers.size() ? answers[i] : RequestTimeout;
            noteSwitchWrite(handedOver[i], 0, code);
            codes[handedOver[i]] = code;
            refusedForLogin = refusedForLogin || code == NotLoggedIn;
        }
        if (std::any_of(answers.begin(), answers.end(), [](int code) { return code == Success; }))
            noteReached(true);
        // A controller restarted meanwhile holds no login of weld_agent's.
        if (!refusedForLogin || attempt > 0 || !logInForTheEnd())
            break;
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        d->logoutHandedOver = false;
    }
    return codes;
}

// The end can find weld_agent without a login: none yet, one refused by the
// end before it was sent, or a controller lost or restarted a moment ago.
// The welder's signals are still on the controller, and may hold the arc
// on: the end logs in for itself (connecting first only when there is no
// connection), and the logout it hands over ends that session too. The
// robot's name is not asked: the end has no time for what it does not
// need.
bool DeviceOperationModel::logInForTheEnd()
{
    std::string ip;
    int port = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(d->lock);
        ip = d->hostIp;
        port = d->hostPort;
    }
    const int result = guarded("logging in before ending", static_cast<int>(tesk::common_interface::NotConnected), [&] {
        int code = controller().login(d->credentials.user, d->credentials.password);
        if (code == tesk::common_interface::NotConnected || code == tesk::common_interface::NotLoggedIn) {
            code = controller().connect(ip, port);
            if (code == 0)
                code = controller().login(d->credentials.user, d->credentials.password);
        }
        return code;
    });
    if (result != 0)
        WELD_AGENT_LOG("The end could not log in to switch the welder off: " + std::to_string(result));
    return result == 0;
}

bool DeviceOperationModel::refusedForTheEnd(const char* name) const
{
    if (!d->ending)
        return false;
    WELD_AGENT_LOG(std::string(name) + " refused: weld_agent is ending");
    return true;
}
