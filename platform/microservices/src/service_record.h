#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "cppmicroservices/any.h"

namespace cppmicroservices {

class BundlePrivate;

/// One registration in the registry. Interface, properties and owner never
/// change; the service object is dropped when the registration is withdrawn.
class ServiceRecord
{
public:
    ServiceRecord(long id, long bundleId, std::string interfaceId, std::shared_ptr<void> service,
        ServiceProperties properties, std::weak_ptr<BundlePrivate> bundle)
        : id(id)
        , bundleId(bundleId)
        , interfaceId(std::move(interfaceId))
        , properties(std::move(properties))
        , bundle(std::move(bundle))
        , service_(std::move(service))
    { }

    std::shared_ptr<void> service() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return service_;
    }
    bool isRegistered() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return service_ != nullptr;
    }
    /// Gives the object back so that the caller can let it go outside any lock:
    /// a service's destructor may itself use the framework.
    std::shared_ptr<void> withdraw()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::move(service_);
    }

    const long id;
    const long bundleId;
    const std::string interfaceId;
    const ServiceProperties properties;
    const std::weak_ptr<BundlePrivate> bundle;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<void> service_;
};

} // namespace cppmicroservices
