#pragma once

#include <string>

namespace cppmicroservices {

class BundleActivator;
class BundleContextPrivate;

/// A bundle's loaded library and its entry points, found by name:
/// _us_set_bundle_context_instance_NAME always, _us_create_activator_NAME and
/// _us_destroy_activator_NAME when the bundle has an activator.
class BundleLibrary
{
public:
    /// Loads the library; throws BundleError when it cannot be loaded or
    /// lacks an entry point, and then leaves nothing loaded.
    BundleLibrary(const std::string& path, const std::string& symbolicName, bool hasActivator);
    ~BundleLibrary();
    BundleLibrary(const BundleLibrary&) = delete;
    BundleLibrary& operator=(const BundleLibrary&) = delete;

    /// Keep the library loaded past this object's life: code from it may still
    /// be running in objects that others hold.
    void keepLoaded() { keepLoaded_ = true; }

    bool hasActivator() const { return createActivator_ != nullptr; }
    void setContext(BundleContextPrivate* context) const;
    BundleActivator* createActivator() const;
    void destroyActivator(BundleActivator* activator) const;

private:
    void* symbol(const std::string& name) const;

    void* handle_ = nullptr;
    bool keepLoaded_ = false;
    void (*setContext_)(BundleContextPrivate*) = nullptr;
    BundleActivator* (*createActivator_)() = nullptr;
    void (*destroyActivator_)(BundleActivator*) = nullptr;
};

} // namespace cppmicroservices
