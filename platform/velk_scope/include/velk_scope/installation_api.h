#pragma once

#include <memory>

#include <velk_scope/application_api.h>
#include <velk_scope/payload_contribution_model.h>

namespace tesk::velk_scope {

// What an installation node can reach: the application plus its own payloads.
class InstallationApi : public ApplicationApi
{
public:
    virtual std::shared_ptr<PayloadContributionModel> getPayloadContributionModel() = 0;
};

} // namespace tesk::velk_scope
