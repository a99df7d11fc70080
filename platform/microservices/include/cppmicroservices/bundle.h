#pragma once

#include <memory>
#include <string>

namespace cppmicroservices {

class BundleContext;
class BundlePrivate;

/// Handle on an installed bundle. Copies refer to the same bundle.
class Bundle
{
public:
    enum class State { Installed, Starting, Active, Stopping };

    Bundle() = default;
    explicit Bundle(std::shared_ptr<BundlePrivate> d);

    explicit operator bool() const { return d_ != nullptr; }

    /// 0 for the framework itself, then 1, 2, ... in installation order.
    long GetBundleId() const;
    /// The absolute path of the bundle's library file.
    std::string GetLocation() const;
    /// The name from the bundle's manifest.
    std::string GetSymbolicName() const;
    State GetState() const;
    /// Valid while the bundle is starting, active or stopping.
    BundleContext GetBundleContext() const;

    /// Runs the bundle's activator. Throws BundleError when it fails; the
    /// bundle is then left installed with none of its services registered.
    void Start();
    /// Runs the activator's Stop, frees the activator and withdraws every
    /// service the bundle registered. Throws BundleError when Stop threw;
    /// the bundle is stopped all the same.
    void Stop();

    bool operator==(const Bundle& other) const { return d_ == other.d_; }
    bool operator!=(const Bundle& other) const { return d_ != other.d_; }

private:
    std::shared_ptr<BundlePrivate> d_;
};

const char* ToString(Bundle::State state);

} // namespace cppmicroservices
