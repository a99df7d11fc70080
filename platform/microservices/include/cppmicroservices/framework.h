#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cppmicroservices/bundle.h"
#include "cppmicroservices/bundle_context.h"

namespace cppmicroservices {

class FrameworkPrivate;

/// The bundle framework: installs bundles from their library files, starts and
/// stops them and keeps the registry of their services. The framework is
/// bundle 0 and its context is how a host installs bundles and looks services up.
///
/// Destroying the framework stops every bundle. Loaded libraries stay loaded
/// until the process ends: objects that bundle code made (services, widgets)
/// may be held by the host longer than the framework lives.
class Framework
{
public:
    Framework();
    ~Framework();
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    BundleContext GetBundleContext() const;
    Bundle GetBundle() const;

    std::vector<Bundle> InstallBundles(const std::string& location);

    /// Stops the active bundles, the most recently started first. Every bundle
    /// is stopped even when one of them fails; the first failure is rethrown.
    void Stop();

private:
    std::shared_ptr<FrameworkPrivate> d_;
};

} // namespace cppmicroservices
