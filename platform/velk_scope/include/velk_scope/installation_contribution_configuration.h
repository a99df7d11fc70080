#pragma once

namespace tesk::velk_scope {

// How the host treats the installation node; handed to
// InstallationNodeService::configureContribution(). It offers no setting yet.
class InstallationContributionConfiguration
{
public:
    virtual ~InstallationContributionConfiguration() = default;
};

} // namespace tesk::velk_scope
