#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cppmicroservices/any.h"

namespace cppmicroservices {

class Bundle;
class ServiceRecord;

/// Refers to one registered service: its interface, its properties and the
/// bundle that registered it. A reference stays readable after the service is
/// withdrawn; only getting the service object then gives nothing.
class ServiceReferenceBase
{
public:
    ServiceReferenceBase() = default;
    explicit ServiceReferenceBase(std::shared_ptr<ServiceRecord> record);

    explicit operator bool() const { return record_ != nullptr; }

    /// The value of a property, or an empty Any when the service has no such key.
    Any GetProperty(const std::string& key) const;
    std::vector<std::string> GetPropertyKeys() const;
    std::string GetInterfaceId() const;
    /// Unique and increasing in registration order.
    long GetServiceId() const;
    /// The registering bundle; an empty handle when the bundle is gone.
    Bundle GetBundle() const;
    bool IsRegistered() const;

    bool operator==(const ServiceReferenceBase& other) const { return record_ == other.record_; }
    bool operator!=(const ServiceReferenceBase& other) const { return record_ != other.record_; }

    const std::shared_ptr<ServiceRecord>& record() const { return record_; }

private:
    std::shared_ptr<ServiceRecord> record_;
};

/// A reference to a service registered under interface I.
template <typename I>
class ServiceReference : public ServiceReferenceBase
{
public:
    ServiceReference() = default;
    explicit ServiceReference(const ServiceReferenceBase& base)
        : ServiceReferenceBase(base)
    { }
};

} // namespace cppmicroservices
