#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "bundle_library.h"
#include "cppmicroservices/bundle.h"

namespace cppmicroservices {

class BundleActivator;
class BundleContextPrivate;
class FrameworkPrivate;

class BundlePrivate : public std::enable_shared_from_this<BundlePrivate>
{
public:
    BundlePrivate(long id, std::string location, std::string symbolicName, std::unique_ptr<BundleLibrary> library,
        std::weak_ptr<FrameworkPrivate> framework);
    ~BundlePrivate();

    /// The framework's own bundle is always active and has a lasting context.
    void makeFrameworkBundle();

    void start();
    void stop();

    std::shared_ptr<FrameworkPrivate> framework() const { return framework_.lock(); }
    std::shared_ptr<FrameworkPrivate> frameworkOrThrow() const;
    std::string describe() const;

    const long id;
    const std::string location;
    const std::string symbolicName;
    std::atomic<Bundle::State> state{Bundle::State::Installed};
    std::shared_ptr<BundleContextPrivate> context;

private:
    /// Undoes a start or a stop: frees the activator, withdraws the bundle's
    /// services and ends its context.
    void shutDown(FrameworkPrivate& framework);

    std::weak_ptr<FrameworkPrivate> framework_;
    std::unique_ptr<BundleLibrary> library_;
    BundleActivator* activator_ = nullptr;
};

class BundleContextPrivate
{
public:
    explicit BundleContextPrivate(std::weak_ptr<BundlePrivate> bundle)
        : bundle(std::move(bundle))
    { }

    /// Throws BundleError when the bundle has stopped or is gone.
    std::shared_ptr<BundlePrivate> bundleOrThrow() const;

    const std::weak_ptr<BundlePrivate> bundle;
    std::atomic<bool> valid{true};
};

} // namespace cppmicroservices
