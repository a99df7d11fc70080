#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk_scope/feature.h>
#include <velk_scope/tcp.h>

namespace tesk::velk_scope {

// The key-value store of one node's settings, saved with the program or the
// installation. Every value keeps its type: a key read under a type other
// than the one it holds answers the default, and get() never stores the default.
class DataModel
{
public:
    virtual ~DataModel() = default;

    virtual bool get(const std::string& key, bool defaultValue) const = 0;
    virtual int get(const std::string& key, int defaultValue) const = 0;
    virtual double get(const std::string& key, double defaultValue) const = 0;
    virtual std::string get(const std::string& key, const std::string& defaultValue) const = 0;
    virtual std::vector<double> get(const std::string& key, const std::vector<double>& defaultValue) const = 0;
    virtual std::vector<bool> get(const std::string& key, const std::vector<bool>& defaultValue) const = 0;
    virtual std::vector<int> get(const std::string& key, const std::vector<int>& defaultValue) const = 0;
    virtual std::vector<std::string> get(
        const std::string& key, const std::vector<std::string>& defaultValue) const = 0;
    virtual std::shared_ptr<TCP> get(const std::string& key, const std::shared_ptr<TCP>& defaultValue) const = 0;
    virtual std::shared_ptr<Feature> get(
        const std::string& key, const std::shared_ptr<Feature>& defaultValue) const = 0;
    // A literal default reads text, not bool.
    std::string get(const std::string& key, const char* defaultValue) const
    {
        return get(key, std::string(defaultValue));
    }

    virtual void set(const std::string& key, bool value) = 0;
    virtual void set(const std::string& key, int value) = 0;
    virtual void set(const std::string& key, double value) = 0;
    virtual void set(const std::string& key, const std::string& value) = 0;
    virtual void set(const std::string& key, const std::vector<double>& value) = 0;
    virtual void set(const std::string& key, const std::vector<bool>& value) = 0;
    virtual void set(const std::string& key, const std::vector<int>& value) = 0;
    virtual void set(const std::string& key, const std::vector<std::string>& value) = 0;
    virtual void set(const std::string& key, const std::shared_ptr<TCP>& value) = 0;
    virtual void set(const std::string& key, const std::shared_ptr<Feature>& value) = 0;
    // A literal stores text, not bool.
    void set(const std::string& key, const char* value) { set(key, std::string(value)); }

    // A TCP or a feature that the key holds, by its name. A saved node may
    // name one the host does not know (a file from another cell): the key
    // keeps it as stored, and saves it again, while every typed read
    // answers its default, so that a node can tell what is stored there.
    struct StoredHandle
    {
        enum Kind { Tcp, Feature };
        Kind kind;
        std::string name;

        bool operator==(const StoredHandle& other) const { return kind == other.kind && name == other.name; }
    };
    // None for a key that holds any other value, or nothing.
    virtual std::optional<StoredHandle> storedHandle(const std::string& key) const
    {
        if (const auto tcp = get(key, std::shared_ptr<TCP>()))
            return StoredHandle{StoredHandle::Tcp, tcp->getDisplayName()};
        if (const auto feature = get(key, std::shared_ptr<Feature>()))
            return StoredHandle{StoredHandle::Feature, feature->getDisplayName()};
        return std::nullopt;
    }

    // Whether the key holds a value of any type.
    virtual bool isSet(const std::string& key) const = 0;
    // Forgets the key; false when it held nothing.
    virtual bool remove(const std::string& key) = 0;
    // The keys that hold a value, sorted.
    virtual std::vector<std::string> getKeys() const = 0;
};

} // namespace tesk::velk_scope
