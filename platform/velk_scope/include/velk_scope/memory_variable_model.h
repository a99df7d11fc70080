#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/variable_model.h>

namespace tesk::velk_scope {

// The reference host's variables, in the order they were added.
class MemoryVariableModel : public VariableModel
{
public:
    std::vector<std::shared_ptr<Variable>> getAll() const override;
    std::shared_ptr<Variable> getByName(const std::string& name) const override;

    // False when the name is empty or taken.
    bool addVariable(std::shared_ptr<Variable> variable);
    bool removeVariable(const std::string& name);

private:
    std::vector<std::shared_ptr<Variable>> m_variables;
};

} // namespace tesk::velk_scope
