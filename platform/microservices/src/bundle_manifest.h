#pragma once

#include <string>

namespace cppmicroservices {

class BundleArchive;

/// What a bundle says about itself in "NAME/manifest.json" of its archive.
struct BundleManifest
{
    std::string symbolicName;
    bool hasActivator = false;

    /// Finds and checks the manifest. The symbolic name is also the suffix
    /// of the bundle's entry points, so it must be an identifier and match the
    /// manifest's folder. Throws BundleError saying what is wrong.
    static BundleManifest fromArchive(const BundleArchive& archive);
};

} // namespace cppmicroservices
