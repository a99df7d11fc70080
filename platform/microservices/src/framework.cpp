/*
 * Installs bundles, remembers the order in which they started and stops them in reverse. The
 * public Framework owns the shared FrameworkPrivate, while bundles point back to it weakly.
 * Installing runs from path to archive to manifest to loaded library, and a bundle joins the list
 * once all of these have succeeded. One recursive mutex guards the list and the start order.
 */
#include "cppmicroservices/framework.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "bundle_archive.h"
#include "bundle_library.h"
#include "bundle_manifest.h"
#include "bundle_private.h"
#include "cppmicroservices/bundle_error.h"
#include "framework_private.h"

namespace cppmicroservices {

namespace fs = std::filesystem;

void FrameworkPrivate::init()
{
    // weak_from_this gives an empty pointer until a shared_ptr owns the object, so this cannot
    // move into the constructor. As the first bundle made, it takes id 0.
    auto bundle = std::make_shared<BundlePrivate>(nextBundleId_++, "framework", "framework", nullptr, weak_from_this());
    bundle->makeFrameworkBundle();
    bundles_.push_back(bundle);
}

std::shared_ptr<BundlePrivate> FrameworkPrivate::install(const std::string& location)
{
    std::error_code error;
    // Locations are compared as text below, so "/opt/x/../a.so" must first become "/opt/a.so".
    // Symbolic links are not resolved.
    const fs::path path = fs::absolute(location, error).lexically_normal();
    const std::string where = "cannot install the bundle " + location + ": ";
    if (location.empty() || error)
        throw BundleError(where + "no file given");
    if (!fs::is_regular_file(path, error))
        throw BundleError(where + "no such file");

    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Installing the same path again returns the existing bundle and does not load anything.
    for (const auto& bundle : bundles_) {
        if (bundle->location == path.string())
            return bundle;
    }
    try {
        const BundleArchive archive(path.string());
        const BundleManifest manifest = BundleManifest::fromArchive(archive);
        // Symbolic names are unique in a framework. The test comes before the library is loaded,
        // so a refused bundle runs none of its code.
        for (const auto& bundle : bundles_) {
            if (bundle->symbolicName == manifest.symbolicName)
                throw BundleError(
                    "a bundle named \"" + manifest.symbolicName + "\" is installed already from " + bundle->location);
        }
        auto library = std::make_unique<BundleLibrary>(path.string(), manifest.symbolicName, manifest.hasActivator);
        auto bundle = std::make_shared<BundlePrivate>(
            nextBundleId_++, path.string(), manifest.symbolicName, std::move(library), weak_from_this());
        bundles_.push_back(bundle);
        return bundle;
    } catch (const BundleError& e) {
        // Puts the location in front of whatever the archive, manifest or library step reported.
        throw BundleError(where + e.what());
    }
}

std::vector<std::shared_ptr<BundlePrivate>> FrameworkPrivate::bundles() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return bundles_;
}

std::shared_ptr<BundlePrivate> FrameworkPrivate::frameworkBundle() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // init() puts the framework's own bundle in first and later ones are appended, so the front is
    // always bundle 0.
    return bundles_.front();
}

void FrameworkPrivate::started(long bundleId)
{
    // Takes no lock itself; the caller must hold the mutex, as stopAll does.
    startOrder_.push_back(bundleId);
}

void FrameworkPrivate::stopped(long bundleId)
{
    startOrder_.erase(std::remove(startOrder_.begin(), startOrder_.end(), bundleId), startOrder_.end());
}

void FrameworkPrivate::stopAll()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    std::exception_ptr firstError;
    // The last entry is read afresh each round because stop() may itself change the list. Bundles
    // started as 1, 2, 3 are stopped as 3, 2, 1.
    while (!startOrder_.empty()) {
        const long id = startOrder_.back();
        auto it = std::find_if(bundles_.begin(), bundles_.end(), [id](const auto& b) { return b->id == id; });
        try {
            (*it)->stop();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
        // Removes the id even when stop() threw; otherwise the same bundle would stay last and the
        // loop would never end.
        stopped(id);
    }
    // One failure does not keep the remaining bundles from being stopped; the first error is
    // reported after all have had their turn.
    if (firstError)
        std::rethrow_exception(firstError);
}

Framework::Framework()
    : d_(std::make_shared<FrameworkPrivate>())
{
    // A separate step, because the bundle made there needs a weak pointer to an object that a
    // shared_ptr already owns.
    d_->init();
}

Framework::~Framework()
{
    try {
        d_->stopAll();
    } catch (...) {
        // A bundle that fails to stop must not take the host down with it.
    }
}

BundleContext Framework::GetBundleContext() const
{
    return BundleContext(d_->frameworkBundle()->context);
}

Bundle Framework::GetBundle() const
{
    return Bundle(d_->frameworkBundle());
}

std::vector<Bundle> Framework::InstallBundles(const std::string& location)
{
    return GetBundleContext().InstallBundles(location);
}

void Framework::Stop()
{
    d_->stopAll();
}

} // namespace cppmicroservices
