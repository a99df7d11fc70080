/*
 * Holds variables in the order they were added and finds them by display name. The list starts
 * empty, and both adding and removing go through getByName to decide whether a name is taken or
 * known.
 */
#include <algorithm>

#include <velk_scope/memory_variable_model.h>

namespace tesk::velk_scope {

std::vector<std::shared_ptr<Variable>> MemoryVariableModel::getAll() const
{
    return m_variables;
}

std::shared_ptr<Variable> MemoryVariableModel::getByName(const std::string& name) const
{
    const auto it = std::find_if(m_variables.begin(), m_variables.end(),
        [&name](const std::shared_ptr<Variable>& v) { return v->getDisplayName() == name; });
    return it == m_variables.end() ? nullptr : *it;
}

bool MemoryVariableModel::addVariable(std::shared_ptr<Variable> variable)
{
    // The null test must stay first, as the later ones call through the pointer.
    if (!variable || variable->getDisplayName().empty() || getByName(variable->getDisplayName()))
        return false;
    m_variables.push_back(std::move(variable));
    return true;
}

bool MemoryVariableModel::removeVariable(const std::string& name)
{
    const auto variable = getByName(name);
    if (!variable)
        return false;
    m_variables.erase(std::find(m_variables.begin(), m_variables.end(), variable));
    return true;
}

} // namespace tesk::velk_scope
