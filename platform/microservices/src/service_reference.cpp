/*
 * Answers questions about a registration through a shared ServiceRecord, and withdraws it on
 * request. An empty reference gives empty values instead of throwing. The record outlives its
 * registration while a reference holds it, so id, interface and properties can still be read after
 * the service is withdrawn; IsRegistered tells the difference.
 */
#include "cppmicroservices/service_reference.h"

#include "bundle_private.h"
#include "cppmicroservices/bundle.h"
#include "cppmicroservices/service_registration.h"
#include "framework_private.h"
#include "service_record.h"

namespace cppmicroservices {

namespace {

const std::string kServiceId = "service.id";
const std::string kObjectClass = "objectclass";

} // namespace

ServiceReferenceBase::ServiceReferenceBase(std::shared_ptr<ServiceRecord> record)
    : record_(std::move(record))
{ }

// The framework adds two properties of its own to those given at registration:
// "service.id" (long) and "objectclass" (the interface id).
Any ServiceReferenceBase::GetProperty(const std::string& key) const
{
    if (!record_)
        return {};
    // The framework's own keys are tested first, so a property registered under "service.id"
    // cannot hide the real id.
    if (key == kServiceId)
        return Any(record_->id);
    if (key == kObjectClass)
        return Any(record_->interfaceId);
    auto it = record_->properties.find(key);
    return it == record_->properties.end() ? Any() : it->second;
}

std::vector<std::string> ServiceReferenceBase::GetPropertyKeys() const
{
    std::vector<std::string> keys;
    if (!record_)
        return keys;
    for (const auto& property : record_->properties) {
        // Leaves out registered properties that share a framework key, since both are appended
        // below and would otherwise be listed twice.
        if (property.first != kServiceId && property.first != kObjectClass)
            keys.push_back(property.first);
    }
    keys.push_back(kObjectClass);
    keys.push_back(kServiceId);
    return keys;
}

std::string ServiceReferenceBase::GetInterfaceId() const
{
    return record_ ? record_->interfaceId : std::string();
}

long ServiceReferenceBase::GetServiceId() const
{
    // The registry numbers services from 1, so -1 cannot be mistaken for a real id.
    return record_ ? record_->id : -1;
}

Bundle ServiceReferenceBase::GetBundle() const
{
    return record_ ? Bundle(record_->bundle.lock()) : Bundle();
}

bool ServiceReferenceBase::IsRegistered() const
{
    return record_ && record_->isRegistered();
}

void ServiceRegistrationBase::Unregister()
{
    const auto& record = reference_.record();
    if (!record)
        return;
    // The registry is reached through two weak links, bundle and then framework. If either is gone
    // there is nothing left to remove from, and the call does nothing.
    auto bundle = record->bundle.lock();
    auto framework = bundle ? bundle->framework() : nullptr;
    if (framework)
        framework->registry.remove(record);
}

} // namespace cppmicroservices
