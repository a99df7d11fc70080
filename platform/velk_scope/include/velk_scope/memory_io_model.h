#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/io_model.h>
#include <velk_scope/stored_io.h>

namespace tesk::velk_scope {

// The reference host's I/O points of a 6-axis arm's controller and tool:
// standard digital inputs and outputs DI[0..15] / DO[0..15], standard analog
// inputs and outputs AI[0..1] / AO[0..1] (interface 0); tool digital inputs
// TOOL_IO[0..3], tool digital outputs TOOL_DO[0..1] and tool analog inputs
// TOOL_AI[0..1] (interface 1). Display names are the script names, such as
// "standard_digital_in[3]" or "tool_digital_in[0]".
class MemoryIoModel : public IoModel
{
public:
    static constexpr int kStandardDigitalCount = 16;
    static constexpr int kStandardAnalogCount = 2;
    static constexpr int kToolDigitalInputCount = 4;
    static constexpr int kToolDigitalOutputCount = 2;
    static constexpr int kToolAnalogInputCount = 2;

    MemoryIoModel();

    std::vector<std::shared_ptr<Io>> getIos() const override;
    std::vector<std::shared_ptr<Io>> getIos(const Filter& filter) const override;

    // A point by its place; empty when there is none.
    std::shared_ptr<StoredDigitalIo> digital(int interfaceType, bool input, int port) const;
    std::shared_ptr<StoredAnalogIo> analog(int interfaceType, bool input, int port) const;
    // A point by default or display name; empty when there is none.
    std::shared_ptr<Io> findIo(const std::string& name) const;

private:
    std::vector<std::shared_ptr<Io>> m_ios;
};

} // namespace tesk::velk_scope
