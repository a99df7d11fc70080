#pragma once

#include <memory>

namespace tesk {
namespace common_interface {

class RpcChannel;

// States of the controller's script runtime machine, as getStatus() answers
// them. Idle and Running are the states in which the controller keeps its
// fieldbus devices polled.
enum RuntimeState : int {
    Booting = 0,
    PoweredOff = 1,
    PoweringOn = 2,
    BrakesReleased = 3,
    Loading = 4,
    Fault = 5,
    Idle = 6,
    Running = 7,
};

class RuntimeMachine
{
public:
    explicit RuntimeMachine(std::shared_ptr<RpcChannel> channel);

    // The runtime machine's state (a RuntimeState value).
    int getStatus();

private:
    std::shared_ptr<RpcChannel> channel_;
};

using RuntimeMachinePtr = std::shared_ptr<RuntimeMachine>;

} // namespace common_interface
} // namespace tesk
