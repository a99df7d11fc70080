/*
 * Drives a bundle through its states and backs the public Bundle handle. start() makes the
 * context, gives it to the library and runs the activator; stop() runs the activator's Stop. A
 * failed start and a stop both end in shutDown, which puts the bundle back to Installed, ready to
 * be started again. Both hold the framework's mutex throughout, and reach the framework through a
 * weak pointer, so they throw once it is gone.
 */
#include "cppmicroservices/bundle.h"

#include <exception>

#include "bundle_private.h"
#include "cppmicroservices/bundle_activator.h"
#include "cppmicroservices/bundle_context.h"
#include "cppmicroservices/bundle_error.h"
#include "framework_private.h"

namespace cppmicroservices {

namespace {

std::string describeException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

} // namespace

BundlePrivate::BundlePrivate(long id, std::string location, std::string symbolicName,
    std::unique_ptr<BundleLibrary> library, std::weak_ptr<FrameworkPrivate> framework)
    : id(id)
    , location(std::move(location))
    , symbolicName(std::move(symbolicName))
    , framework_(std::move(framework))
    , library_(std::move(library))
{ }

BundlePrivate::~BundlePrivate() = default;

void BundlePrivate::makeFrameworkBundle()
{
    // weak_from_this gives an empty pointer until a shared_ptr owns the object, so this cannot
    // move into the constructor.
    context = std::make_shared<BundleContextPrivate>(weak_from_this());
    state = Bundle::State::Active;
}

std::shared_ptr<FrameworkPrivate> BundlePrivate::frameworkOrThrow() const
{
    auto framework = framework_.lock();
    if (!framework)
        throw BundleError(describe() + ": its framework no longer exists");
    return framework;
}

std::string BundlePrivate::describe() const
{
    return "bundle \"" + symbolicName + "\" (" + location + ")";
}

void BundlePrivate::start()
{
    auto framework = frameworkOrThrow();
    // The mutex is recursive because the activator runs under it and may call back into the
    // framework on the same thread.
    std::lock_guard<std::recursive_mutex> lock(framework->mutex);
    if (!library_ || state == Bundle::State::Active)
        return;
    // Other threads wait at the lock, so this is reached when the bundle's own code calls start()
    // from inside its Start or Stop.
    if (state != Bundle::State::Installed)
        throw BundleError(describe() + " is already starting or stopping");

    state = Bundle::State::Starting;
    context = std::make_shared<BundleContextPrivate>(weak_from_this());
    // From here on the bundle's own code runs and may leave objects behind
    // (held services, widgets) whose code lives in the library.
    library_->keepLoaded();
    try {
        // The library gets a raw pointer; the context member owns the object until shutDown clears
        // both.
        library_->setContext(context.get());
        if (library_->hasActivator()) {
            activator_ = library_->createActivator();
            activator_->Start(BundleContext(context));
        }
    } catch (...) {
        const std::string reason = describeException(std::current_exception());
        // Whatever Start registered before it failed goes too: a half-started
        // bundle would leave services behind that nobody stops.
        shutDown(*framework);
        throw BundleError("cannot start " + describe() + ": " + reason);
    }
    state = Bundle::State::Active;
    framework->started(id);
}

void BundlePrivate::stop()
{
    auto framework = frameworkOrThrow();
    std::lock_guard<std::recursive_mutex> lock(framework->mutex);
    // A stop() made from within the bundle's own Start also returns here, as the state is still
    // Starting.
    if (!library_ || state != Bundle::State::Active)
        return;

    state = Bundle::State::Stopping;
    std::exception_ptr error;
    try {
        if (activator_)
            activator_->Stop(BundleContext(context));
    } catch (...) {
        // Kept until the end, so that a throwing Stop cannot skip the clean-up below.
        error = std::current_exception();
    }
    shutDown(*framework);
    framework->stopped(id);
    if (error)
        throw BundleError("error while stopping " + describe() + ": " + describeException(error));
}

void BundlePrivate::shutDown(FrameworkPrivate& framework)
{
    if (activator_) {
        // Goes first because the activator's destructor is bundle code, which may still use its
        // context and services.
        library_->destroyActivator(activator_);
        activator_ = nullptr;
    }
    framework.registry.removeAllOf(id);
    // Copies of the BundleContext may keep this object alive past the reset; the flag makes
    // bundleOrThrow refuse them.
    context->valid = false;
    context.reset();
    library_->setContext(nullptr);
    state = Bundle::State::Installed;
}

std::shared_ptr<BundlePrivate> BundleContextPrivate::bundleOrThrow() const
{
    auto owner = bundle.lock();
    if (!valid || !owner)
        throw BundleError("the bundle context is no longer valid: its bundle has stopped");
    return owner;
}

Bundle::Bundle(std::shared_ptr<BundlePrivate> d)
    : d_(std::move(d))
{ }

long Bundle::GetBundleId() const
{
    // An empty handle gives -1, as 0 is the framework's own id.
    return d_ ? d_->id : -1;
}

std::string Bundle::GetLocation() const
{
    return d_ ? d_->location : std::string();
}

std::string Bundle::GetSymbolicName() const
{
    return d_ ? d_->symbolicName : std::string();
}

Bundle::State Bundle::GetState() const
{
    // The state is atomic and is read without the mutex, so it may change right after the call.
    return d_ ? d_->state.load() : State::Installed;
}

BundleContext Bundle::GetBundleContext() const
{
    if (!d_)
        return {};
    auto framework = d_->frameworkOrThrow();
    std::lock_guard<std::recursive_mutex> lock(framework->mutex);
    // A bundle that is merely installed has no context, and the caller gets an empty one.
    return d_->context ? BundleContext(d_->context) : BundleContext();
}

void Bundle::Start()
{
    if (!d_)
        throw BundleError("cannot start an empty bundle handle");
    d_->start();
}

void Bundle::Stop()
{
    if (!d_)
        throw BundleError("cannot stop an empty bundle handle");
    d_->stop();
}

const char* ToString(Bundle::State state)
{
    switch (state) {
    case Bundle::State::Installed:
        return "installed";
    case Bundle::State::Starting:
        return "starting";
    case Bundle::State::Active:
        return "active";
    case Bundle::State::Stopping:
        return "stopping";
    }
    return "unknown";
}

} // namespace cppmicroservices
