#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <velk_scope/data_model.h>
#include <velk_scope/edit_recorder.h>

namespace tesk::velk_scope {

// The reference host's data model: typed values in memory, saved as JSON that
// keeps each value's type. Writes are reported to an EditRecorder, so those
// made inside UndoRedoManager::recordChanges() can be undone. Create it with
// std::make_shared.
class MemoryDataModel : public DataModel, public std::enable_shared_from_this<MemoryDataModel>
{
public:
    // A TCP or feature of a saved node that the host did not find as it
    // loaded it: kept by name, and saved again as it was stored.
    using UnknownHandle = StoredHandle;
    using Value = std::variant<bool, int, double, std::string, std::vector<double>, std::vector<bool>, std::vector<int>,
        std::vector<std::string>, std::shared_ptr<TCP>, std::shared_ptr<Feature>, UnknownHandle>;
    // Find a TCP or feature by display name when a saved model is loaded.
    struct HandleResolvers
    {
        std::function<std::shared_ptr<TCP>(const std::string&)> tcp;
        std::function<std::shared_ptr<Feature>(const std::string&)> feature;
    };

    explicit MemoryDataModel(std::shared_ptr<EditRecorder> recorder = nullptr);

    using DataModel::get;
    using DataModel::set;

    bool get(const std::string& key, bool defaultValue) const override;
    int get(const std::string& key, int defaultValue) const override;
    double get(const std::string& key, double defaultValue) const override;
    std::string get(const std::string& key, const std::string& defaultValue) const override;
    std::vector<double> get(const std::string& key, const std::vector<double>& defaultValue) const override;
    std::vector<bool> get(const std::string& key, const std::vector<bool>& defaultValue) const override;
    std::vector<int> get(const std::string& key, const std::vector<int>& defaultValue) const override;
    std::vector<std::string> get(const std::string& key, const std::vector<std::string>& defaultValue) const override;
    std::shared_ptr<TCP> get(const std::string& key, const std::shared_ptr<TCP>& defaultValue) const override;
    std::shared_ptr<Feature> get(const std::string& key, const std::shared_ptr<Feature>& defaultValue) const override;

    void set(const std::string& key, bool value) override;
    void set(const std::string& key, int value) override;
    void set(const std::string& key, double value) override;
    void set(const std::string& key, const std::string& value) override;
    void set(const std::string& key, const std::vector<double>& value) override;
    void set(const std::string& key, const std::vector<bool>& value) override;
    void set(const std::string& key, const std::vector<int>& value) override;
    void set(const std::string& key, const std::vector<std::string>& value) override;
    void set(const std::string& key, const std::shared_ptr<TCP>& value) override;
    void set(const std::string& key, const std::shared_ptr<Feature>& value) override;

    std::optional<StoredHandle> storedHandle(const std::string& key) const override;

    bool isSet(const std::string& key) const override;
    bool remove(const std::string& key) override;
    std::vector<std::string> getKeys() const override;

    // {"key": {"type": "int", "value": 3}, ...}; TCPs and features by display name.
    nlohmann::json toJson() const;
    // Replaces the content, not recorded as an edit. Throws std::invalid_argument
    // for a value whose type or shape is wrong; a TCP or feature that the
    // resolvers do not find is kept by name (storedHandle), and reads as
    // none.
    void loadJson(const nlohmann::json& json, const HandleResolvers& resolvers = {});

    // Sets or clears a key exactly, without recording: used to replay history.
    void restore(const std::string& key, const std::optional<Value>& value);

private:
    template <typename T>
    T read(const std::string& key, const T& defaultValue) const;
    void write(const std::string& key, Value value);

    std::map<std::string, Value> m_values;
    std::shared_ptr<EditRecorder> m_recorder;
};

} // namespace tesk::velk_scope
