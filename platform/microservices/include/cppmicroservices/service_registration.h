#pragma once

#include "cppmicroservices/service_reference.h"

namespace cppmicroservices {

/// The registering side's handle on a registration. Dropping it leaves the
/// service registered: the framework withdraws it when its bundle stops.
class ServiceRegistrationBase
{
public:
    ServiceRegistrationBase() = default;
    explicit ServiceRegistrationBase(ServiceReferenceBase reference)
        : reference_(std::move(reference))
    { }

    explicit operator bool() const { return static_cast<bool>(reference_); }
    /// Withdraws the service now; does nothing when it is withdrawn already.
    void Unregister();

protected:
    ServiceReferenceBase reference_;
};

template <typename I>
class ServiceRegistration : public ServiceRegistrationBase
{
public:
    ServiceRegistration() = default;
    explicit ServiceRegistration(ServiceReferenceBase reference)
        : ServiceRegistrationBase(std::move(reference))
    { }

    ServiceReference<I> GetReference() const { return ServiceReference<I>(reference_); }
};

} // namespace cppmicroservices
