/*
 * Sends the Modbus signal calls over the shared RpcChannel. Unlike the per-robot classes it holds
 * no robot name, so signals are addressed by their own name alone. Changes return the code of
 * callForCode(), queries the converted answer of callAs().
 */
#include "velk_sdk/register_control.h"

#include "rpc_channel.h"

namespace tesk {
namespace common_interface {

using nlohmann::json;

RegisterControl::RegisterControl(std::shared_ptr<RpcChannel> channel)
    : channel_(std::move(channel))
{ }

int RegisterControl::modbusAddSignal(
    const std::string& device, int slave, int address, int type, const std::string& name, bool flag)
{
    return channel_->callForCode("modbusAddSignal", json::array({device, slave, address, type, name, flag}));
}

int RegisterControl::modbusDeleteSignal(const std::string& name)
{
    return channel_->callForCode("modbusDeleteSignal", json::array({name}));
}

std::vector<std::string> RegisterControl::modbusGetSignalNames()
{
    return channel_->callAs<std::vector<std::string>>("modbusGetSignalNames");
}

// The one call here that takes a robot. The run state travels as its number, so renumbering the
// enumerators would change what is sent.
int RegisterControl::modbusSetOutputRunstate(
    const std::string& robot, const std::string& name, StandardOutputRunState runstate)
{
    return channel_->callForCode("modbusSetOutputRunstate", json::array({robot, name, static_cast<int>(runstate)}));
}

int RegisterControl::modbusSetOutputSignal(const std::string& name, int value)
{
    return channel_->callForCode("modbusSetOutputSignal", json::array({name, value}));
}

int RegisterControl::modbusSetSignalUpdateFrequency(const std::string& name, int frequency)
{
    return channel_->callForCode("modbusSetSignalUpdateFrequency", json::array({name, frequency}));
}

// The int is the status read from the answer, not a code of the call itself.
int RegisterControl::modbusGetSignalStatus(const std::string& name)
{
    return channel_->callAs<int>("modbusGetSignalStatus", json::array({name}));
}

// The bytes become a JSON array of numbers, such as [1, 255], not a string.
int RegisterControl::modbusSendCustomCommand(
    const std::string& device, int slave, int function, const std::vector<uint8_t>& data)
{
    return channel_->callForCode("modbusSendCustomCommand", json::array({device, slave, function, data}));
}

} // namespace common_interface
} // namespace tesk
