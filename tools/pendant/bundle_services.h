#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cppmicroservices/framework.h>

namespace tesk::velk_scope {
class InstallationNodeService;
class ProgramNodeService;
} // namespace tesk::velk_scope

// One registration as the framework lists it.
struct RegisteredService
{
    long serviceId = 0;
    std::string interfaceId;
    // Every property in key order, each as its text and its value type.
    std::vector<std::pair<std::string, std::string>> properties;
    std::map<std::string, std::string> propertyTypes;
    std::string name() const;
};

// Loads a plug-in bundle through the framework and finds its node services.
// Failures throw std::runtime_error with a message fit for the user.
class BundleServices
{
public:
    BundleServices();
    ~BundleServices();

    BundleServices(const BundleServices&) = delete;
    BundleServices& operator=(const BundleServices&) = delete;

    // Installs and starts the bundle in `path`.
    void load(const std::string& path);

    std::string bundleLocation() const;
    std::string bundleName() const;

    // Every registration of the bundle, in registration order.
    std::vector<RegisteredService> registrations() const;

    // The installation service (null when the bundle registers none) and the
    // program-node services by their "Name", in registration order.
    std::shared_ptr<tesk::velk_scope::InstallationNodeService> installationService() const;
    std::string installationServiceName() const;
    std::vector<std::pair<std::string, std::shared_ptr<tesk::velk_scope::ProgramNodeService>>> programServices() const;

private:
    std::unique_ptr<cppmicroservices::Framework> m_framework;
    cppmicroservices::Bundle m_bundle;
};
