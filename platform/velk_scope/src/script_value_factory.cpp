/*
 * Builds a new Expression from the given text on each call.
 */
#include <velk_scope/script_value_factory.h>

namespace tesk::velk_scope {

std::shared_ptr<Expression> ScriptValueFactory::createExpression(const std::string& text)
{
    return std::make_shared<Expression>(text);
}

} // namespace tesk::velk_scope
