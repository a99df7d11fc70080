#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/payload.h>

namespace tesk::velk_scope {

// Lets an installation contribution add and remove payloads of its own.
class PayloadContributionModel
{
public:
    virtual ~PayloadContributionModel() = default;

    // Adds a payload under `suggestedName` (made unique by the host when taken)
    // and answers it. `idKey` names the contribution's record of it.
    virtual std::shared_ptr<Payload> addPayload(const std::string& idKey, const std::string& suggestedName, double mass,
        const std::vector<double>& centerOfGravity)
        = 0;
    // False when no payload has that name.
    virtual bool removePayload(const std::string& name) = 0;
};

} // namespace tesk::velk_scope
