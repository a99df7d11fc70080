#include "welder_signal_batch.h"

#include <algorithm>

#include <velk_sdk/register_control.h>
#include <velk_sdk/rpc_client.h>
#include <velk_sdk/velk_exception.h>

namespace weld_agent {

using namespace tesk::common_interface;

void WelderSignalBatch::push(Call call, Request request)
{
    call.code = RequestTimeout;
    calls_.push_back(std::move(call));
    requests_.push_back(std::move(request));
}

void WelderSignalBatch::switchOff(const std::string& signal)
{
    push({Kind::SwitchOff, signal}, [signal](RegisterControl& r) { return r.modbusSetOutputSignal(signal, 0); });
}

void WelderSignalBatch::remove(const std::string& signal)
{
    push({Kind::Delete, signal}, [signal](RegisterControl& r) { return r.modbusDeleteSignal(signal); });
}

void WelderSignalBatch::add(const std::string& device, int slave, int address, int type, const std::string& signal)
{
    push({Kind::Add, signal, address, type},
        [=](RegisterControl& r) { return r.modbusAddSignal(device, slave, address, type, signal, false); });
}

void WelderSignalBatch::setRunState(const std::string& robot, int address, const std::string& signal)
{
    push({Kind::RunState, signal, address}, [robot, signal](RegisterControl& r) {
        return r.modbusSetOutputRunstate(robot, signal, StandardOutputRunState::None);
    });
}

void WelderSignalBatch::setUpdateFrequency(const std::string& signal)
{
    push({Kind::UpdateFrequency, signal},
        [signal](RegisterControl& r) { return r.modbusSetSignalUpdateFrequency(signal, 1); });
}

// While the client hands over, each call is collected and answers
// RequestTimeout at once; one that answers anything else was not collected
// (the client holds no connection or login), and neither are those after it,
// which need the same.
bool WelderSignalBatch::handOver(tesk::velk_sdk::RpcClient& client)
{
    const auto registers = client.getRegisterControl();
    client.handOver(true);
    std::size_t collected = 0;
    for (; collected < requests_.size(); ++collected) {
        const int code = requests_[collected](*registers);
        if (code != RequestTimeout) {
            for (std::size_t i = collected; i < calls_.size(); ++i)
                calls_[i].code = code;
            break;
        }
    }
    client.handOver(false);
    requests_.resize(collected);
    return collected > 0;
}

bool WelderSignalBatch::await(tesk::velk_sdk::RpcClient& client, std::chrono::milliseconds timeout)
{
    std::vector<int> codes = client.awaitHandedOver(static_cast<int>(std::max<long long>(timeout.count(), 0)));
    // Another hand-over on the client since (none but the end's makes one)
    // leaves this one's answer untold: it counts as lost.
    if (codes.size() != requests_.size())
        codes.assign(requests_.size(), NotConnected);
    if (std::any_of(codes.begin(), codes.end(), [](int code) { return code == RequestTimeout; }))
        return false;
    for (std::size_t i = 0; i < codes.size(); ++i)
        calls_[i].code = codes[i];
    return true;
}

} // namespace weld_agent
