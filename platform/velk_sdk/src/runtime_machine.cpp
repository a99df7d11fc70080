/*
 * Reads the controller's runtime status as a number; failures are thrown, so they cannot be
 * mistaken for a status.
 */
#include "velk_sdk/runtime_machine.h"

#include "rpc_channel.h"

namespace tesk {
namespace common_interface {

RuntimeMachine::RuntimeMachine(std::shared_ptr<RpcChannel> channel)
    : channel_(std::move(channel))
{ }

int RuntimeMachine::getStatus()
{
    return channel_->callAs<int>("getRuntimeStatus");
}

} // namespace common_interface
} // namespace tesk
