#pragma once

#include <cppmicroservices/bundle_activator.h>

/// Registers the plug-in's node services with the host when the bundle starts:
/// the installation node first, then the fifteen program-node types. It keeps
/// nothing: the framework holds the services and withdraws them on stop.
class Activator : public cppmicroservices::BundleActivator
{
public:
    void Start(cppmicroservices::BundleContext context) override;
    void Stop(cppmicroservices::BundleContext context) override;
};
