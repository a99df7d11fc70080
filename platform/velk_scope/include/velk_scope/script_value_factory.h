#pragma once

#include <velk_scope/value_factory.h>

namespace tesk::velk_scope {

// The reference host's value factory: expressions keep their text unchanged.
class ScriptValueFactory : public ValueFactory
{
public:
    std::shared_ptr<Expression> createExpression(const std::string& text) override;
};

} // namespace tesk::velk_scope
