#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cppmicroservices/any.h"
#include "cppmicroservices/bundle.h"
#include "cppmicroservices/interface_id.h"
#include "cppmicroservices/service_reference.h"
#include "cppmicroservices/service_registration.h"

namespace cppmicroservices {

class BundleContextPrivate;

/// A bundle's access to the framework: registering services, looking them up,
/// installing bundles. The context of a bundle is valid from the start of its
/// activator's Start until its Stop has returned; using it later throws
/// BundleError.
class BundleContext
{
public:
    BundleContext() = default;
    explicit BundleContext(std::shared_ptr<BundleContextPrivate> d);

    explicit operator bool() const;

    Bundle GetBundle() const;
    std::vector<Bundle> GetBundles() const;

    /// Installs the bundle whose library lies at location (reads its manifest
    /// and loads it), or gives the bundle already installed from there.
    /// Throws BundleError with the reason when the file is no usable bundle.
    std::vector<Bundle> InstallBundles(const std::string& location);

    /// Registers service under interface I with the given properties.
    template <typename I, typename Impl>
    ServiceRegistration<I> RegisterService(
        const std::shared_ptr<Impl>& service, const ServiceProperties& properties = {})
    {
        std::shared_ptr<I> typed = service;
        return ServiceRegistration<I>(
            RegisterService(InterfaceId<I>(), std::static_pointer_cast<void>(typed), properties));
    }

    /// References to the services registered under interfaceId (all services
    /// when it is empty), in registration order.
    std::vector<ServiceReferenceBase> GetServiceReferences(const std::string& interfaceId) const;

    template <typename I>
    std::vector<ServiceReference<I>> GetServiceReferences() const
    {
        std::vector<ServiceReference<I>> typed;
        for (const auto& reference : GetServiceReferences(InterfaceId<I>()))
            typed.emplace_back(reference);
        return typed;
    }

    /// The first service registered under I, or an empty reference.
    template <typename I>
    ServiceReference<I> GetServiceReference() const
    {
        const auto references = GetServiceReferences(InterfaceId<I>());
        return references.empty() ? ServiceReference<I>() : ServiceReference<I>(references.front());
    }

    /// The service object, or null when the reference is empty or the service
    /// has been withdrawn.
    template <typename I>
    std::shared_ptr<I> GetService(const ServiceReference<I>& reference) const
    {
        return std::static_pointer_cast<I>(GetService(static_cast<const ServiceReferenceBase&>(reference)));
    }

    std::shared_ptr<void> GetService(const ServiceReferenceBase& reference) const;

private:
    ServiceReferenceBase RegisterService(
        const std::string& interfaceId, std::shared_ptr<void> service, const ServiceProperties& properties);

    std::shared_ptr<BundleContextPrivate> d_;
};

} // namespace cppmicroservices
