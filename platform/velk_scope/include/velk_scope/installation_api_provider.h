#pragma once

#include <memory>

#include <velk_scope/installation_api.h>

namespace tesk::velk_scope {

// Handed to the installation contribution.
class InstallationApiProvider
{
public:
    virtual ~InstallationApiProvider() = default;

    virtual std::shared_ptr<InstallationApi> getInstallationApi() = 0;
};

} // namespace tesk::velk_scope
