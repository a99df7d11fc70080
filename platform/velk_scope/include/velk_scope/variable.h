#pragma once

#include <string>

namespace tesk::velk_scope {

// A program or installation variable.
class Variable
{
public:
    // Kinds of value a variable holds.
    enum Type : int { BOOLEAN = 0, NUMBER = 1, POSE = 2, TEXT = 3, OTHER = 4 };

    virtual ~Variable() = default;

    virtual std::string getDisplayName() const = 0;
    virtual Type getType() const = 0;
};

} // namespace tesk::velk_scope
