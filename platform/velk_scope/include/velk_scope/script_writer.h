#pragma once

#include <memory>
#include <string>

#include <velk_scope/expression.h>

namespace tesk::velk_scope {

// Writes the controller's line-oriented (Lua-like) robot script. Each node
// writes its own lines and then asks for its children with writeChildren().
// Indentation is two blanks per level.
class ScriptWriter
{
public:
    virtual ~ScriptWriter() = default;

    // One line at the current indentation.
    virtual void appendLine(const std::string& line) = 0;
    virtual void increaseIndent() = 0;
    // Never goes below level 0.
    virtual void decreaseIndent() = 0;

    // "if <e> then", then indents.
    virtual void ifCondition(std::shared_ptr<Expression> expression) = 0;
    // Dedents, "else", indents.
    virtual void elseCondition() = 0;
    // "while <e> do", then indents.
    virtual void whileCondition(std::shared_ptr<Expression> expression) = 0;
    // "while true do", then indents.
    virtual void whileTrue() = 0;
    // "for i = 1, <count>, <step> do", then indents.
    virtual void forCondition(int count, int step) = 0;
    // Closes the innermost block: dedents, "end".
    virtual void end() = 0;

    // "sleep(<seconds>)", the number with up to six significant digits.
    virtual void sleep(double seconds) = 0;
    // "sync()".
    virtual void sync() = 0;

    // Writes the current node's children that are not suppressed, in tree order.
    virtual void writeChildren() = 0;

    // Conveniences for callers that hold the condition as text.
    void ifCondition(const std::string& expression) { ifCondition(std::make_shared<Expression>(expression)); }
    void whileCondition(const std::string& expression) { whileCondition(std::make_shared<Expression>(expression)); }
};

} // namespace tesk::velk_scope
