/*
 * Carries a bundle's calls to the framework it belongs to. Operations start at ownerOf, which
 * throws BundleError for an empty context and, through bundleOrThrow, for a bundle that has
 * stopped or is gone. The owner then leads to the framework, whose bundle list or service registry
 * does the work. Private results come back wrapped in the public handle types.
 */
#include "cppmicroservices/bundle_context.h"

#include "bundle_private.h"
#include "cppmicroservices/bundle_error.h"
#include "framework_private.h"

namespace cppmicroservices {

BundleContext::BundleContext(std::shared_ptr<BundleContextPrivate> d)
    : d_(std::move(d))
{ }

BundleContext::operator bool() const
{
    return d_ && d_->valid && !d_->bundle.expired();
}

namespace {

std::shared_ptr<BundlePrivate> ownerOf(const std::shared_ptr<BundleContextPrivate>& d)
{
    if (!d)
        throw BundleError("the bundle context is empty");
    return d->bundleOrThrow();
}

} // namespace

Bundle BundleContext::GetBundle() const
{
    return Bundle(ownerOf(d_));
}

std::vector<Bundle> BundleContext::GetBundles() const
{
    std::vector<Bundle> bundles;
    // The loop walks a copy taken under the framework's mutex, so other threads may install
    // bundles meanwhile without upsetting it.
    for (auto& bundle : ownerOf(d_)->frameworkOrThrow()->bundles())
        bundles.emplace_back(bundle);
    return bundles;
}

std::vector<Bundle> BundleContext::InstallBundles(const std::string& location)
{
    return {Bundle(ownerOf(d_)->frameworkOrThrow()->install(location))};
}

ServiceReferenceBase BundleContext::RegisterService(
    const std::string& interfaceId, std::shared_ptr<void> service, const ServiceProperties& properties)
{
    auto bundle = ownerOf(d_);
    auto framework = bundle->frameworkOrThrow();
    return ServiceReferenceBase(
        framework->registry.add(bundle->id, bundle, interfaceId, std::move(service), properties));
}

std::vector<ServiceReferenceBase> BundleContext::GetServiceReferences(const std::string& interfaceId) const
{
    std::vector<ServiceReferenceBase> references;
    for (auto& record : ownerOf(d_)->frameworkOrThrow()->registry.find(interfaceId))
        references.emplace_back(record);
    return references;
}

std::shared_ptr<void> BundleContext::GetService(const ServiceReferenceBase& reference) const
{
    // Called just for its check: a stopped bundle gets an exception here, whereas an empty
    // reference or a withdrawn service gives null below.
    ownerOf(d_);
    return reference.record() ? reference.record()->service() : nullptr;
}

} // namespace cppmicroservices
