/*
 * Runs one plug-in bundle inside a CppMicroServices framework and reads back what the bundle
 * registers there. load() installs and starts the bundle; until then m_bundle is an invalid
 * handle, and the location, the name and the registrations come back empty. The lookups ask the
 * framework afresh on each call and keep no result. The destructor stops the bundle again.
 */
#include "bundle_services.h"

#include <stdexcept>
#include <typeinfo>

#include <cppmicroservices/bundle_error.h>
#include <sys/stat.h>
#include <velk_scope/installation_node_service.h>
#include <velk_scope/program_node_service.h>

namespace {

// Compares exact types, so an int and a long get different names; a type not listed, such as
// unsigned int, comes back under its demangled C++ name.
std::string typeOf(const cppmicroservices::Any& value)
{
    const std::type_info& type = value.Type();
    if (type == typeid(std::string))
        return "text";
    if (type == typeid(int))
        return "int";
    if (type == typeid(long))
        return "long";
    if (type == typeid(bool))
        return "bool";
    if (type == typeid(double))
        return "double";
    return cppmicroservices::DemangledTypeName(type);
}

std::string textProperty(const cppmicroservices::ServiceReferenceBase& reference, const std::string& key)
{
    const cppmicroservices::Any value = reference.GetProperty(key);
    // The pointer form of any_cast gives null for another type instead of throwing: a string comes
    // back as it is, while an int 5 goes on to ToString().
    if (const auto* text = cppmicroservices::any_cast<std::string>(&value))
        return *text;
    return value.ToString();
}

} // namespace

std::string RegisteredService::name() const
{
    for (const auto& [key, value] : properties)
        if (key == "Name")
            return value;
    return std::string();
}

BundleServices::BundleServices()
    : m_framework(std::make_unique<cppmicroservices::Framework>())
{ }

BundleServices::~BundleServices()
{
    // Stop the bundle before the framework goes, so that its services are
    // withdrawn while the bundle's code is certainly still there.
    try {
        if (m_bundle)
            m_bundle.Stop();
    } catch (const std::exception&) {
        // A failing Stop must not take the pendant down on its way out.
    }
}

void BundleServices::load(const std::string& path)
{
    struct stat info
    { };
    if (::stat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot load the plug-in: no file " + path);
    try {
        auto bundles = m_framework->GetBundleContext().InstallBundles(path);
        if (bundles.empty())
            throw std::runtime_error("cannot load the plug-in " + path + ": it holds no bundle");
        // Only the first bundle of the file is kept and started. It is kept before Start(), so
        // that the destructor still stops it when Start() throws.
        m_bundle = bundles.front();
        m_bundle.Start();
    } catch (const cppmicroservices::BundleError& error) {
        throw std::runtime_error(std::string("cannot load the plug-in ") + path + ": " + error.what());
    }
}

std::string BundleServices::bundleLocation() const
{
    return m_bundle ? m_bundle.GetLocation() : std::string();
}

std::string BundleServices::bundleName() const
{
    return m_bundle ? m_bundle.GetSymbolicName() : std::string();
}

std::vector<RegisteredService> BundleServices::registrations() const
{
    std::vector<RegisteredService> result;
    if (!m_bundle)
        return result;
    for (const auto& reference : m_framework->GetBundleContext().GetServiceReferences(std::string())) {
        // The lookup spans the framework, so services of other bundles are dropped here.
        if (reference.GetBundle() != m_bundle)
            continue;
        RegisteredService entry;
        entry.serviceId = reference.GetServiceId();
        entry.interfaceId = reference.GetInterfaceId();
        for (const std::string& key : reference.GetPropertyKeys()) {
            // The framework's own bookkeeping is not what the plug-in declared.
            if (key == "service.id" || key == "objectclass")
                continue;
            const cppmicroservices::Any value = reference.GetProperty(key);
            entry.properties.emplace_back(key, textProperty(reference, key));
            // The text alone loses the type: an int 5 and a string "5" both read "5" and differ
            // only here, as "int" and "text".
            entry.propertyTypes[key] = typeOf(value);
        }
        result.push_back(std::move(entry));
    }
    return result;
}

std::shared_ptr<tesk::velk_scope::InstallationNodeService> BundleServices::installationService() const
{
    const auto context = m_framework->GetBundleContext();
    // Found by interface across the framework, not through m_bundle; with no such registration the
    // reference is invalid and the result null.
    const auto reference = context.GetServiceReference<tesk::velk_scope::InstallationNodeService>();
    return reference ? context.GetService(reference) : nullptr;
}

std::string BundleServices::installationServiceName() const
{
    // The same lookup as in installationService(), so that the name belongs to the service
    // returned there.
    const auto reference
        = m_framework->GetBundleContext().GetServiceReference<tesk::velk_scope::InstallationNodeService>();
    return reference ? textProperty(reference, "Name") : std::string();
}

std::vector<std::pair<std::string, std::shared_ptr<tesk::velk_scope::ProgramNodeService>>>
BundleServices::programServices() const
{
    std::vector<std::pair<std::string, std::shared_ptr<tesk::velk_scope::ProgramNodeService>>> result;
    const auto context = m_framework->GetBundleContext();
    for (const auto& reference : context.GetServiceReferences<tesk::velk_scope::ProgramNodeService>()) {
        // A service withdrawn since the references were listed comes back null and is left out.
        // Two services with one name both stay.
        if (auto service = context.GetService(reference))
            result.emplace_back(textProperty(reference, "Name"), std::move(service));
    }
    return result;
}
