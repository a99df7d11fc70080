#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/payload.h>

namespace tesk::velk_scope {

// The payloads of the installation.
class PayloadModel
{
public:
    virtual ~PayloadModel() = default;

    // All payloads in the host's order.
    virtual std::vector<std::shared_ptr<Payload>> getPayloads() const = 0;
    // Empty when no payload has that display name.
    virtual std::shared_ptr<Payload> getPayload(const std::string& name) const = 0;
    virtual std::shared_ptr<Payload> getDefaultPayload() const = 0;
};

} // namespace tesk::velk_scope
