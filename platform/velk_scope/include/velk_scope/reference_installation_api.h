/*
 * One shared object serves both as the installation API and as the provider that hands it out, so
 * a caller that asks the provider for the API gets the same instance back, working over the
 * application models given at construction.
 */
#pragma once

#include <memory>

#include <velk_scope/application_models.h>
#include <velk_scope/installation_api.h>
#include <velk_scope/installation_api_provider.h>

namespace tesk::velk_scope {

// The installation API of the reference host, and its provider.
class ReferenceInstallationApi : public ApplicationApiOver<InstallationApi>,
                                 public InstallationApiProvider,
                                 public std::enable_shared_from_this<ReferenceInstallationApi>
{
public:
    ReferenceInstallationApi(
        std::shared_ptr<const ApplicationModels> models, std::shared_ptr<PayloadContributionModel> payloadContributions)
        : ApplicationApiOver<InstallationApi>(std::move(models))
        , m_payloadContributions(std::move(payloadContributions))
    { }

    // The result shares ownership of this object, so the object must already be held by a
    // shared_ptr; otherwise shared_from_this() throws std::bad_weak_ptr.
    std::shared_ptr<InstallationApi> getInstallationApi() override { return shared_from_this(); }
    std::shared_ptr<PayloadContributionModel> getPayloadContributionModel() override { return m_payloadContributions; }

private:
    std::shared_ptr<PayloadContributionModel> m_payloadContributions;
};

} // namespace tesk::velk_scope
