#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "service_registry.h"

namespace cppmicroservices {

class BundlePrivate;

/// What a framework and all its bundles share. Bundles reach it weakly: a
/// bundle handle may outlive the framework and must then fail cleanly.
class FrameworkPrivate : public std::enable_shared_from_this<FrameworkPrivate>
{
public:
    /// Makes bundle 0, the framework itself.
    void init();

    std::shared_ptr<BundlePrivate> install(const std::string& location);
    std::vector<std::shared_ptr<BundlePrivate>> bundles() const;
    std::shared_ptr<BundlePrivate> frameworkBundle() const;
    void stopAll();

    void started(long bundleId);
    void stopped(long bundleId);

    /// Held while bundles are installed, started or stopped. Recursive: an
    /// activator may install or start other bundles from its Start.
    mutable std::recursive_mutex mutex;
    ServiceRegistry registry;

private:
    std::vector<std::shared_ptr<BundlePrivate>> bundles_;
    std::vector<long> startOrder_;
    long nextBundleId_ = 0;
};

} // namespace cppmicroservices
