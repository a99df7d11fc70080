#pragma once

#include <memory>
#include <string>
#include <vector>

#include <velk_scope/variable.h>

namespace tesk::velk_scope {

// The variables known to the program.
class VariableModel
{
public:
    virtual ~VariableModel() = default;

    // All variables in the host's order.
    virtual std::vector<std::shared_ptr<Variable>> getAll() const = 0;
    // Empty when no variable has that name.
    virtual std::shared_ptr<Variable> getByName(const std::string& name) const = 0;
};

} // namespace tesk::velk_scope
