/*
 * Turns each I/O call into one request on the shared RpcChannel, named like the method and with
 * the robot's name as first parameter. Setters go through callForCode() and hand back its code,
 * while getters go through callAs(), which converts the answer to the return type. Nothing is
 * cached or range-checked here, so a getter asks anew each time and an index is passed on as
 * given.
 */
#include "velk_sdk/io_control.h"

#include "rpc_channel.h"

namespace tesk {
namespace common_interface {

using nlohmann::json;

IoControl::IoControl(std::shared_ptr<RpcChannel> channel, std::string robot)
    : channel_(std::move(channel))
    , robot_(std::move(robot))
{ }

int IoControl::setStandardDigitalOutput(int index, bool value)
{
    return channel_->callForCode("setStandardDigitalOutput", json::array({robot_, index, value}));
}

bool IoControl::getStandardDigitalOutput(int index)
{
    return channel_->callAs<bool>("getStandardDigitalOutput", json::array({robot_, index}));
}

bool IoControl::getStandardDigitalInput(int index)
{
    return channel_->callAs<bool>("getStandardDigitalInput", json::array({robot_, index}));
}

// The value goes out as given; no scaling or limit is applied on this side.
int IoControl::setStandardAnalogOutput(int index, double value)
{
    return channel_->callForCode("setStandardAnalogOutput", json::array({robot_, index, value}));
}

double IoControl::getStandardAnalogOutput(int index)
{
    return channel_->callAs<double>("getStandardAnalogOutput", json::array({robot_, index}));
}

double IoControl::getStandardAnalogInput(int index)
{
    return channel_->callAs<double>("getStandardAnalogInput", json::array({robot_, index}));
}

int IoControl::setToolDigitalOutput(int index, bool value)
{
    return channel_->callForCode("setToolDigitalOutput", json::array({robot_, index, value}));
}

bool IoControl::getToolDigitalOutput(int index)
{
    return channel_->callAs<bool>("getToolDigitalOutput", json::array({robot_, index}));
}

bool IoControl::getToolDigitalInput(int index)
{
    return channel_->callAs<bool>("getToolDigitalInput", json::array({robot_, index}));
}

double IoControl::getToolAnalogInput(int index)
{
    return channel_->callAs<double>("getToolAnalogInput", json::array({robot_, index}));
}

int IoControl::setToolVoltageOutputDomain(int volts)
{
    return channel_->callForCode("setToolVoltageOutputDomain", json::array({robot_, volts}));
}

// The int is the converted answer of callAs(), not a result code as in the setter above, although
// both methods return the same type.
int IoControl::getToolVoltageOutputDomain()
{
    return channel_->callAs<int>("getToolVoltageOutputDomain", json::array({robot_}));
}

} // namespace common_interface
} // namespace tesk
