#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <velk_scope/payload_contribution_model.h>
#include <velk_scope/payload_model.h>

namespace tesk::velk_scope {

// The reference host's payloads: the host's own "Default" payload first, then
// those that the installation contributions add.
class MemoryPayloadModel : public PayloadModel, public PayloadContributionModel
{
public:
    MemoryPayloadModel();

    std::vector<std::shared_ptr<Payload>> getPayloads() const override;
    std::shared_ptr<Payload> getPayload(const std::string& name) const override;
    std::shared_ptr<Payload> getDefaultPayload() const override;

    // A taken name gets "_1", "_2", ... appended.
    std::shared_ptr<Payload> addPayload(const std::string& idKey, const std::string& suggestedName, double mass,
        const std::vector<double>& centerOfGravity) override;
    // The host's "Default" payload cannot be removed.
    bool removePayload(const std::string& name) override;

    // False when no payload has that name.
    bool setDefaultPayload(const std::string& name);

private:
    std::shared_ptr<Payload> m_hostDefault;
    std::shared_ptr<Payload> m_default;
    std::vector<std::shared_ptr<Payload>> m_payloads;
};

} // namespace tesk::velk_scope
