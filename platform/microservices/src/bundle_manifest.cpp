/*
 * Turns the manifest in a bundle's archive into a checked BundleManifest. The entry is found by
 * its path, parsed as JSON and then tested field by field. Each failed test throws a BundleError
 * that names the entry, so a manifest that is returned has met all the rules.
 */
#include "bundle_manifest.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "bundle_archive.h"
#include "cppmicroservices/bundle_error.h"

namespace cppmicroservices {

namespace {

const std::string kManifestFile = "/manifest.json";

bool isIdentifier(const std::string& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front())))
        return false;
    // The parameter is unsigned char because isalnum is undefined for negative values, which plain
    // char can hold for non-ASCII bytes.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string findManifestEntry(const BundleArchive& archive)
{
    for (const auto& name : archive.entryNames()) {
        // The first slash must also be the one that starts the suffix, so the folder is exactly
        // one level deep. "main/manifest.json" has 18 characters, the suffix 14, and its first
        // slash is at 4 = 18 - 14. "a/b/manifest.json" has its first slash at 1, not 3, and is
        // passed over.
        if (name.size() > kManifestFile.size()
            && name.compare(name.size() - kManifestFile.size(), kManifestFile.size(), kManifestFile) == 0
            && name.find('/') == name.size() - kManifestFile.size())
            return name;
    }
    throw BundleError("the bundle archive holds no NAME/manifest.json");
}

} // namespace

BundleManifest BundleManifest::fromArchive(const BundleArchive& archive)
{
    const std::string entry = findManifestEntry(archive);
    const std::string folder = entry.substr(0, entry.size() - kManifestFile.size());

    nlohmann::json json;
    try {
        // A BundleError from read passes this catch unchanged, since it handles JSON exceptions
        // alone.
        json = nlohmann::json::parse(archive.read(entry));
    } catch (const nlohmann::json::exception& e) {
        throw BundleError(entry + " is not valid JSON: " + e.what());
    }
    if (!json.is_object())
        throw BundleError(entry + " is not a JSON object");

    BundleManifest manifest;
    const auto name = json.find("bundle.symbolic_name");
    if (name == json.end() || !name->is_string() || name->get<std::string>().empty())
        throw BundleError(entry + " gives no \"bundle.symbolic_name\" text");
    manifest.symbolicName = name->get<std::string>();
    if (!isIdentifier(manifest.symbolicName))
        throw BundleError(entry + ": the symbolic name \"" + manifest.symbolicName
            + "\" is not made of letters, digits and underscores");
    if (manifest.symbolicName != folder)
        throw BundleError(
            entry + ": the symbolic name \"" + manifest.symbolicName + "\" differs from the manifest's folder");

    const auto activator = json.find("bundle.activator");
    // The key is optional: without it hasActivator stays false and no activator entry points are
    // looked up.
    if (activator != json.end()) {
        if (!activator->is_boolean())
            throw BundleError(entry + ": \"bundle.activator\" is not true or false");
        manifest.hasActivator = activator->get<bool>();
    }
    return manifest;
}

} // namespace cppmicroservices
