#pragma once

#include <string>

#include <velk_scope/variable.h>

namespace tesk::velk_scope {

// A variable of the reference host's variable model.
class StoredVariable : public Variable
{
public:
    StoredVariable(std::string name, Type type)
        : m_name(std::move(name))
        , m_type(type)
    { }

    std::string getDisplayName() const override { return m_name; }
    Type getType() const override { return m_type; }

private:
    std::string m_name;
    Type m_type;
};

} // namespace tesk::velk_scope
