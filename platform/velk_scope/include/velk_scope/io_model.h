#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <velk_scope/io.h>

namespace tesk::velk_scope {

// The robot's I/O points.
class IoModel
{
public:
    using Filter = std::function<bool(const std::shared_ptr<Io>&)>;

    virtual ~IoModel() = default;

    // All points in the host's order: standard digital inputs and outputs,
    // standard analog inputs and outputs, then the tool's.
    virtual std::vector<std::shared_ptr<Io>> getIos() const = 0;
    // Those that pass `filter` (a DigitalIoFilter or AnalogIoFilter fits), in the same order.
    virtual std::vector<std::shared_ptr<Io>> getIos(const Filter& filter) const = 0;
};

} // namespace tesk::velk_scope
