#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "abstract_device.h"

// The welder protocols known by name. Filled once when first used, read-only
// afterwards.
class DeviceRegistry
{
public:
    using Factory = std::function<std::unique_ptr<AbstractDevice>()>;

    static DeviceRegistry& Instance();

    // A name that is already registered keeps its first factory.
    template <typename T>
    void registerDevice(const std::string& name)
    {
        factories_.emplace(name, [] { return std::make_unique<T>(); });
    }

    // A new protocol object, or an empty pointer for an unknown name.
    std::unique_ptr<AbstractDevice> create(const std::string& name) const;
    std::set<std::string> allNames() const;

private:
    DeviceRegistry();

    std::unordered_map<std::string, Factory> factories_;
};
