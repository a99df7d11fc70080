/*
 * Loads a bundle's shared library and binds its entry points when constructed, so a missing one
 * shows up at install and not at start. The bound pointers lead into the library's code and hold
 * good just as long as it stays loaded. The destructor unloads it unless keepLoaded was called.
 */
#include "bundle_library.h"

#include <dlfcn.h>

#include "cppmicroservices/bundle_error.h"

namespace cppmicroservices {

BundleLibrary::BundleLibrary(const std::string& path, const std::string& symbolicName, bool hasActivator)
{
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // bundle's symbols from resolving those of libraries loaded afterwards.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        throw BundleError(std::string("cannot load the library: ") + (reason ? reason : "unknown reason"));
    }
    try {
        setContext_ = reinterpret_cast<void (*)(BundleContextPrivate*)>(
            symbol("_us_set_bundle_context_instance_" + symbolicName));
        if (hasActivator) {
            createActivator_ = reinterpret_cast<BundleActivator* (*)()>(symbol("_us_create_activator_" + symbolicName));
            destroyActivator_
                = reinterpret_cast<void (*)(BundleActivator*)>(symbol("_us_destroy_activator_" + symbolicName));
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handle must
        // be closed here.
        dlclose(handle_);
        throw;
    }
}

BundleLibrary::~BundleLibrary()
{
    if (!keepLoaded_)
        dlclose(handle_);
}

void* BundleLibrary::symbol(const std::string& name) const
{
    dlerror();
    void* address = dlsym(handle_, name.c_str());
    if (!address)
        throw BundleError("the library does not export the entry point " + name);
    return address;
}

void BundleLibrary::setContext(BundleContextPrivate* context) const
{
    setContext_(context);
}

BundleActivator* BundleLibrary::createActivator() const
{
    BundleActivator* activator = createActivator_ ? createActivator_() : nullptr;
    if (!activator)
        throw BundleError("the bundle's create entry point gave no activator");
    return activator;
}

void BundleLibrary::destroyActivator(BundleActivator* activator) const
{
    if (destroyActivator_)
        destroyActivator_(activator);
}

} // namespace cppmicroservices
