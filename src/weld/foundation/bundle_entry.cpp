// The entry points through which the bundle framework finds this plug-in by
// name: the suffix "weld" is the bundle's symbolic name in its manifest.
#include <atomic>

#include <cppmicroservices/bundle_activator.h>

#include "foundation/activator.h"

#define WELD_BUNDLE_EXPORT __attribute__((visibility("default")))

extern "C" {

/// The framework's handle on this bundle's context; the plug-in never reads it.
WELD_BUNDLE_EXPORT std::atomic<cppmicroservices::BundleContextPrivate*> _us_bundle_context_instance_weld{nullptr};

WELD_BUNDLE_EXPORT cppmicroservices::BundleActivator* _us_create_activator_weld()
{
    return new Activator;
}

WELD_BUNDLE_EXPORT void _us_destroy_activator_weld(cppmicroservices::BundleActivator* activator)
{
    delete activator;
}

WELD_BUNDLE_EXPORT cppmicroservices::BundleContextPrivate* _us_get_bundle_context_instance_weld()
{
    return _us_bundle_context_instance_weld.load(std::memory_order_seq_cst);
}

WELD_BUNDLE_EXPORT void _us_set_bundle_context_instance_weld(cppmicroservices::BundleContextPrivate* context)
{
    _us_bundle_context_instance_weld.store(context, std::memory_order_seq_cst);
}
}
