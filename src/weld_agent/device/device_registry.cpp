/*
 * Turns a name into a newly built object through a table of factories, which the constructor fills
 * during the first Instance() call.
 */
#include "device_registry.h"

#include "artsen_plus350.h"

DeviceRegistry& DeviceRegistry::Instance()
{
    static DeviceRegistry registry;
    return registry;
}

DeviceRegistry::DeviceRegistry()
{
    registerDevice<ArtsenPlus350>("ArtenPlus350");
}

std::unique_ptr<AbstractDevice> DeviceRegistry::create(const std::string& name) const
{
    const auto found = factories_.find(name);
    return found == factories_.end() ? nullptr : found->second();
}

std::set<std::string> DeviceRegistry::allNames() const
{
    std::set<std::string> names;
    // The table has no order; the set returns the names sorted.
    for (const auto& entry : factories_)
        names.insert(entry.first);
    return names;
}
