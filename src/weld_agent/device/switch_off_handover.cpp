#include "switch_off_handover.h"

#include <algorithm>

#include <velk_sdk/register_control.h>
#include <velk_sdk/rpc_client.h>
#include <velk_sdk/velk_exception.h>

namespace weld_agent {

using namespace tesk::common_interface;

namespace {

// What opening a connection, and putting the request on it, may take:
// nothing of it waits for the controller's answer, so beside one that
// stands still it takes no longer than beside one that answers at once.
constexpr int kHandOverMs = 1000;

} // namespace

SwitchOffHandover::SwitchOffHandover(
    tesk::velk_sdk::RpcClient& client, ControllerCredentials credentials, std::string ip, int port)
    : client_(client)
    , credentials_(std::move(credentials))
    , ip_(std::move(ip))
    , port_(port)
{ }

bool SwitchOffHandover::handOver(const std::vector<std::string>& offs, Clock::time_point deadline)
{
    sent_.clear();
    codes_.clear();
    offs_.clear();
    ownLogin_ = lateLogout_ = loggedOut_ = false;
    // Past the deadline a connection still has a moment: one to this
    // machine is made at once, or not at all.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    client_.setRequestTimeout(static_cast<int>(std::clamp<long long>(left.count(), 1, kHandOverMs)));
    client_.handOver(true);
    collect(offs);
    // What was collected goes now, as one request.
    client_.handOver(false);
    offOrder_.clear();
    for (const Sent& sent : sent_)
        if (sent.step == Step::Off) {
            offs_[sent.signal] = RequestTimeout;
            offOrder_.push_back(sent.signal);
        }
    codes_.assign(sent_.size(), RequestTimeout);
    return !sent_.empty();
}

bool SwitchOffHandover::collected(Step step, const std::string& signal, int code)
{
    if (code != RequestTimeout)
        return false;
    sent_.push_back({step, signal});
    return true;
}

// The offs' writes tell what the client lacks: a connection (then a login
// too) or a login. Every step is collected, none is waited for; a step that
// cannot be (no connection could be made) ends the collection.
void SwitchOffHandover::collect(const std::vector<std::string>& offs)
{
    const auto registers = client_.getRegisterControl();
    const auto off = [&](const std::string& signal) { return registers->modbusSetOutputSignal(signal, 0); };
    if (!offs.empty()) {
        int code = off(offs.front());
        if (code == NotConnected) {
            if (!collected(Step::Hello, std::string(), client_.connect(ip_, port_)))
                return;
            code = NotLoggedIn;
        }
        if (code == NotLoggedIn) {
            if (!collected(Step::Login, std::string(), client_.login(credentials_.user, credentials_.password)))
                return;
            ownLogin_ = true;
            code = off(offs.front());
        }
        if (!collected(Step::Off, offs.front(), code))
            return;
        for (std::size_t i = 1; i < offs.size(); ++i)
            if (!collected(Step::Off, offs[i], off(offs[i])))
                return;
    }
    // Without offs there is nothing to log in for: only a session held ends.
    collected(Step::Logout, std::string(), client_.logout());
}

bool SwitchOffHandover::await(Clock::time_point deadline)
{
    if (sent_.empty())
        return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    std::vector<int> codes = client_.awaitHandedOver(static_cast<int>(std::max<long long>(left.count(), 0)));
    codes.resize(sent_.size(), NotConnected);
    codes_ = codes;
    for (std::size_t i = 0; i < sent_.size(); ++i) {
        if (sent_[i].step == Step::Off)
            offs_[sent_[i].signal] = codes_[i];
        if (sent_[i].step == Step::Logout && codes_[i] == Success)
            loggedOut_ = true;
    }
    return std::none_of(codes_.begin(), codes_.end(), [](int code) { return code == RequestTimeout; });
}

bool SwitchOffHandover::handOverLateLogout()
{
    client_.setRequestTimeout(kHandOverMs);
    client_.handOver(true);
    const bool handed = client_.logout() == RequestTimeout;
    client_.handOver(false);
    if (!handed)
        return false;
    // The offs keep the codes they had.
    sent_ = {{Step::Logout, std::string()}};
    codes_ = {RequestTimeout};
    lateLogout_ = true;
    return true;
}

// Taken, or refused as an output the controller does not hold (or not as
// an output): nothing is left on there. Any other answer, one that cannot
// be read included, says nothing of the output, whose off is still owed.
bool SwitchOffHandover::settles(int code)
{
    return code == Success || code == UnknownName || code == InvalidParameter;
}

bool SwitchOffHandover::offsSettled() const
{
    return std::all_of(offs_.begin(), offs_.end(), [](const auto& off) { return settles(off.second); });
}

std::vector<std::string> SwitchOffHandover::offsOwed() const
{
    std::vector<std::string> owed;
    for (const std::string& signal : offOrder_)
        if (!settles(offs_.at(signal)))
            owed.push_back(signal);
    return owed;
}

bool SwitchOffHandover::sessionLost() const
{
    return !ownLogin_ && !lateLogout_
        && std::any_of(offs_.begin(), offs_.end(), [](const auto& off) { return off.second == NotLoggedIn; });
}

bool SwitchOffHandover::lost() const
{
    return std::any_of(codes_.begin(), codes_.end(), [](int code) { return code == NotConnected; });
}

bool SwitchOffHandover::loggedOut() const
{
    return loggedOut_;
}

} // namespace weld_agent
