#pragma once

#include <memory>
#include <string>

#include <velk_scope/expression.h>

namespace tesk::velk_scope {

// Makes script values for the script writer's conditions.
class ValueFactory
{
public:
    virtual ~ValueFactory() = default;

    // An expression holding `text` unchanged.
    virtual std::shared_ptr<Expression> createExpression(const std::string& text) = 0;
};

} // namespace tesk::velk_scope
