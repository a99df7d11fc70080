#pragma once

#include <string>

namespace tesk::velk_scope {

// Decides whether the text typed on an on-screen keyboard is acceptable and,
// when it is not, which message the keyboard shows. Validators are handed to
// the keyboard manager in shared pointers.
class InputValidator
{
public:
    // Virtual so that a validator released through this interface is destroyed
    // completely, whichever way it was created.
    virtual ~InputValidator() = default;

    virtual bool isValid(std::string text) = 0;
    // The empty text when `text` is acceptable, otherwise the message to show.
    virtual std::string getMessage(std::string text) = 0;
};

} // namespace tesk::velk_scope
