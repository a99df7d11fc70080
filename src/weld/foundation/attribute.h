#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <velk_scope/data_model.h>

namespace tesk::velk_scope {

// Logs that a stored key holds a value of another kind than its setting
// reads (a double where a whole number belongs): the setting then reads its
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

// Warns, once per construction, about a stored value of another kind.
template <typename T>
void check(const DataModel& model, const std::string& key)
{
    if constexpr (Checked<T>::value) {
        if (!model.isSet(key))
            return;
        const auto [first, second] = probes(T());
        if (model.get(key, first) == first && model.get(key, second) == second)
            warnStoredKindDiffers(key, name(T()));
    }
}

} // namespace attribute_kind

// One persistent setting of a node: a data-model key with its default.
// Reading goes to the data model every time (no cache), so an undo or a
// loaded program is seen at once; the default is never written back.
template <typename T>
class Attribute
{
public:
    Attribute(const std::string& key, T defaultValue, std::shared_ptr<DataModel> model)
        : m_key(key)
        , m_defaultValue(std::move(defaultValue))
        , m_model(std::move(model))
    {
        attribute_kind::check<T>(*m_model, m_key);
    }

    Attribute(const Attribute&) = default;
    // `a = b` between two attributes would silently rebind `a` to b's key;
    // copy the value explicitly instead: a = static_cast<T>(b).
    Attribute& operator=(const Attribute&) = delete;

    operator T() const { return m_model->get(m_key, m_defaultValue); }

    void operator=(const T& value) { m_model->set(m_key, value); }

    // The data-model key, for a message that names what is stored wrong.
    const std::string& key() const { return m_key; }

private:
    std::string m_key;
    T m_defaultValue;
    std::shared_ptr<DataModel> m_model;
};

// The data model stores whole numbers as int: a short is widened on the way
// in and cut back to its low 16 bits on the way out.
template <>
class Attribute<short>
{
public:
    Attribute(const std::string& key, short defaultValue, std::shared_ptr<DataModel> model)
        : m_key(key)
        , m_defaultValue(defaultValue)
        , m_model(std::move(model))
    {
        attribute_kind::check<int>(*m_model, m_key);
    }

    Attribute(const Attribute&) = default;
    Attribute& operator=(const Attribute&) = delete;

    operator short() const
    {
        const int stored = m_model->get(m_key, static_cast<int>(m_defaultValue));
        return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(stored) & 0xFFFFu));
    }

    void operator=(const short& value) { m_model->set(m_key, static_cast<int>(value)); }

    const std::string& key() const { return m_key; }

private:
    std::string m_key;
    short m_defaultValue;
    std::shared_ptr<DataModel> m_model;
};

} // namespace tesk::velk_scope
