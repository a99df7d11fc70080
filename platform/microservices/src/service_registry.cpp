/*
 * Keeps the registered services in one list under a mutex and hands out shared records. Removing a
 * registration takes its record off the list and empties it, so references still held elsewhere
 * see it as withdrawn. Service objects are let go after the mutex is released, because a
 * destructor that calls back into the registry would otherwise deadlock.
 */
#include "service_registry.h"

#include <algorithm>

#include "cppmicroservices/bundle_error.h"

namespace cppmicroservices {

std::shared_ptr<ServiceRecord> ServiceRegistry::add(long bundleId, const std::shared_ptr<BundlePrivate>& bundle,
    const std::string& interfaceId, std::shared_ptr<void> service, const ServiceProperties& properties)
{
    // A record with a null object reads as already withdrawn, so none may be added.
    if (!service)
        throw BundleError("cannot register a null service under " + interfaceId);
    // find() takes an empty id to mean all services, so it cannot serve as an interface.
    if (interfaceId.empty())
        throw BundleError("cannot register a service without an interface");
    std::lock_guard<std::mutex> lock(mutex_);
    auto record
        = std::make_shared<ServiceRecord>(nextId_++, bundleId, interfaceId, std::move(service), properties, bundle);
    records_.push_back(record);
    return record;
}

std::vector<std::shared_ptr<ServiceRecord>> ServiceRegistry::find(const std::string& interfaceId) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::shared_ptr<ServiceRecord>> found;
    for (const auto& record : records_) {
        if (interfaceId.empty() || record->interfaceId == interfaceId)
            found.push_back(record);
    }
    return found;
}

void ServiceRegistry::remove(const std::shared_ptr<ServiceRecord>& record)
{
    // Declared outside the locked block so that it is destroyed after the lock is released.
    std::shared_ptr<void> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find(records_.begin(), records_.end(), record);
        // Already removed, perhaps by removeAllOf when its bundle stopped; a second removal does
        // nothing.
        if (it == records_.end())
            return;
        records_.erase(it);
        released = record->withdraw();
    }
}

void ServiceRegistry::removeAllOf(long bundleId)
{
    std::vector<std::shared_ptr<void>> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto ownedByBundle
            = [bundleId](const std::shared_ptr<ServiceRecord>& record) { return record->bundleId == bundleId; };
        // Objects are collected before the erase, while the records are intact and in registration
        // order. With services 4, 5 and 7 of one bundle, the loop at the end lets go of 7, then 5,
        // then 4.
        for (const auto& record : records_) {
            if (ownedByBundle(record))
                released.push_back(record->withdraw());
        }
        records_.erase(std::remove_if(records_.begin(), records_.end(), ownedByBundle), records_.end());
    }
    // The most recent registration goes first, as with any stack of resources.
    while (!released.empty())
        released.pop_back();
}

} // namespace cppmicroservices
