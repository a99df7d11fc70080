#pragma once

#include <string>

#include <velk_scope/input_validator.h>

#include "foundation/validator_bounds.h"

namespace tesk::velk_scope {

// Accepts a real number within the bounds that the bounds function gives at
// the time of the check. A text that is not one number (an empty entry among
// them) is refused, as is not-a-number.
class DoubleRangeValidator : public InputValidator
{
public:
    using Bounds = std::pair<double, double>;

    explicit DoubleRangeValidator(std::function<Bounds()> boundsFunction);

    bool isValid(std::string text) override;
    // "Error: The value is between %1 and %2." when the value is below or above
    // the bounds; what is wrong with a text that is no number (a decimal
    // comma, say); empty for an acceptable value and for not-a-number.
    std::string getMessage(std::string text) override;

private:
    ValidatorBounds<double> m_bounds;
};

} // namespace tesk::velk_scope
