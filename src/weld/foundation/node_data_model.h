#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <velk_scope/data_model.h>

#include "foundation/key_rule.h"
#include "foundation/setting_kind.h"

namespace tesk::velk_scope {

// A program node's data model as its settings read it: every read and write
// goes to the data model the host keeps for the node, and each setting, as
// it is made, declares the kind it reads its key as. A stored value that no
// setting of its kind can read (1.5 where a whole number belongs, "abc"
// where a number does) is then found where the node's program is checked,
// instead of being read as the setting's default, which would change what
// is welded.
class NodeDataModel : public DataModel
{
public:
    explicit NodeDataModel(std::shared_ptr<DataModel> stored);

    // A key a setting of the node reads: as which kind, what else it may
    // hold (KeyRule), its default for a person ("0.25", "six zeros", "the
    // installation's default row") and a way to store that default.
    struct DeclaredKey
    {
        std::string key;
        SettingKind::Kind kind;
        KeyRule rule;
        std::string defaultValue;
        std::function<void(DataModel&)> storeDefault;
    };

    // A stored value the node's setting cannot take as it is: of another
    // kind, or outside the key's range. `refuses` when a script line reads
    // the key: the program cannot run with it.
    struct StoredProblem
    {
        std::string key;
        // "key 'parameterID' holds the number 1.5, not a whole number".
        std::string what;
        bool refuses;
        // Whether storing the key's default mends it: not for a taught
        // point's pose left out, which the default would put at the base's
        // origin; the point is taught anew.
        bool defaultMendsIt = true;
    };

    // A setting of the node reads `declared.key`. Two settings on one key
    // (a node's own and its identity's) count once, read by the script when
    // either is.
    void declare(DeclaredKey declared);
    // The keys the node's settings read, in the order the settings were made.
    const std::vector<DeclaredKey>& declaredKeys() const { return m_declared; }

    // Each stored value of a declared key that its setting cannot take as
    // stored, in the order the settings were made; empty when every one
    // reads as stored.
    std::vector<StoredProblem> storedProblems() const;
    // Only those of keys the script reads, as text ("key 'parameterID' holds
    // ..."): what keeps the program from running.
    std::vector<std::string> unreadableValues() const;

    // Called after every write through this model, so that what is shown of
    // its values follows an edit; none by default.
    void setWriteListener(std::function<void()> listener) { m_written = std::move(listener); }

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

private:
    template <typename T>
    void write(const std::string& key, const T& value);
    // Whether the key holds a switch that is on.
    bool switchedOn(const std::string& key) const;

    std::shared_ptr<DataModel> m_stored;
    std::vector<DeclaredKey> m_declared;
    std::function<void()> m_written;
};

} // namespace tesk::velk_scope
