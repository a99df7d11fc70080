#pragma once

#include <cstdint>
#include <string>

#include <velk_scope/input_validator.h>

#include "foundation/validator_bounds.h"

namespace tesk::velk_scope {

// Accepts a whole number within the bounds that the bounds function gives at
// the time of the check. Texts longer than the longest 32-bit number, and
// texts that are not one whole number (an empty entry among them), are refused.
class IntegerRangeValidator : public InputValidator
{
public:
    using Bounds = std::pair<std::int32_t, std::int32_t>;

    explicit IntegerRangeValidator(std::function<Bounds()> boundsFunction);

    bool isValid(std::string text) override;
    // What is wrong with a text that is no whole number (a fraction, say);
    // "Error: The value is between %1 and %2." for one too long or out of
    // the bounds.
    std::string getMessage(std::string text) override;

private:
    ValidatorBounds<std::int32_t> m_bounds;
};

} // namespace tesk::velk_scope
