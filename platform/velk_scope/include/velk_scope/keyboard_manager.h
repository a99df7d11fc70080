#pragma once

#include <functional>
#include <memory>
#include <string>

#include <velk_scope/input_validator.h>

class QWidget;

namespace tesk::velk_scope {

// Attaches the host's on-screen keyboards to widgets. When the user touches a
// registered widget the keyboard opens; an entry the validator refuses is
// shown with the validator's message and goes nowhere; an accepted entry goes
// to the setter or, with an empty setter, becomes the line edit's text.
class KeyboardManager
{
public:
    // Current text shown when the keyboard opens; may be empty (the widget's own text is used).
    using TextGetter = std::function<std::string()>;
    // Receives the accepted entry.
    using TextSetter = std::function<void(std::string)>;

    virtual ~KeyboardManager() = default;

    // Real numbers without a sign.
    virtual void registerPositiveDoubleKeyboard(
        QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter)
        = 0;
    // Real numbers.
    virtual void registerDoubleKeyboard(
        QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter)
        = 0;
    // Whole numbers.
    virtual void registerIntegerKeyboard(
        QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter)
        = 0;
    // Free text.
    virtual void registerStringKeyboard(
        QWidget* widget, TextGetter getter, std::shared_ptr<InputValidator> validator, TextSetter setter)
        = 0;
};

} // namespace tesk::velk_scope
