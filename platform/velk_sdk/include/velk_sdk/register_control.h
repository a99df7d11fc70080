#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tesk {
namespace common_interface {

class RpcChannel;

// Kinds of Modbus signals the controller can poll for a device.
enum ModbusSignalType : int {
    ModbusInput = 0, // discrete input (read)
    ModbusOutput = 1, // coil (written by the controller)
    ModbusInputRegister = 2, // input register (read)
    ModbusHoldingRegister = 3,
};

// What the controller does with an output when a program starts or stops.
enum class StandardOutputRunState : int {
    None = 0, // leave it as it is
    StopLow = 1, // switch it off when the program stops
    StopHigh = 2, // switch it on when the program stops
    RunningHigh = 3 // on while a program runs, off otherwise
};

// The controller's Modbus signal registry: named signals on fieldbus
// devices that the controller polls. A device is named by its key
// "<ip>,<port>". Calls that answer a result code answer 0 or a negative
// ErrorCode, also when the request itself fails (not connected, not logged
// in); the reads throw VelkException when they cannot answer.
class RegisterControl
{
public:
    explicit RegisterControl(std::shared_ptr<RpcChannel> channel);

    // `flag` is reserved for 32-bit signals spread over two registers; only
    // false is supported.
    int modbusAddSignal(
        const std::string& device, int slave, int address, int type, const std::string& name, bool flag);
    int modbusDeleteSignal(const std::string& name);
    std::vector<std::string> modbusGetSignalNames();

    int modbusSetOutputRunstate(const std::string& robot, const std::string& name, StandardOutputRunState runstate);
    int modbusSetOutputSignal(const std::string& name, int value);

    // How many times a second the controller refreshes the signal.
    int modbusSetSignalUpdateFrequency(const std::string& name, int frequency);

    // The signal's value: 0 or 1 for coils and discrete inputs, the register
    // as a signed 16-bit number for registers (mask with 0xFFFF for the
    // unsigned reading). Throws for an unknown name.
    int modbusGetSignalStatus(const std::string& name);

    // Sends one raw Modbus request (function code and its data bytes) to
    // the device.
    int modbusSendCustomCommand(const std::string& device, int slave, int function, const std::vector<uint8_t>& data);

private:
    std::shared_ptr<RpcChannel> channel_;
};

using RegisterControlPtr = std::shared_ptr<RegisterControl>;

} // namespace common_interface
} // namespace tesk
