#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service_record.h"

namespace cppmicroservices {

/// The framework's list of registered services, in registration order.
class ServiceRegistry
{
public:
    std::shared_ptr<ServiceRecord> add(long bundleId, const std::shared_ptr<BundlePrivate>& bundle,
        const std::string& interfaceId, std::shared_ptr<void> service, const ServiceProperties& properties);
    /// Registrations under interfaceId, all of them when it is empty.
    std::vector<std::shared_ptr<ServiceRecord>> find(const std::string& interfaceId) const;
    void remove(const std::shared_ptr<ServiceRecord>& record);
    /// Withdraws every registration that bundle made.
    void removeAllOf(long bundleId);

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ServiceRecord>> records_;
    long nextId_ = 1;
};

} // namespace cppmicroservices
