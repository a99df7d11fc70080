#pragma once

#include <memory>
#include <string>

namespace tesk {
namespace common_interface {

class RpcChannel;

// Standard I/O of the control box (16 digital inputs and outputs, 2 analog
// inputs and outputs) and tool I/O at the flange (4 digital inputs and
// outputs, 2 analog inputs). Setters answer 0 or a negative ErrorCode (an
// index out of range gives InvalidParameter, a failed request its code);
// getters throw VelkException.
class IoControl
{
public:
    IoControl(std::shared_ptr<RpcChannel> channel, std::string robot);

    int setStandardDigitalOutput(int index, bool value);
    bool getStandardDigitalOutput(int index);
    bool getStandardDigitalInput(int index);

    int setStandardAnalogOutput(int index, double value);
    double getStandardAnalogOutput(int index);
    double getStandardAnalogInput(int index);

    int setToolDigitalOutput(int index, bool value);
    bool getToolDigitalOutput(int index);
    bool getToolDigitalInput(int index);
    double getToolAnalogInput(int index);

    // Supply voltage at the tool connector: 0, 12 or 24 volts.
    int setToolVoltageOutputDomain(int volts);
    int getToolVoltageOutputDomain();

private:
    std::shared_ptr<RpcChannel> channel_;
    std::string robot_;
};

using IoControlPtr = std::shared_ptr<IoControl>;

} // namespace common_interface
} // namespace tesk
