/*
 * Stores typed values by key, records changes for undo and converts the whole store to and from
 * JSON. The set overloads meet in write, which records the old and new value before storing; the
 * get overloads meet in read, which falls back to the default. Undo and redo go through restore,
 * which bypasses the recorder. In JSON each value carries a type tag, and TCPs and features are
 * saved by display name, to be looked up again by the resolvers on loading. A name that cannot be
 * resolved is kept as an UnknownHandle, so saving again does not lose it.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <velk_scope/memory_data_model.h>

#include "file_text.h"

namespace tesk::velk_scope {

namespace {

using json = nlohmann::json;

// Type tags of the saved form, in the order of MemoryDataModel::Value.
const char* const kTypeNames[]
    = {"bool", "int", "double", "string", "double_list", "bool_list", "int_list", "string_list", "tcp", "feature"};

// Reverts one key to what it held before a write, or applies the write again.
class DataModelEdit : public UndoableEdit
{
public:
    // An empty before means the key did not exist, and an empty after means it was removed. The
    // model is held weakly, so the history does not keep it alive and replaying after its end does
    // nothing.
    DataModelEdit(std::weak_ptr<MemoryDataModel> model, std::string key, std::optional<MemoryDataModel::Value> before,
        std::optional<MemoryDataModel::Value> after)
        : m_model(std::move(model))
        , m_key(std::move(key))
        , m_before(std::move(before))
        , m_after(std::move(after))
    { }

    void undo() override
    {
        if (auto model = m_model.lock())
            model->restore(m_key, m_before);
    }
    void redo() override
    {
        if (auto model = m_model.lock())
            model->restore(m_key, m_after);
    }

private:
    std::weak_ptr<MemoryDataModel> m_model;
    std::string m_key;
    std::optional<MemoryDataModel::Value> m_before;
    std::optional<MemoryDataModel::Value> m_after;
};

json valueToJson(const MemoryDataModel::Value& value)
{
    json out;
    // Handled ahead of the table lookup because kTypeNames has no name for this alternative. The
    // handle is written under the tag and name it was loaded with, so a later load with the right
    // resolver can still find it.
    if (const auto* unknown = std::get_if<MemoryDataModel::UnknownHandle>(&value)) {
        out["type"] = unknown->kind == MemoryDataModel::UnknownHandle::Tcp ? "tcp" : "feature";
        out["value"] = unknown->name;
        return out;
    }
    // The variant index selects the tag, so a new or moved alternative in Value needs the same
    // change in kTypeNames; otherwise values are saved under the wrong type.
    out["type"] = kTypeNames[value.index()];
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Not reached at run time after the return above, but std::visit compiles the lambda
            // for every alternative, so the branch has to exist.
            if constexpr (std::is_same_v<T, MemoryDataModel::UnknownHandle>)
                out["value"] = v.name;
            else if constexpr (std::is_same_v<T, std::shared_ptr<TCP>> || std::is_same_v<T, std::shared_ptr<Feature>>)
                out["value"] = v ? json(v->getDisplayName()) : json(nullptr);
            else if constexpr (std::is_same_v<T, std::vector<bool>>)
                out["value"] = json(std::vector<bool>(v.begin(), v.end()));
            else
                out["value"] = v;
        },
        value);
    return out;
}

// A whole number that an int holds as it is; larger ones must not wrap.
bool fitsInt(const json& value)
{
    // Unsigned is tested first because the library also counts unsigned numbers as integers, and a
    // very large one would wrap when read as int64. For example 3000000000 is compared as unsigned
    // and refused.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max());
    // Anything that is not a whole number passes here, since this check is about range alone;
    // notAnInt deals with numbers written with a point.
    if (!value.is_number_integer())
        return true;
    const std::int64_t number = value.get<std::int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

// Why a number written with a point cannot stand for a whole number,
// empty when it is one an int holds (2.0): a fraction would be read as its
// whole part, and a number beyond an int has no int to become.
std::string notAnInt(const json& value)
{
    if (!value.is_number_float())
        return std::string();
    const double number = value.get<double>();
    // Infinity and NaN are ruled out first. 2.5 truncates to 2, differs and is refused; 2.0 stays
    // equal and goes on to the range test.
    if (!std::isfinite(number) || std::trunc(number) != number)
        return "which is not a whole number";
    // A double holds both int limits exactly, so the comparison is exact and the limits themselves
    // are accepted.
    if (number < double(std::numeric_limits<int>::min()) || number > double(std::numeric_limits<int>::max()))
        return "outside the range of an int";
    return std::string();
}

// Has to run before the value is read as int, because the library's conversion neither checks the
// range nor objects to a fraction. Takes a single value or a list and throws at the first check
// that fails; a string element passes both checks and is left for typedValue to refuse.
void requireInts(const json& value, const std::string& key)
{
    const bool fits = value.is_array() ? std::all_of(value.begin(), value.end(), fitsInt) : fitsInt(value);
    // The quoted value is cut to 64 characters, as a list can be far longer than a readable
    // message.
    if (!fits)
        throw std::invalid_argument("data model key '" + FileText::shown(key) + "' holds a whole number outside the range of an int ("
            + value.dump().substr(0, 64) + ")");
    const auto requireWhole = [&key](const json& element) {
        if (const std::string why = notAnInt(element); !why.empty())
            throw std::invalid_argument(
                "data model key '" + FileText::shown(key) + "' holds " + element.dump().substr(0, 64) + ", " + why);
    };
    if (!value.is_array()) {
        requireWhole(value);
        return;
    }
    for (const json& element : value)
        requireWhole(element);
}

template <typename T>
T typedValue(const json& value, const std::string& key)
{
    // The library's exception does not know the key, so it is replaced by one that names it.
    try {
        return value.get<T>();
    } catch (const json::exception&) {
        throw std::invalid_argument("data model key '" + FileText::shown(key) + "' holds a value of the wrong type");
    }
}

// Tag and JSON kind must agree: each branch tests both, and a mismatch such as type "bool" with
// value 1 falls through to the throw at the end, as does an unknown tag.
MemoryDataModel::Value valueFromJson(
    const std::string& key, const json& entry, const MemoryDataModel::HandleResolvers& resolvers)
{
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value") || !entry["type"].is_string())
        throw std::invalid_argument("data model key '" + FileText::shown(key) + "' must hold an object with \"type\" and \"value\"");
    const std::string type = entry["type"].get<std::string>();
    const json& value = entry["value"];
    if (type == "bool" && value.is_boolean())
        return MemoryDataModel::Value(value.get<bool>());
    // A whole number written with a point (1.0) is that whole number, in a
    // list and alone alike.
    if (type == "int" && value.is_number()) {
        requireInts(value, key);
        return MemoryDataModel::Value(typedValue<int>(value, key));
    }
    // A number without a point is accepted as well, so 3 loads as 3.0 and stays a double in the
    // store.
    if (type == "double" && value.is_number())
        return MemoryDataModel::Value(value.get<double>());
    if (type == "string" && value.is_string())
        return MemoryDataModel::Value(value.get<std::string>());
    if (type == "double_list" && value.is_array())
        return MemoryDataModel::Value(typedValue<std::vector<double>>(value, key));
    if (type == "bool_list" && value.is_array())
        return MemoryDataModel::Value(typedValue<std::vector<bool>>(value, key));
    if (type == "int_list" && value.is_array()) {
        requireInts(value, key);
        return MemoryDataModel::Value(typedValue<std::vector<int>>(value, key));
    }
    if (type == "string_list" && value.is_array())
        return MemoryDataModel::Value(typedValue<std::vector<std::string>>(value, key));
    // There are three outcomes: null loads as an empty handle, a name the resolver finds loads as
    // that object, and a name without a resolver or without a match becomes an UnknownHandle.
    if (type == "tcp" && (value.is_string() || value.is_null())) {
        std::shared_ptr<TCP> tcp;
        if (value.is_string() && resolvers.tcp)
            tcp = resolvers.tcp(value.get<std::string>());
        if (value.is_string() && !tcp)
            return MemoryDataModel::Value(
                MemoryDataModel::UnknownHandle{DataModel::StoredHandle::Tcp, value.get<std::string>()});
        return MemoryDataModel::Value(tcp);
    }
    // Same three outcomes as for a TCP, with the feature resolver.
    if (type == "feature" && (value.is_string() || value.is_null())) {
        std::shared_ptr<Feature> feature;
        if (value.is_string() && resolvers.feature)
            feature = resolvers.feature(value.get<std::string>());
        if (value.is_string() && !feature)
            return MemoryDataModel::Value(
                MemoryDataModel::UnknownHandle{DataModel::StoredHandle::Feature, value.get<std::string>()});
        return MemoryDataModel::Value(feature);
    }
    throw std::invalid_argument("data model key '" + FileText::shown(key) + "' has a value that does not match its type '" + FileText::shown(type) + "'");
}

} // namespace

MemoryDataModel::MemoryDataModel(std::shared_ptr<EditRecorder> recorder)
    : m_recorder(std::move(recorder))
{ }

// The stored type must be exactly T; nothing is converted. An int 5 read through the double
// overload gives the default, just like a missing key, and so does an UnknownHandle read as a TCP
// or a feature.
template <typename T>
T MemoryDataModel::read(const std::string& key, const T& defaultValue) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return defaultValue;
    if (const T* stored = std::get_if<T>(&it->second))
        return *stored;
    return defaultValue;
}

// The edit gets copies of the old and the new value, so it must be built before value is moved
// into the map. Writing an equal value still records a step.
void MemoryDataModel::write(const std::string& key, Value value)
{
    std::optional<Value> before;
    if (const auto it = m_values.find(key); it != m_values.end())
        before = it->second;
    if (m_recorder && m_recorder->isRecording())
        m_recorder->record(std::make_unique<DataModelEdit>(weak_from_this(), key, before, value));
    m_values[key] = std::move(value);
}

// Replay path for DataModelEdit. No value means the key was absent at that time, so it is erased
// rather than left with an empty value.
void MemoryDataModel::restore(const std::string& key, const std::optional<Value>& value)
{
    if (value)
        m_values[key] = *value;
    else
        m_values.erase(key);
}

// The type of the default selects the overload and with it the only stored type that can be
// returned.
bool MemoryDataModel::get(const std::string& key, bool defaultValue) const
{
    return read(key, defaultValue);
}
int MemoryDataModel::get(const std::string& key, int defaultValue) const
{
    return read(key, defaultValue);
}
double MemoryDataModel::get(const std::string& key, double defaultValue) const
{
    return read(key, defaultValue);
}
std::string MemoryDataModel::get(const std::string& key, const std::string& defaultValue) const
{
    return read(key, defaultValue);
}
std::vector<double> MemoryDataModel::get(const std::string& key, const std::vector<double>& defaultValue) const
{
    return read(key, defaultValue);
}
std::vector<bool> MemoryDataModel::get(const std::string& key, const std::vector<bool>& defaultValue) const
{
    return read(key, defaultValue);
}
std::vector<int> MemoryDataModel::get(const std::string& key, const std::vector<int>& defaultValue) const
{
    return read(key, defaultValue);
}
std::vector<std::string> MemoryDataModel::get(
    const std::string& key, const std::vector<std::string>& defaultValue) const
{
    return read(key, defaultValue);
}
std::shared_ptr<TCP> MemoryDataModel::get(const std::string& key, const std::shared_ptr<TCP>& defaultValue) const
{
    return read(key, defaultValue);
}
std::shared_ptr<Feature> MemoryDataModel::get(
    const std::string& key, const std::shared_ptr<Feature>& defaultValue) const
{
    return read(key, defaultValue);
}

// The overload chosen here fixes the stored type, and a later set may change it: the new value
// replaces the old one whatever its type was, and undo brings the former type back too.
void MemoryDataModel::set(const std::string& key, bool value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, int value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, double value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, const std::string& value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, const std::vector<double>& value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, const std::vector<bool>& value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, const std::vector<int>& value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, const std::vector<std::string>& value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, const std::shared_ptr<TCP>& value)
{
    write(key, value);
}
void MemoryDataModel::set(const std::string& key, const std::shared_ptr<Feature>& value)
{
    write(key, value);
}

// Lets a caller tell an unresolved handle from a missing key, which get reports alike. Other
// values and missing keys are left to the base class.
std::optional<DataModel::StoredHandle> MemoryDataModel::storedHandle(const std::string& key) const
{
    const auto it = m_values.find(key);
    if (it != m_values.end())
        if (const auto* unknown = std::get_if<UnknownHandle>(&it->second))
            return *unknown;
    return DataModel::storedHandle(key);
}

bool MemoryDataModel::isSet(const std::string& key) const
{
    // True for a key of any type, including empty and unresolved handles, so get may still return
    // the default for a key that is set.
    return m_values.count(key) != 0;
}

bool MemoryDataModel::remove(const std::string& key)
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return false;
    // Recorded before the erase, because the edit copies the value out of the entry that the
    // iterator points to.
    if (m_recorder && m_recorder->isRecording())
        m_recorder->record(std::make_unique<DataModelEdit>(weak_from_this(), key, it->second, std::nullopt));
    m_values.erase(it);
    return true;
}

std::vector<std::string> MemoryDataModel::getKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& entry : m_values)
        keys.push_back(entry.first);
    return keys;
}

json MemoryDataModel::toJson() const
{
    // Starts as an object, since a default json is null and loadJson would refuse what an empty
    // model had written.
    json out = json::object();
    for (const auto& [key, value] : m_values)
        out[key] = valueToJson(value);
    return out;
}

void MemoryDataModel::loadJson(const json& in, const HandleResolvers& resolvers)
{
    if (!in.is_object())
        throw std::invalid_argument("a data model must be a JSON object");
    // Everything is read into a local map first. If one entry throws, the model keeps its former
    // contents; on success they are replaced as a whole, not merged, and no undo step is recorded.
    std::map<std::string, Value> loaded;
    for (const auto& [key, entry] : in.items()) {
        loaded.emplace(key, valueFromJson(key, entry, resolvers));
    }
    m_values = std::move(loaded);
}

} // namespace tesk::velk_scope
