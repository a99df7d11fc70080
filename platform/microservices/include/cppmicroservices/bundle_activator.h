#pragma once

namespace cppmicroservices {

class BundleContext;

/// Implemented by a bundle that wants to act when it starts and stops. The
/// framework creates it through the bundle's exported create entry point,
/// calls Start, later Stop, and hands it back to the bundle's destroy entry
/// point, so that it is freed by the code that allocated it.
class BundleActivator
{
public:
    virtual ~BundleActivator() = default;
    virtual void Start(BundleContext context) = 0;
    virtual void Stop(BundleContext context) = 0;
};

/// The opaque handle of a bundle's context that the framework stores in the
/// bundle through its exported set-context entry point.
class BundleContextPrivate;

} // namespace cppmicroservices
