#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <velk_scope/data_model.h>

namespace tesk::velk_scope {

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
    { }

    Attribute(const Attribute&) = default;
    // `a = b` between two attributes would silently rebind `a` to b's key;
    // copy the value explicitly instead: a = static_cast<T>(b).
    Attribute& operator=(const Attribute&) = delete;

    operator T() const { return m_model->get(m_key, m_defaultValue); }

    void operator=(const T& value) { m_model->set(m_key, value); }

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
    { }

    Attribute(const Attribute&) = default;
    Attribute& operator=(const Attribute&) = delete;

    operator short() const
    {
        const int stored = m_model->get(m_key, static_cast<int>(m_defaultValue));
        return static_cast<short>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(stored) & 0xFFFFu));
    }

    void operator=(const short& value) { m_model->set(m_key, static_cast<int>(value)); }

private:
    std::string m_key;
    short m_defaultValue;
    std::shared_ptr<DataModel> m_model;
};

} // namespace tesk::velk_scope
