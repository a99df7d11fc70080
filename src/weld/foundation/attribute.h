#pragma once

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <velk_scope/data_model.h>

#include "foundation/key_rule.h"
#include "foundation/node_data_model.h"

namespace tesk::velk_scope {

// Logs that a stored key holds a value of another kind than its setting
// reads (a text where a number belongs): the setting then reads its
// default, which the user would otherwise never learn.
void warnStoredKindDiffers(const std::string& key, const char* kind);

namespace attribute_kind {

// Two different values of a kind: a key stored as that kind reads back the
// same through both, a key stored as another kind reads each default.
inline std::pair<bool, bool> probes(bool)
{
    return {false, true};
}
inline std::pair<int, int> probes(int)
{
    return {0, 1};
}
inline std::pair<double, double> probes(double)
{
    return {0.0, 1.0};
}
inline std::pair<std::string, std::string> probes(const std::string&)
{
    return {std::string(), std::string("x")};
}
template <typename E>
std::pair<std::vector<E>, std::vector<E>> probes(const std::vector<E>&)
{
    return {std::vector<E>(), std::vector<E>(1)};
}

inline const char* name(bool)
{
    return "true/false value";
}
inline const char* name(int)
{
    return "whole number";
}
inline const char* name(double)
{
    return "number";
}
inline const char* name(const std::string&)
{
    return "text";
}
inline const char* name(const std::vector<int>&)
{
    return "list of whole numbers";
}
inline const char* name(const std::vector<double>&)
{
    return "list of numbers";
}
inline const char* name(const std::vector<std::string>&)
{
    return "list of texts";
}
template <typename E>
const char* name(const std::vector<E>&)
{
    return "list";
}

template <typename T, typename = void>
struct Checked : std::false_type
{ };
template <typename T>
struct Checked<T, std::void_t<decltype(probes(std::declval<const T&>()))>> : std::true_type
{ };

// The value the key holds as kind U, when it holds one: a read that does
// not answer its default holds it, and a value equal to one default is
// told by the other. A value that equals nothing (a number that is not a
// number, in a list too) is held all the same.
template <typename U>
std::optional<U> heldAs(const DataModel& model, const std::string& key)
{
    const auto [first, second] = probes(U());
    if (U value = model.get(key, first); !(value == first))
        return value;
    if (U value = model.get(key, second); !(value == second))
        return value;
    return std::nullopt;
}

inline bool isWholeInt(double value)
{
    return std::isfinite(value) && std::trunc(value) == value && value >= double(INT_MIN) && value <= double(INT_MAX);
}

// The number a text spells, written as a program writes one ("1", "-2.5",
// "1e3"): the whole text, no blank, no comma, nothing after it, finite.
inline std::optional<double> numberInText(const std::string& text)
{
    double number = 0.0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// One stored value read as a value of kind T, when it is exactly one: a
// number as a whole number when it is one an int holds, as a number when it
// is finite, as a switch when it is 0 or 1; a text as the number it spells,
// as a switch when it spells "true" or "false" (or a number that is one); a
// switch as a switch only, and a text as a text only.
template <typename T>
std::optional<T> exactly(double stored)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (stored == 0.0 || stored == 1.0)
            return stored == 1.0;
    } else if constexpr (std::is_same_v<T, int>) {
        if (isWholeInt(stored))
            return int(stored);
    } else if constexpr (std::is_same_v<T, double>) {
        if (std::isfinite(stored))
            return stored;
    }
    return std::nullopt;
}
template <typename T>
std::optional<T> exactly(int stored)
{
    return exactly<T>(double(stored));
}
template <typename T>
std::optional<T> exactly(bool stored)
{
    if constexpr (std::is_same_v<T, bool>)
        return stored;
    else
        return std::nullopt;
}
template <typename T>
std::optional<T> exactly(const std::string& stored)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return stored;
    } else {
        if constexpr (std::is_same_v<T, bool>) {
            if (stored == "true" || stored == "false")
                return stored == "true";
        }
        if (const auto number = numberInText(stored))
            return exactly<T>(*number);
        return std::nullopt;
    }
}

// A list read element by element: every element exactly a value of E, or
// the list is none.
template <typename E, typename Stored>
std::optional<std::vector<E>> exactlyEach(const std::vector<Stored>& stored)
{
    std::vector<E> values;
    values.reserve(stored.size());
    for (const auto& element : stored) {
        const auto value = exactly<E>(static_cast<Stored>(element));
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

template <typename T>
struct IsList : std::false_type
{ };
template <typename E>
struct IsList<std::vector<E>> : std::true_type
{ };

// What a key stored as another kind than T holds as a value of T, when it
// is exactly one (above): a whole number written with a point (2.0) is the
// whole number 2, 90 is the number 90.0, "180" is 180, "false" and 0 are
// the switch off. A fraction is no whole number, a switch no number, a
// number no text.
template <typename T>
std::optional<T> exactlyOfOtherKind(const DataModel& model, const std::string& key)
{
    if constexpr (IsList<T>::value) {
        using E = typename T::value_type;
        if (const auto stored = heldAs<std::vector<bool>>(model, key))
            return exactlyEach<E>(*stored);
        if (const auto stored = heldAs<std::vector<int>>(model, key))
            return exactlyEach<E>(*stored);
        if (const auto stored = heldAs<std::vector<double>>(model, key))
            return exactlyEach<E>(*stored);
        if (const auto stored = heldAs<std::vector<std::string>>(model, key))
            return exactlyEach<E>(*stored);
    } else {
        if (const auto stored = heldAs<bool>(model, key))
            return exactly<T>(*stored);
        if (const auto stored = heldAs<int>(model, key))
            return exactly<T>(*stored);
        if (const auto stored = heldAs<double>(model, key))
            return exactly<T>(*stored);
        if (const auto stored = heldAs<std::string>(model, key))
            return exactly<T>(*stored);
    }
    return std::nullopt;
}

} // namespace attribute_kind

// How a stored key reads as a setting of type T. The one rule for every
// setting: a value of T is read as it is, and so is a value stored as
// another kind that is exactly a value of T (2.0 and "2" as 2, 90 as 90.0,
// 0 and "false" as the switch off; a list element by element); anything
// else (a fraction where a whole number belongs, a number beyond an int, a
// text that spells no number, a switch where a number belongs, a number
// where a text belongs) is of another kind, and the setting reads its
// default in its place. A program node's value of another kind refuses its
// program (NodeDataModel); the installation refuses itself for the keys
// that drive the welder.
template <typename T>
struct StoredValue
{
    enum class State { Absent, Held, OtherKind };
    State state = State::Absent;
    T value{};

    bool ofOtherKind() const { return state == State::OtherKind; }
};

template <typename T>
StoredValue<T> readStored(const DataModel& model, const std::string& key)
{
    using State = typename StoredValue<T>::State;
    StoredValue<T> stored;
    if (!model.isSet(key))
        return stored;
    if constexpr (attribute_kind::Checked<T>::value) {
        if (auto value = attribute_kind::heldAs<T>(model, key)) {
            stored.state = State::Held;
            stored.value = std::move(*value);
        } else if (auto converted = attribute_kind::exactlyOfOtherKind<T>(model, key)) {
            stored.state = State::Held;
            stored.value = std::move(*converted);
        } else {
            stored.state = State::OtherKind;
        }
    } else {
        stored.state = State::Held;
        stored.value = model.get(key, T());
    }
    return stored;
}

namespace attribute_kind {

// Warns, once per construction, about a stored value of another kind.
template <typename T>
void check(const DataModel& model, const std::string& key)
{
    if constexpr (Checked<T>::value) {
        if (readStored<T>(model, key).ofOtherKind())
            warnStoredKindDiffers(key, name(T()));
    }
}

// A default as a person reads it: "0.25", "true", "\"Weld\"", "six zeros".
std::string describedDefault(bool value);
std::string describedDefault(int value);
inline std::string describedDefault(short value)
{
    return describedDefault(int(value));
}
std::string describedDefault(double value);
std::string describedDefault(const std::string& value);
std::string describedDefault(const std::vector<double>& value);
std::string describedDefault(const std::vector<bool>& value);
std::string describedDefault(const std::vector<int>& value);
std::string describedDefault(const std::vector<std::string>& value);
template <typename T>
std::string describedDefault(const T&)
{
    return "none";
}

// Stores `value` under the key as its setting would.
template <typename T>
void store(DataModel& model, const std::string& key, const T& value)
{
    if constexpr (std::is_same_v<T, short>)
        model.set(key, static_cast<int>(value));
    else
        model.set(key, value);
}

// A setting made on a program node's data model tells it the kind it reads
// its key as, the key's rule and its default: a value of another kind, or
// outside the range, is judged where the node's program is checked,
// whenever that is. Elsewhere (the installation) a value of another kind is
// warned about as the setting is made.
template <typename T>
void declare(DataModel& model, const std::string& key, const KeyRule& rule, std::string described,
    std::function<T()> defaultValue)
{
    if (auto* node = dynamic_cast<NodeDataModel*>(&model)) {
        if (const auto kind = SettingKind::of<T>())
            node->declare({key, *kind, rule, std::move(described),
                [key, defaultValue](DataModel& target) { store(target, key, defaultValue()); }});
    } else {
        check<std::conditional_t<std::is_same_v<T, short>, int, T>>(model, key);
    }
}

// The stored value by the rule above, or the default.
template <typename T>
T read(const DataModel& model, const std::string& key, const T& defaultValue)
{
    T value = model.get(key, defaultValue);
    if constexpr (Checked<T>::value) {
        // Only a value that reads as the default may be one of another kind.
        if (value == defaultValue) {
            StoredValue<T> stored = readStored<T>(model, key);
            if (stored.state == StoredValue<T>::State::Held)
                return std::move(stored.value);
        }
    }
    return value;
}

} // namespace attribute_kind

// What a setting of type T reads from the data model: the stored value by
// the rule above, or the default. The data model stores whole numbers as
// int: a short setting is read as one and cut back to its low 16 bits. For
// whoever reads a node's stored keys, the host too: they then read as the
// node's settings do.
template <typename T>
T readSetting(const DataModel& model, const std::string& key, const T& defaultValue)
{
    if constexpr (std::is_same_v<T, short>) {
        const int stored = attribute_kind::read(model, key, static_cast<int>(defaultValue));
        return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(stored) & 0xFFFFu));
    } else {
        return attribute_kind::read(model, key, defaultValue);
    }
}

// A default a setting works out when its key holds nothing, rather than
// one fixed value (a weld start's process row: the installation's default
// row), with how a person reads it ("the installation's default row").
template <typename T>
struct DefaultOf
{
    std::function<T()> value;
    std::string described;
};

// One persistent setting of a node: a data-model key with its default and
// its rule (KeyRule: the range its field takes, whether the script reads
// it). Reading goes to the data model every time (no cache), so an undo or
// a loaded program is seen at once; the default is never written back. The
// data model stores whole numbers as int: a short is widened on the way in
// and cut back to its low 16 bits on the way out (readSetting).
template <typename T>
class Attribute
{
public:
    Attribute(const std::string& key, T defaultValue, std::shared_ptr<DataModel> model, const KeyRule& rule = {})
        : m_key(key)
        , m_defaultValue(std::move(defaultValue))
        , m_model(std::move(model))
    {
        attribute_kind::declare<T>(*m_model, m_key, rule, attribute_kind::describedDefault(m_defaultValue),
            [value = m_defaultValue] { return value; });
    }

    Attribute(
        const std::string& key, DefaultOf<T> defaultOf, std::shared_ptr<DataModel> model, const KeyRule& rule = {})
        : m_key(key)
        , m_defaultValue()
        , m_defaultOf(std::move(defaultOf.value))
        , m_model(std::move(model))
    {
        attribute_kind::declare<T>(*m_model, m_key, rule, std::move(defaultOf.described), m_defaultOf);
    }

    Attribute(const Attribute&) = default;
    // `a = b` between two attributes would silently rebind `a` to b's key;
    // copy the value explicitly instead: a = static_cast<T>(b).
    Attribute& operator=(const Attribute&) = delete;

    operator T() const
    {
        if (m_defaultOf)
            return readOrWorkOut();
        return readSetting(*m_model, m_key, m_defaultValue);
    }

    void operator=(const T& value) { attribute_kind::store(*m_model, m_key, value); }

    // The data-model key, for a message that names what is stored wrong.
    const std::string& key() const { return m_key; }
    // Whether the key holds a value: one that holds none reads the default.
    bool isStored() const { return m_model->isSet(m_key); }

private:
    // The stored value by the one rule, or the default worked out now.
    T readOrWorkOut() const
    {
        if (!m_model->isSet(m_key))
            return m_defaultOf();
        if constexpr (attribute_kind::Checked<T>::value) {
            StoredValue<T> stored = readStored<T>(*m_model, m_key);
            return stored.state == StoredValue<T>::State::Held ? std::move(stored.value) : m_defaultOf();
        } else {
            return readSetting(*m_model, m_key, m_defaultOf());
        }
    }

    std::string m_key;
    T m_defaultValue;
    std::function<T()> m_defaultOf;
    std::shared_ptr<DataModel> m_model;
};

} // namespace tesk::velk_scope
